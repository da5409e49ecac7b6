#pragma once

// What a PostgreSQL database needs before the engine can use it: the text collation, the
// collation text is case-folded under, and the dialect's functions that the server's SQL
// has no equivalent for (the translator's server printer calls them by these names). The
// server's column types for the dialect's field types are in FieldTypes.h, beside SQLite's.

#include <QStringList>

namespace engine::postgres {

// The statements that prepare a database, in order; each may run again on a database that
// has them (collations are made when missing, functions replaced). Run them as the
// database's owner.
QStringList serverSchemaStatements();

// A counter written with its values (rows copied with their keys) goes on after the
// greatest of them in the file; on the server once this statement has run after the copy.
inline constexpr char SyncCountersSql[] = "SELECT tv_sync_counters()";

// The session setting Date(), Now() and Time() read on the server: the program's clock as
// canonical date text, set with set_config(ClockSetting, value, false) where the program's
// clock stands still; empty or unset, they read the server's clock in the session's zone.
inline constexpr char ClockSetting[] = "tarvelo.now";

} // namespace engine::postgres
