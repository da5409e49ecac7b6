#pragma once

// Values between the engine's storage form and the server's binary form: parameters typed
// by their value (qint64 int8, double float8, text, bytea, dates timestamp, Yes/No -1/0
// smallint), columns read back as null, qint64, double, QString or QByteArray, a date as
// the canonical date text.

#include <QByteArray>
#include <QVariant>

using Oid = unsigned int;

struct pg_result;
typedef struct pg_result PGresult;

namespace engine::postgres {

// One parameter in the server's binary form; null carries no type of its own (0).
struct Parameter {
    Oid type = 0;
    bool null = true;
    QByteArray bytes;
};

// Throws EngineError 3421 for a date that is not a valid day and time.
Parameter parameterFor(const QVariant& value);

// The value of a column of a binary result in the engine's storage form. Throws
// EngineError 3464 for a server type the engine has no storage form for.
QVariant columnValue(const PGresult* result, int row, int column);

} // namespace engine::postgres
