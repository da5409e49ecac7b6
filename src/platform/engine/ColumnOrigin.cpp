/*
 * Finds the table column behind a result column: from the statement's own metadata for a file,
 * from the server catalog for a server.
 */
#include "platform/engine/ColumnOrigin.h"

#include "platform/engine/Connection.h"
#include "platform/engine/Database.h"
#include "platform/engine/postgres/PreparedStatement.h"
#include "platform/engine/postgres/ServerCatalog.h"

namespace engine {

namespace {

ColumnOrigin fileOrigin(Connection& connection, const PreparedStatement& statement, int column)
{
    ColumnOrigin origin{statement.columnTable(column), statement.columnOrigin(column), statement.columnDeclaredType(column)};
    // An expression has no origin column, so there is nothing to look up. The schema goes along so
    // that a column of an attached file is not sought in the main one.
    if (!origin.column.isEmpty()) {
        const auto facts = connection.columnFacts(origin.table, origin.column, statement.columnSchema(column));
        origin.counter = facts.counter;
        origin.required = facts.required;
    }
    return origin;
}

ColumnOrigin serverOrigin(postgres::ServerCatalog& catalog, const postgres::PreparedStatement& statement, int column)
{
    const postgres::PreparedStatement::ColumnSource source = statement.columnSource(column);
    // PostgreSQL numbers a table's own columns from 1 and its system columns below 0; both those
    // and computed columns give an empty origin.
    if (source.table == 0 || source.tableColumn <= 0)
        return {};
    const postgres::ServerTable* table = catalog.table(source.table);
    if (!table) {
        // A table made since the catalog was read.
        catalog.refresh();
        table = catalog.table(source.table);
    }
    const postgres::ServerColumn* found = table ? table->column(source.tableColumn) : nullptr;
    if (!found)
        return {};
    const bool counter = found->shape.autoIncrement;
    return {table->name, found->name, found->declared, counter, found->notNull && !counter};
}

} // namespace

ColumnOrigin columnOrigin(Database& database, const BackendStatement& statement, int column)
{
    // The casts are unchecked: the statement must come from the backend that is tested here.
    if (database.server())
        return serverOrigin(database.serverCatalog(), static_cast<const postgres::PreparedStatement&>(statement), column);
    return fileOrigin(database.connection(), static_cast<const PreparedStatement&>(statement), column);
}

} // namespace engine
