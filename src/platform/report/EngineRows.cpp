/*
 * Serves one table's rows to a report by position, through a dynaset that stays open for the
 * object's whole life. The constructor opens the dynaset and then registers a hold in TableHolds;
 * the destructor closes everything before giving that hold back.
 */
#include "platform/report/EngineRows.h"

#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"
#include "platform/report/TableHolds.h"

namespace report {
namespace {

// The name must not contain a closing bracket, which would end the quoted name early.
QString bracketed(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

} // namespace

EngineRows::EngineRows(std::shared_ptr<engine::Workspace> workspace, std::shared_ptr<engine::Database> database,
                       const QString& table, const QStringList& order)
    : workspace_(std::move(workspace)), database_(std::move(database)), filePath_(database_->filePath()), table_(table)
{
    QString statement = QStringLiteral("SELECT * FROM %1").arg(bracketed(table));
    if (!order.isEmpty()) {
        QStringList keys;
        for (const QString& field : order)
            keys << bracketed(field);
        statement += QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    }
    rows_ = database_->OpenRecordset(statement, engine::dbOpenDynaset);
    // Comes after the open: if that throws, the destructor does not run and a hold taken earlier
    // would never be released.
    TableHolds::instance().hold(filePath_, table_);
}

EngineRows::~EngineRows()
{
    rows_->Close();
    database_->Close();
    workspace_->Close();
    // Comes last because the release wakes deleteTableWhenReleased, and this object's own reader
    // must be gone before the table can be deleted.
    TableHolds::instance().release(filePath_, table_);
}

// Counted by the database: the record set reads its keys only as far as the pages drawn.
qint64 EngineRows::count()
{
    const auto counted = database_->OpenRecordset(QStringLiteral("SELECT Count(*) AS N FROM %1").arg(bracketed(table_)),
                                                  engine::dbOpenForwardOnly);
    const qint64 n = counted->Fields(0).Value().toLongLong();
    counted->Close();
    return n;
}

int EngineRows::column(const QString& name) const
{
    const auto& fields = rows_->FieldList();
    // The position found here is the column number that value() passes to the record set.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].Name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QVariant EngineRows::value(qint64 row, int column)
{
    return rows_->ValueAt(row, column);
}

} // namespace report
