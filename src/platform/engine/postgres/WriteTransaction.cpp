/*
 * The constructor issues BEGIN or a numbered savepoint, and an empty savepoint_ later tells
 * commit() and rollBack() which of the two they have to end. In commit(), done_ is set after the
 * closing statement succeeds, so a commit that throws is still rolled back by the destructor.
 * rollBack() sets it first, so the undo is attempted once.
 */
#include "platform/engine/postgres/WriteTransaction.h"

#include "platform/engine/postgres/Connection.h"

#include <libpq-fe.h>

namespace engine::postgres {

WriteTransaction::WriteTransaction(Connection& connection)
    : connection_(connection)
{
    if (!connection.inTransaction()) {
        connection.run(QStringLiteral("BEGIN"));
    } else {
        savepoint_ = QStringLiteral("tv_write_%1").arg(connection.nextSavepoint());
        connection.exec(QStringLiteral("SAVEPOINT %1").arg(savepoint_));
    }
}

WriteTransaction::~WriteTransaction()
{
    if (!done_)
        rollBack();
}

void WriteTransaction::rollBack()
{
    done_ = true;
    try {
        if (savepoint_.isEmpty()) {
            if (connection_.inTransaction())
                connection_.run(QStringLiteral("ROLLBACK"));
        } else if (connection_.inTransaction()) {
            // ROLLBACK TO undoes the work but leaves the savepoint standing, so RELEASE has to
            // follow. With tv_write_3, both statements name tv_write_3.
            connection_.exec(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(savepoint_));
        }
    } catch (const EngineError&) {
        // The connection is gone, and the server rolled the transaction back itself.
    }
    connection_.bumpGeneration();
}

void WriteTransaction::commit()
{
    // The server answers COMMIT of a transaction it gave up with a rollback, not an error.
    if (PQtransactionStatus(connection_.handle()) == PQTRANS_INERROR) {
        rollBack();
        throw ServerError(err::Unexpected,
                          QStringLiteral("The transaction cannot be committed: a statement in it failed, so nothing of it was kept."));
    }
    if (savepoint_.isEmpty())
        connection_.run(QStringLiteral("COMMIT"));
    else
        connection_.exec(QStringLiteral("RELEASE %1").arg(savepoint_));
    done_ = true;
}

} // namespace engine::postgres
