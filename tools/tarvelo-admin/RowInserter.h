#pragma once

// Adds rows to one table through a temporary query with one declared parameter per column:
// the statement is prepared once, however many rows go in, and every value is bound.

#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>

namespace engine {
class Database;
class QueryDef;
}

namespace admin {

struct Column {
    QString name;
    QString parameterType;   // as PARAMETERS declares it: Text, Long, Double, DateTime, ...
};

class RowInserter {
public:
    RowInserter(engine::Database& database, const QString& table, const QList<Column>& columns);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    // One value per column, in the columns' order; an invalid QVariant stores null.
    void insert(const QVariantList& values);

private:
    std::shared_ptr<engine::QueryDef> query_;
    int columnCount_ = 0;
};

} // namespace admin
