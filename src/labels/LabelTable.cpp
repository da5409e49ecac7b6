#include "labels/LabelTable.h"

#include "platform/engine/Database.h"
#include "platform/engine/Field.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"

#include <algorithm>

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
    const std::shared_ptr<engine::Recordset> labels = cache.OpenRecordset(table, engine::dbOpenTable);
    const int fields = std::min(labels->FieldCount(), result.FieldCount());
    if (!result.IsBOF() || !result.IsEOF())
        result.MoveFirst();
    for (; !result.IsEOF(); result.MoveNext()) {
        for (qint16 copy = 0; copy < copies; ++copy) {
            labels->AddNew();
            for (int field = 0; field < fields; ++field)
                labels->Fields(field).setValue(result.Fields(field).Value());
            labels->Update();
        }
    }
    labels->Close();
    transaction.commit();
}

} // namespace labels
