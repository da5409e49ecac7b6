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

} // namespace engine
