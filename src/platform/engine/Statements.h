#pragma once

// Running translated statements against a database: action statements, SELECT ... INTO,
// crosstabs and record sets, with values bound to their parameters.

#include "platform/engine/Recordset.h"
#include "platform/engine/TableDef.h"
#include "platform/engine/sql/Translator.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace engine {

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

std::shared_ptr<Recordset> openRecordset(Database& database, const QString& name, const sql::Statement& statement,
                                         const std::vector<QVariant>& values, RecordsetType type, int options);

// 3211 while a record set open on the connection reads the table.
void refuseWhileInUse(const Connection& connection, const QString& table);

bool tableExists(Connection& connection, const QString& name);
bool hasTable(Connection& connection, const QString& name);   // also the engine's own tables
QStringList tableNames(Connection& connection);
TableDef readTableDef(Connection& connection, const QString& name);

} // namespace engine
