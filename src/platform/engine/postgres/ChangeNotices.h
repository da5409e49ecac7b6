#pragma once

// The server tells its listening sessions when rows of a table changed: a statement-level
// trigger sends a notification on one channel, its payload the table's name, once per
// statement that inserted, updated or deleted rows (or emptied the table). The server
// delivers it when the changing transaction commits, and not at all when it rolls back.
// A window that shows the table listens on the channel and reloads.

#include <QString>
#include <QStringList>

namespace engine::postgres {

// The channel every change notice goes out on.
inline const QString ChangesChannel = QStringLiteral("tarvelo_changes");

// The statements that make the table announce its changes (the trigger function is made
// or replaced once for all tables).
QStringList announceChangesStatements(const QString& table);

} // namespace engine::postgres
