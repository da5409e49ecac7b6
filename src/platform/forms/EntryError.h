#pragma once

// What the user is told when a grid cell refuses the text typed into it: the column's
// caption and what the column takes, in plain words ("Scheduled Ship Date must be a date,
// such as 12/18/2026"), rather than the engine's words about fields and types.

#include "platform/engine/EngineError.h"
#include "platform/engine/Field.h"

#include <QString>

namespace forms {

// The same error with a text for the user when the value did not fit the field; any other
// error as it is.
engine::EngineError entryError(const engine::EngineError& error, const QString& caption, const engine::Field& field);

} // namespace forms
