#pragma once

// Which database names open a database server instead of a file.

#include <QString>

namespace engine {

// True for a `postgresql://` or `postgres://` URI and for a libpq keyword string that
// names a database (`host=… dbname=…`); anything else is a file path.
bool isServerName(const QString& name);

// The password a server name carries itself ("postgresql://user:secret@host/db",
// "password=secret"); empty when it carries none.
QString passwordInServerName(const QString& name);

// A database name as messages show it: a server name without the password it may carry,
// a path as it is.
QString shownDatabaseName(const QString& name);

} // namespace engine
