/*
 * Refills the labels' table by deleting its rows and appending the result inside one transaction.
 */
#include "labels/LabelTable.h"

#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/WorkspaceTransaction.h"

namespace labels {

void fillLabelTable(engine::Database& cache, const QString& table, engine::Recordset& result, qint16 copies)
{
    // An engine error leaves before commit, so the old rows are kept.
    engine::WorkspaceTransaction transaction(*cache.workspace());
    cache.Execute(QStringLiteral("DELETE * FROM [%1]").arg(table));
    result.AppendRecordsTo(cache, table, copies);
    transaction.commit();
}

} // namespace labels
