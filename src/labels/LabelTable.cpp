#include "labels/LabelTable.h"

#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"

namespace labels {

namespace {

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(engine::Workspace& workspace) : workspace_(workspace) { workspace_.BeginTrans(); }
    ~Transaction()
    {
        if (!committed_)
            workspace_.Rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit()
    {
        workspace_.CommitTrans();
        committed_ = true;
    }

private:
    engine::Workspace& workspace_;
    bool committed_ = false;
};

} // namespace

void fillLabelTable(engine::Database& cache, const QString& table, engine::Recordset& result, qint16 copies)
{
    Transaction transaction(*cache.workspace());
    cache.Execute(QStringLiteral("DELETE * FROM [%1]").arg(table));
    result.AppendRecordsTo(cache, table, copies);
    transaction.commit();
}

} // namespace labels
