#pragma once

// Signing in to a database server a URI names (postgresql://host/db or host=… dbname=…):
// with the account and password the name carries, or the password from the password file
// libpq reads (PGPASSFILE, ~/.pgpass); only when the server still asks for a password is
// it read from standard input. It never comes from the command line.

#include "platform/engine/postgres/Connection.h"

#include <QString>

#include <memory>

namespace admin {

std::unique_ptr<engine::postgres::Connection> openServer(const QString& name);

// "the database 'db' at host:port", for messages: a name may carry a password, so it is
// never shown itself.
QString serverDescription(engine::postgres::Connection& server);

} // namespace admin
