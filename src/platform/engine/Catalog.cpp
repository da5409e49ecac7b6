/*
 * Answers the translator's questions about tables, columns, keys and saved queries. When the
 * database is on a server, the schema questions go to its server catalog; otherwise they are read
 * from SQLite's schema or left to the sql::Catalog defaults. The SQLite lookups run inside a
 * TrustedScope and share statements cached on the connection, so each is reset before its values
 * are bound and again once its rows are read.
 */
#include "platform/engine/Catalog.h"

#include "platform/engine/Connection.h"
#include "platform/engine/Database.h"
#include "platform/engine/postgres/ServerCatalog.h"

namespace engine {

// Views count as tables here, and names beginning with tv_ are treated as absent; the backslash
// keeps LIKE from reading the underscore as a wildcard. An unknown name gives nullopt rather than
// an empty list, so the caller can tell the two apart.
std::optional<QStringList> DatabaseCatalog::tableColumns(const QString& table) const
{
    if (database_.server())
        return database_.serverCatalog().tableColumns(table);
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
    // Without this reset the cached statement could stay in the middle of a read after the method
    // returns.
    columns.reset();
    if (!found)
        return std::nullopt;
    return names;
}

// Joins affinity and collation into one string, so two columns can be matched by comparing text.
// Upper-casing makes a collation declared nocase equal to one declared NOCASE.
std::optional<QString> DatabaseCatalog::columnComparison(const QString& table, const QString& column) const
{
    if (database_.server())
        return database_.serverCatalog().columnComparison(table, column);
    Connection& connection = database_.connection();
    Connection::TrustedScope trusted(connection);
    const std::optional<Connection::ColumnShape> shape = connection.columnShape(table, column);
    if (!shape)
        return std::nullopt;
    return sqliteAffinity(shape->declaredType) + u' ' + shape->collation.toUpper();
}

// Each inner list is a set of columns whose values together identify a row; callers get the single
// INTEGER key first, then the qualifying unique indexes by name.
QList<QStringList> DatabaseCatalog::uniqueKeys(const QString& table) const
{
    if (database_.server())
        return database_.serverCatalog().uniqueKeys(table);
    Connection& connection = database_.connection();
    Connection::TrustedScope trusted(connection);
    QList<QStringList> keys;
    // The row key: an INTEGER PRIMARY KEY column.
    PreparedStatement& primary = connection.cached(QStringLiteral(
        "SELECT name, type FROM pragma_table_info(?1) WHERE pk > 0 "
        "AND (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1"));
    primary.reset();
    primary.bind(1, table);
    // The count in the query rules out composite keys. The type must be INTEGER in any letter
    // case, since only that makes the column SQLite's row id; a key declared INT has an index of
    // its own and is found by the next query.
    if (primary.step() && primary.column(1).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        keys << QStringList{primary.column(0).toString()};
    primary.reset();
    // Unique indexes over whole columns, each under the collation its column compares with.
    PreparedStatement& indexes = connection.cached(QStringLiteral(
        "SELECT l.name, x.name, x.coll FROM pragma_index_list(?1) AS l, pragma_index_xinfo(l.name) AS x "
        "WHERE l.\"unique\" AND NOT l.partial AND x.key ORDER BY l.name, x.seqno"));
    indexes.reset();
    indexes.bind(1, table);
    QString index;
    bool whole = true;
    QStringList columns;
    // Rows come one per index column, grouped by index name, so a change of name completes the
    // previous index. For rows (A, x), (A, y), (B, z), reaching B stores [x, y], and the check
    // after the loop stores [z].
    while (indexes.step()) {
        const QString name = indexes.column(0).toString();
        if (name != index) {
            if (!index.isEmpty() && whole)
                keys << columns;
            index = name;
            whole = true;
            columns.clear();
        }
        const QVariant column = indexes.column(1);
        const std::optional<Connection::ColumnShape> shape =
            column.isNull() ? std::nullopt : connection.columnShape(table, column.toString());
        // One such column disqualifies the whole index, because uniqueness over all its parts says
        // nothing about the remaining columns alone.
        if (!shape || shape->collation.compare(indexes.column(2).toString(), Qt::CaseInsensitive) != 0)
            whole = false;   // an expression, or a collation of its own
        else
            columns << column.toString();
    }
    // The last index has no following name to complete it, so it is stored here.
    if (!index.isEmpty() && whole)
        keys << columns;
    indexes.reset();
    return keys;
}

QString DatabaseCatalog::tableName(const QString& table) const
{
    return database_.server() ? database_.serverCatalog().tableName(table) : sql::Catalog::tableName(table);
}

QString DatabaseCatalog::indexName(const QString& table, const QString& index) const
{
    return database_.server() ? database_.serverCatalog().indexName(table, index) : sql::Catalog::indexName(table, index);
}

QStringList DatabaseCatalog::primaryKey(const QString& table) const
{
    if (database_.server())
        return database_.serverCatalog().primaryKey(table);
    return sql::Catalog::primaryKey(table);
}

// An unknown column gives an empty string on the SQLite path.
QString DatabaseCatalog::columnType(const QString& table, const QString& column) const
{
    if (database_.server())
        return database_.serverCatalog().columnType(table, column);
    Connection& connection = database_.connection();
    Connection::TrustedScope trusted(connection);
    // A table's column from SQLite's own schema, without running a statement; a view's
    // through its table information.
    if (const std::optional<Connection::ColumnShape> shape = connection.columnShape(table, column))
        return shape->declaredType;
    PreparedStatement& type = connection.cached(QStringLiteral(
        "SELECT type FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE"));
    type.reset();
    type.bind(1, table);
    type.bind(2, column);
    // The text is copied out before the reset, which ends access to the row.
    const QString declared = type.step() ? type.column(0).toString() : QString();
    type.reset();
    return declared;
}

// Needs no branch for the server, as the database object supplies the text in both cases.
std::optional<QString> DatabaseCatalog::savedQuery(const QString& name) const
{
    return database_.savedQueryText(name);
}

} // namespace engine
