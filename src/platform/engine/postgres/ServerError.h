#pragma once

// Errors of the database server become EngineErrors with the numbers the file gives for
// the same case; the server's own words stay where no number fits.

#include "platform/engine/EngineError.h"

#include <QString>

struct pg_result;
typedef struct pg_result PGresult;

namespace engine::postgres {

// An EngineError that also says what the server reported (its SQLSTATE) and whether the
// work may simply be done again or the connection went away.
class ServerError : public EngineError {
public:
    ServerError(int number, const QString& text, const QString& sqlState = {}, bool connectionLost = false)
        : EngineError(number, text), sqlState_(sqlState), connectionLost_(connectionLost)
    {
    }
    QString sqlState() const { return sqlState_; }
    // A serialization failure or a deadlock: the server rolled the work back and the same
    // work done again may well succeed.
    bool retryable() const;
    bool connectionLost() const { return connectionLost_; }

private:
    QString sqlState_;
    bool connectionLost_;
};

// The error of a failed result. `lost` when the connection is gone after it; `server`
// names the server ("host:port") in that case.
ServerError serverError(const PGresult* result, bool lost, const QString& server);

// The error for a connection that broke without a result to say why (`reason`: libpq's words).
ServerError connectionLost(const QString& server, const QString& reason);

// Given up on work that kept meeting other users' changes after `attempts` tries.
ServerError retriesExhausted(const ServerError& last, int attempts);

// The number for a server error code (for the open's errors too). The dialect's functions
// of the server schema raise their errors with the codes TV and the number the file gives
// (TV005 invalid procedure call, TV006 overflow, TV011, TV013, TV093).
int numberFor(const QString& sqlState);

} // namespace engine::postgres
