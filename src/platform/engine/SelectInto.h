#pragma once

// SELECT ... INTO: a new table with the rows of a SELECT, each column typed as the table
// column it reads, or else by the first row's value (a whole number beyond 32 bits a
// Double, a date a Date, other text a Memo). 3010 when the table exists.

#include "platform/engine/sql/Translator.h"

#include <QVariant>

#include <vector>

namespace engine {

class Connection;
class Database;

// Into the file's own database, or into the file attached to the connection under
// sql::Options::externalSchema (IN 'file').
qint64 selectIntoFile(Connection& connection, const sql::Statement& statement, const std::vector<QVariant>& values);

// From a database on the server: into a table of its own made with the server's DDL, or
// (IN 'file') into a database file, opened through the engine under the same account so
// that the file's own rights judge the writing, as the program's report cache is written.
// A statement writing into a file cannot run inside a transaction (3251), as in the file.
qint64 selectIntoFromServer(Database& database, const sql::Statement& statement, const std::vector<QVariant>& values);

} // namespace engine
