#pragma once

// Running translated statements against a database: action statements, SELECT ... INTO,
// crosstabs and record sets, with values bound to their parameters.

#include "platform/engine/Access.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/TableDef.h"
#include "platform/engine/sql/Translator.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class BackendConnection;
class BackendStatement;
class Connection;
class Database;

// Translates dialect text for the database's backend; syntax errors become EngineErrors
// with the same numbers. A statement whose IN 'file' names the database's own file writes
// into that database itself.
sql::Statement translateStatement(const QString& text, const Database& database);
// The options the database's statements are printed with.
sql::Options translationOptions(const Database& database);

// Runs an action statement (INSERT, UPDATE, DELETE, SELECT ... INTO, DDL) in a write
// transaction; returns the rows changed. 3065 for a SELECT.
qint64 runAction(Database& database, const sql::Statement& statement, const std::vector<QVariant>& values);
// Runs the prepared INSERT, UPDATE or DELETE of the statement, its values bound, in a write
// transaction; returns the rows changed. On the server work that other users' changes got
// in the way of is done again, and a refusal is 3033 in the file's words.
qint64 runWrite(Database& database, const sql::Statement& statement, BackendStatement& action);

// Runs work of the signed-in account on rows of a database on the server for the
// statement: a refusal by the server is 3033 in the file's words, for reading the first of
// the statement's tables the account may not read, else for the change of its target table
// (else for reading its first table).
void asAccount(const Database& database, const sql::Statement& statement, std::optional<Change> change,
               const std::function<void()>& work);
// Changes the design of a database on the server (postgres::ServerSecurity::changeDesign)
// in a transaction of its own, or a savepoint of the open one, then reads its catalog and
// the account's rights again.
void changeServerDesign(Database& database, const std::function<void()>& change);
// 3251 inside a transaction: a statement that writes into another database file runs alone.
void refuseInTransaction(const BackendConnection& connection);

std::shared_ptr<Recordset> openRecordset(Database& database, const QString& name, const sql::Statement& statement,
                                         const std::vector<QVariant>& values, RecordsetType type, int options);

// 3211 while a record set open on the connection reads the table.
void refuseWhileInUse(const BackendConnection& connection, const QString& table);

// A table of the database, on either backend (not the engine's own tables).
bool tableExists(const Database& database, const QString& name);
bool tableExists(Connection& connection, const QString& name);
bool hasTable(Connection& connection, const QString& name);   // also the engine's own tables
QStringList tableNames(Connection& connection);
TableDef readTableDef(Connection& connection, const QString& name);

} // namespace engine
