#pragma once

// What a PostgreSQL database needs before the engine can use it: the text collation, the
// collation text is case-folded under, the type a Single column is made with (tv_single),
// the saved queries' table (tv_querydefs, as in the file), and the dialect's functions that
// the server's SQL has no equivalent for (the translator's server printer calls them by
// these names), and the function of the trigger the server printer makes on a table with a
// counter, which moves the counter past the keys an INSERT gives it, as the file's moves. The server's column types for the dialect's field types are in
// FieldTypes.h, beside SQLite's.

#include <QString>
#include <QStringList>

namespace engine::postgres {

// The statements that prepare a database, in order; each may run again on a database that
// has them (collations are made when missing, functions replaced). Run them as the
// database's owner.
QStringList serverSchemaStatements();

// The session setting Date(), Now() and Time() read on the server: the program's clock as
// canonical date text, set with set_config(ClockSetting, value, false) where the program's
// clock stands still; empty or unset, they read the server's clock in the session's zone.
inline constexpr char ClockSetting[] = "tarvelo.now";

// The statement that makes a saved query's view of `name` from its server SELECT. The view
// reads its tables with the reader's rights, so a right on the saved query reaches no row
// its tables' rights keep from the reader, as on the file.
QString savedQueryViewSql(const QString& name, const QString& select);

} // namespace engine::postgres
