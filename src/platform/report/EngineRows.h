#pragma once

// The rows of one table of a database, read through the engine by position. While it
// exists the table counts as held (TableHolds).

#include "platform/report/RowSource.h"

#include <QStringList>

#include <memory>

namespace engine {
class Database;
class Recordset;
class Workspace;
} // namespace engine

namespace report {

class EngineRows : public RowSource {
public:
    // Raises EngineError when the table cannot be read.
    EngineRows(std::shared_ptr<engine::Workspace> workspace, std::shared_ptr<engine::Database> database,
               const QString& table, const QStringList& order);
    ~EngineRows() override;

    qint64 count() override;
    int column(const QString& name) const override;
    QVariant value(qint64 row, int column) override;

private:
    std::shared_ptr<engine::Workspace> workspace_;
    std::shared_ptr<engine::Database> database_;
    std::shared_ptr<engine::Recordset> rows_;
    QString filePath_;
    QString table_;
};

} // namespace report
