/*
 * The message box behind the reporting templates, kept out of their header.
 */
#include "app/UntrappedErrors.h"

#include "platform/forms/Prompts.h"

namespace app {

void ShowUntrappedError(const QString& message) { forms::MsgBox(message); }

} // namespace app
