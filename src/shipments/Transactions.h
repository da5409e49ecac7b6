#pragma once

// Changes to several rows grouped in one transaction of the record set's workspace, so
// that other users see them at once and the file is written once.

#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"

#include <memory>

namespace shipments {

// All of the work or none of it: a failure rolls every change back, drops the edit the
// failure left on the rows (so that no later save writes half of it) and is thrown on.
template <typename Work>
void allOrNothing(engine::Recordset& rows, Work work)
{
    const std::shared_ptr<engine::Workspace> workspace = rows.database()->workspace();
    const int outside = workspace->transactionLevel();
    workspace->BeginTrans();
    try {
        work();
        workspace->CommitTrans();
    } catch (...) {
        if (workspace->transactionLevel() > outside)
            workspace->Rollback();
        if (rows.EditMode() != engine::dbEditNone)
            rows.CancelUpdate();
        throw;
    }
}

// Row by row: the rows changed before a failure stay changed, and the failure is thrown on.
template <typename Work>
void keepingEachRow(engine::Recordset& rows, Work work)
{
    const std::shared_ptr<engine::Workspace> workspace = rows.database()->workspace();
    workspace->BeginTrans();
    try {
        work();
    } catch (...) {
        workspace->CommitTrans();
        throw;
    }
    workspace->CommitTrans();
}

} // namespace shipments
