#pragma once

// Values as a column of a field type holds them: every write, through a record set or
// through SQL, converts its values here, and the file's own constraints hold the same rules.

#include "platform/engine/FieldTypes.h"

#include <QString>
#include <QVariant>

namespace engine {

// Converts a value for a field of the given type as the engine stores it, or throws
// EngineError 3421 (conversion), 3163 (text too long for the field). Null stays Null.
QVariant storedValue(const QVariant& value, DataType type, int size, const QString& fieldName);
// Reads a stored value as the field type presents it.
QVariant presentedValue(const QVariant& stored, DataType type);

// Whether a value as the statements bind it (PreparedStatement::boundForm), written to a
// column of this declared type, reads back exactly so. SQLite converts what it stores to the
// affinity the declared type gives the column: text that looks like a number becomes one,
// a whole real number an integer, a number under text affinity text. Never for Null, for
// which a column may store its default.
bool readsBackAsWritten(const QVariant& bound, const QString& declaredType);

} // namespace engine
