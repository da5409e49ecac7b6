#pragma once

// Shipments books on a database server for the benchmarks and trials: a database of the
// name's server made anew, and a book file copied into it as tarvelo-admin migrate copies
// one (engine::postgres::copyToServer with the program's copy options).

#include <QString>

namespace bench {

// The server name (URI or libpq keywords) of the database `database` on the server and
// with the account `serverName` names.
QString otherDatabase(const QString& serverName, const QString& database);

// Whether the database `serverName` names exists and holds tables.
bool serverDatabaseHoldsTables(const QString& serverName);

// Drops the database `serverName` names when it exists (ending its sessions) and creates
// it empty, through the server's database "postgres" with the same account, which must
// be allowed to create databases.
void recreateServerDatabase(const QString& serverName);

// Copies the book file `filePath` into the empty database `serverName` names.
void copyBookToServer(const QString& filePath, const QString& serverName);

} // namespace bench
