#pragma once

// Table definitions of a database on the server, in the form the file gives them
// (Statements.h): the same fields, types, sizes, attributes and required flags for a table
// the server dialect's CREATE TABLE made as for the same table in a file.

#include "platform/engine/TableDef.h"

#include <QString>
#include <QStringList>

namespace engine::postgres {

class ServerCatalog;

bool tableExists(const ServerCatalog& catalog, const QString& name);
bool hasTable(const ServerCatalog& catalog, const QString& name);   // also the engine's own tables
QStringList tableNames(const ServerCatalog& catalog);
// 3265 when there is no such table.
TableDef readTableDef(const ServerCatalog& catalog, const QString& name);

} // namespace engine::postgres
