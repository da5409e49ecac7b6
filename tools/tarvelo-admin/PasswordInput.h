#pragma once

// Passwords come from standard input, never from the command line, where other users of
// the machine could read them.

#include <QString>

namespace admin {

// Reads one line from standard input (without its line end). On a terminal the prompt goes
// to stderr and the typing is not echoed. Throws UsageError when standard input has ended.
QString readPasswordLine(const QString& prompt);

} // namespace admin
