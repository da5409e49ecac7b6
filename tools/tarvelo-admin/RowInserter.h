#pragma once

// Adds rows to one table through a temporary query with one parameter per column: the
// statement is prepared once, however many rows go in, and every value is bound. Values
// are put in the form the engine stores for the column's type before they are bound.

#include "platform/engine/FieldTypes.h"

#include <QHash>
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
    engine::DataType type;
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
    QVariant storedForm(const Column& column, const QVariant& value);

    QList<Column> columns_;
    QHash<qint64, QVariant> storedDays_;   // by Julian day
    std::shared_ptr<engine::QueryDef> query_;
};

} // namespace admin
