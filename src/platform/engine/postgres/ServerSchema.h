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

} // namespace engine::postgres
