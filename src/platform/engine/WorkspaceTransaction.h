#pragma once

// A transaction of a workspace held for a block of work: begun when made, rolled back when
// the block is left without commit(), so an error never leaves half of the work behind.

#include "platform/engine/Workspace.h"

namespace engine {

class WorkspaceTransaction {
public:
    explicit WorkspaceTransaction(Workspace& workspace) : workspace_(workspace) { workspace_.BeginTrans(); }
    ~WorkspaceTransaction()
    {
        if (!committed_)
            workspace_.Rollback();
    }
    WorkspaceTransaction(const WorkspaceTransaction&) = delete;
    WorkspaceTransaction& operator=(const WorkspaceTransaction&) = delete;

    void commit()
    {
        workspace_.CommitTrans();
        committed_ = true;
    }

private:
    Workspace& workspace_;
    bool committed_ = false;
};

} // namespace engine
