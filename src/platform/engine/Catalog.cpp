#include "platform/engine/Catalog.h"

#include "platform/engine/Connection.h"
#include "platform/engine/Database.h"

namespace engine {

std::optional<QStringList> DatabaseCatalog::tableColumns(const QString& table) const
{
    Connection& connection = database_.connection();
    Connection::TrustedScope trusted(connection);
    PreparedStatement& columns = connection.cached(QStringLiteral(
        "SELECT p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
        "WHERE m.type IN ('table', 'view') AND m.name = ?1 COLLATE NOCASE AND m.name NOT LIKE 'tv\\_%' ESCAPE '\\'"));
    columns.reset();
    columns.bind(1, table);
    QStringList names;
    bool found = false;
    while (columns.step()) {
        found = true;
        names << columns.column(0).toString();
    }
    columns.reset();
    if (!found)
        return std::nullopt;
    return names;
}

QString DatabaseCatalog::columnType(const QString& table, const QString& column) const
{
    Connection& connection = database_.connection();
    Connection::TrustedScope trusted(connection);
    PreparedStatement& type = connection.cached(QStringLiteral(
        "SELECT type FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE"));
    type.reset();
    type.bind(1, table);
    type.bind(2, column);
    const QString declared = type.step() ? type.column(0).toString() : QString();
    type.reset();
    return declared;
}

std::optional<QString> DatabaseCatalog::savedQuery(const QString& name) const
{
    return database_.savedQueryText(name);
}

} // namespace engine
