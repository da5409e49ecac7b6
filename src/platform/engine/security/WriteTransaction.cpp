#include "platform/engine/security/WriteTransaction.h"

#include "platform/engine/security/SqliteStatement.h"

namespace engine::security {

WriteTransaction::WriteTransaction(sqlite3* db) : db_(db), nested_(sqlite3_get_autocommit(db) == 0)
{
    execute(db_, nested_ ? "SAVEPOINT tv_security_change" : "BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction()
{
    if (done_)
        return;
    // Errors here cannot be reported; the caller already sees the one that brought us here.
    if (nested_)
        sqlite3_exec(db_, "ROLLBACK TO tv_security_change; RELEASE tv_security_change", nullptr, nullptr, nullptr);
    else
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit()
{
    execute(db_, nested_ ? "RELEASE tv_security_change" : "COMMIT");
    done_ = true;
}

} // namespace engine::security
