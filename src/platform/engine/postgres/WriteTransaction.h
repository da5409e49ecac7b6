#pragma once

// Holds a write transaction on the server for its scope: BEGIN outside a transaction, a
// savepoint inside one. Rolled back unless commit() was called.
//
// Unlike the file, the server gives up the whole transaction when one statement in it
// fails, so inside a transaction even a single statement gets its savepoint: the failed
// statement alone is undone, as on the file.

#include "platform/engine/Backend.h"

#include <QString>

namespace engine::postgres {

class Connection;

class WriteTransaction final : public BackendWrite {
public:
    explicit WriteTransaction(Connection& connection);
    ~WriteTransaction() override;
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    // Throws, leaving nothing written, when the transaction cannot be committed.
    void commit() override;

private:
    void rollBack();

    Connection& connection_;
    QString savepoint_;   // empty for a top-level transaction
    bool done_ = false;
};

} // namespace engine::postgres
