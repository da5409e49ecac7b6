/*
 * Answers questions about the current schema's tables, columns, indexes and saved queries from one
 * in-memory snapshot of the server's catalog. The first question makes snapshot() call read(),
 * which takes a stamp and then runs the column, index and saved-query statements over the same
 * connection; later questions search the kept vectors. refresh() recomputes the stamp and drops
 * the snapshot when it differs, so the next question reads again. Pointers handed out point into
 * that snapshot and die with it. Name lookups of tables, columns and indexes go through named(),
 * which prefers the exact spelling.
 */
#include "platform/engine/postgres/ServerCatalog.h"

#include "platform/engine/postgres/Connection.h"
#include "platform/engine/sql/Functions.h"

#include <QHash>

#include <algorithm>

namespace engine::postgres {

namespace {

// Bound as a value where read() looks for the table; the statements that read from it spell the
// name out in their text, so both must change together.
const QString QueryTable = QStringLiteral("tv_querydefs");

// A subquery rather than a fixed oid: the server evaluates it each time a statement runs, so the
// texts follow the session's current schema. The parentheses let it stand after an equals sign.
const QString Schema = QStringLiteral("(SELECT oid FROM pg_namespace WHERE nspname = current_schema())");

// The catalog rows the snapshot is read from, each with its row version: any change to
// them (and to the saved queries) makes another stamp. A relation's own rows are found
// through it, by the catalogs' indexes: the stamp is taken before every operation.
QString stampSql(bool withQueries)
{
    // An updated catalog row gets a new xmin, and an added or dropped one lengthens or shortens
    // the list, so each kind of change alters the digest. The leading letter keeps rows of
    // different catalogs apart when their numbers are equal. arg() fills both places marked %1.
    QString rows = QStringLiteral(
        "SELECT r.s FROM pg_class AS c CROSS JOIN LATERAL ("
        "SELECT 'c' || c.oid || ':' || c.xmin AS s "
        "UNION ALL SELECT 'a' || a.attrelid || '.' || a.attnum || ':' || a.xmin FROM pg_attribute AS a "
        "WHERE a.attrelid = c.oid AND a.attnum > 0 "
        "UNION ALL SELECT 'd' || d.oid || ':' || d.xmin FROM pg_attrdef AS d WHERE d.adrelid = c.oid "
        "UNION ALL SELECT 'i' || i.indexrelid || ':' || i.xmin FROM pg_index AS i WHERE i.indrelid = c.oid) AS r "
        "WHERE c.relnamespace = %1 "
        "UNION ALL SELECT 'k' || k.oid || ':' || k.xmin FROM pg_constraint AS k WHERE k.connamespace = %1").arg(Schema);
    // Added on request only, because the server refuses a statement that names a table which does
    // not exist. These rows are identified by ctid, their place in the table.
    if (withQueries)
        rows += QStringLiteral(" UNION ALL SELECT 'q' || q.ctid || ':' || q.xmin FROM tv_querydefs AS q");
    // The ORDER BY makes the digest independent of the order in which the server finds the rows;
    // coalesce gives a schema without rows a stamp instead of null.
    return QStringLiteral("SELECT md5(coalesce(string_agg(s, ',' ORDER BY s), '')) FROM (%1) AS stamp").arg(rows);
}

// Every column of the schema's tables and views, with what tells its field type.
const QString ColumnsSql = QStringLiteral(
    "SELECT c.oid, c.relname, c.relkind = 'v' OR c.relkind = 'm', a.attnum, a.attname, "
    "format_type(a.atttypid, a.atttypmod), a.attidentity <> '', a.attnotnull, coalesce(l.collname, ''), "
    "coalesce(pg_get_expr(d.adbin, d.adrelid), ''), "
    "coalesce((SELECT pg_get_constraintdef(k.oid) FROM pg_constraint AS k WHERE k.conrelid = c.oid "
    "AND k.contype = 'c' AND k.conname = a.attname LIMIT 1), '') "
    "FROM pg_class AS c JOIN pg_attribute AS a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
    "LEFT JOIN pg_collation AS l ON l.oid = a.attcollation "
    "LEFT JOIN pg_attrdef AS d ON d.adrelid = c.oid AND d.adnum = a.attnum "
    "WHERE c.relnamespace = %1 AND c.relkind IN ('r', 'p', 'v', 'm') ORDER BY c.oid, a.attnum").arg(Schema);

// Every index of the schema's tables, one row per key column in order: its column name
// (empty for an expression) and whether the index compares it under the column's own
// collation.
const QString IndexesSql = QStringLiteral(
    "SELECT i.indrelid, x.relname, i.indisunique, i.indisprimary, i.indpred IS NOT NULL, "
    "coalesce(a.attname, ''), k.attnum > 0 AND i.indcollation[CAST(k.n AS integer) - 1] = a.attcollation "
    "FROM pg_index AS i JOIN pg_class AS x ON x.oid = i.indexrelid "
    "CROSS JOIN LATERAL unnest(CAST(i.indkey AS smallint[])) WITH ORDINALITY AS k(attnum, n) "
    "LEFT JOIN pg_attribute AS a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
    "WHERE x.relnamespace = %1 AND k.n <= i.indnkeyatts ORDER BY i.indrelid, x.relname, k.n").arg(Schema);

// The comparison the file's catalog names: the affinity of the declared type, and the
// collation, NOCASE for the case-blind text collation.
QString comparisonOf(const QString& declared, const QString& collation)
{
    // Stays for a column without a collation, such as a number, whose collation name arrives as
    // empty text. A text column under the text collation ends as "TEXT NOCASE".
    QString name = QStringLiteral("BINARY");
    if (collation == QLatin1String(sql::TextCollation))
        name = QStringLiteral("NOCASE");
    else if (!collation.isEmpty())
        name = collation.toUpper();
    return sqliteAffinity(declared) + u' ' + name;
}

// Reads in one snapshot of the server: a read-only repeatable-read transaction of its own,
// or the transaction the connection is in (whose own changes it sees, as the file's do).
class SnapshotScope {
public:
    // own_ is settled before BEGIN is sent; asked afterwards, inTransaction() could no longer tell
    // this scope's transaction from the caller's.
    explicit SnapshotScope(Connection& connection) : connection_(connection), own_(!connection.inTransaction())
    {
        if (own_)
            connection_.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    }
    ~SnapshotScope()
    {
        // The caller's transaction is never committed here, and one begun here may already have
        // ended, for example with a lost connection.
        if (!own_ || !connection_.inTransaction())
            return;
        // An exception leaving a destructor would end the program, and this one may run while an
        // error from read() is already on its way up.
        try {
            connection_.exec(QStringLiteral("COMMIT"));
        } catch (const std::exception&) {
            // A read-only transaction leaves nothing behind; the connection reports its state.
        }
    }
    SnapshotScope(const SnapshotScope&) = delete;
    SnapshotScope& operator=(const SnapshotScope&) = delete;

private:
    Connection& connection_;
    bool own_;
};

// The item of that name: the one spelled so, else the first that is the same name as the
// file compares names; null when there is none.
template <typename Item>
const Item* named(const std::vector<Item>& items, const QString& wanted)
{
    // With "Orders" and "orders" both present, asking for "orders" gives the second, while
    // "ORDERS" gives the first. The pointer leads into the vector passed in, so it lives no longer
    // than that vector's items.
    const Item* found = nullptr;
    for (const Item& item : items) {
        if (item.name == wanted)
            return &item;
        if (!found && sql::sameIdentifier(item.name, wanted))
            found = &item;
    }
    return found;
}

} // namespace

// Filled by read() and constant from then on: a change on the server replaces the whole snapshot
// and never edits it.
struct ServerCatalog::Snapshot {
    QString stamp;
    // Kept so that refresh() computes its stamp over the same kinds of rows as the one stored
    // here.
    bool hasQueries = false;
    std::vector<ServerTable> tables;
    QList<QPair<QString, QString>> queries;   // name, text, in name order
};

bool isEngineTable(const QString& name)
{
    return name.startsWith(QLatin1String("tv_"), Qt::CaseInsensitive);
}

const ServerColumn* ServerTable::column(const QString& wanted) const { return named(columns, wanted); }

const ServerIndex* ServerTable::index(const QString& wanted) const { return named(indexes, wanted); }

const ServerColumn* ServerTable::column(int number) const
{
    // Searched rather than indexed, because attnum starts at 1 and dropped columns leave gaps:
    // after column 2 is dropped, number 3 sits at position 1.
    for (const ServerColumn& c : columns)
        if (c.number == number)
            return &c;
    return nullptr;
}

QStringList ServerTable::primaryKey() const
{
    // The columns come in key order; a view or a table without a primary key gives an empty list.
    for (const ServerIndex& index : indexes)
        if (index.primary)
            return index.columns;
    return {};
}

ServerCatalog::ServerCatalog(Connection& connection) : connection_(connection) {}

ServerCatalog::~ServerCatalog() = default;

QString ServerCatalog::stamp(bool withQueries) const
{
    // The statement outlives this call, so the first reset clears whatever an earlier run left,
    // such as one cut short by an error, and the second ends this run so that it does not hold the
    // connection.
    PreparedStatement& statement = connection_.cached(stampSql(withQueries));
    statement.reset();
    const QString value = statement.step() ? statement.column(0).toString() : QString();
    statement.reset();
    return value;
}

std::shared_ptr<const ServerCatalog::Snapshot> ServerCatalog::read() const
{
    auto snapshot = std::make_shared<Snapshot>();
    // Declared before the statements below and therefore destroyed after them: they are finished
    // before COMMIT is sent, also when one of them throws.
    SnapshotScope scope(connection_);
    // The stamp first: a change made while the rest is read (inside a transaction, whose
    // statements each see the latest) moves the stamp past the one kept.
    PreparedStatement queryTable(connection_, QStringLiteral(
        "SELECT count(*) FROM pg_class WHERE relname = $1 AND relkind = 'r' AND relnamespace = %1").arg(Schema));
    queryTable.bind(1, QueryTable);
    snapshot->hasQueries = queryTable.step() && queryTable.columnInt(0) > 0;
    // Ends the run before stamp() uses the connection; an open run would first have to be read
    // ahead into memory.
    queryTable.reset();
    snapshot->stamp = stamp(snapshot->hasQueries);

    PreparedStatement columns(connection_, ColumnsSql);
    // Holds positions in the tables vector, not pointers, since push_back may move the tables
    // while the map is in use.
    QHash<Oid, size_t> byOid;
    while (columns.step()) {
        const Oid oid = Oid(columns.columnInt(0));
        // The first row of a relation creates its table and the following ones add columns. A
        // table without columns yields no row and so is absent from the snapshot.
        if (!byOid.contains(oid)) {
            byOid.insert(oid, snapshot->tables.size());
            ServerTable table;
            table.oid = oid;
            table.name = columns.column(1).toString();
            table.view = columns.columnInt(2) != 0;
            snapshot->tables.push_back(table);
        }
        ServerColumn column;
        column.number = int(columns.columnInt(3));
        column.name = columns.column(4).toString();
        const QString serverType = columns.column(5).toString();
        // Besides the type's words it needs the identity flag and the check constraint named like
        // the column, as the server type alone may not settle the field type. No result marks the
        // column as unknown.
        const std::optional<FieldShape> shape =
            shapeOfServerType(serverType, columns.columnInt(6) != 0, columns.column(10).toString());
        column.known = shape.has_value();
        column.shape = shape.value_or(FieldShape{});
        column.declared = shape ? declaredType(shape->type, shape->size) : serverType.toUpper();
        column.comparison = comparisonOf(column.declared, columns.column(8).toString());
        column.notNull = columns.columnInt(7) != 0;
        column.defaultSql = columns.column(9).toString();
        snapshot->tables[byOid.value(oid)].columns.push_back(column);
    }

    PreparedStatement indexes(connection_, IndexesSql);
    while (indexes.step()) {
        const auto at = byOid.constFind(Oid(indexes.columnInt(0)));
        // Inside a caller's transaction each statement may see a newer state, so an index can
        // belong to a table that the column query did not return.
        if (at == byOid.constEnd())
            continue;
        std::vector<ServerIndex>& list = snapshot->tables[*at].indexes;
        const QString name = indexes.column(1).toString();
        // Rows are sorted by table, index name and key position, so a new name starts a new index.
        // An index on (a, b) arrives as two rows: the first creates it with a, the second appends
        // b.
        if (list.empty() || list.back().name != name) {
            ServerIndex index;
            index.name = name;
            index.unique = indexes.columnInt(2) != 0;
            index.primary = indexes.columnInt(3) != 0;
            index.partial = indexes.columnInt(4) != 0;
            list.push_back(index);
        }
        list.back().columns << indexes.column(5).toString();
        // One failing key column disqualifies the whole index, and null counts as failing. A
        // column type without collation passes, because both sides of the comparison are then 0.
        if (indexes.column(6).isNull() || indexes.columnInt(6) == 0)
            list.back().wholeColumns = false;
    }

    if (snapshot->hasQueries) {
        PreparedStatement queries(connection_, QStringLiteral("SELECT name, sql FROM tv_querydefs ORDER BY name"));
        while (queries.step())
            snapshot->queries.append({queries.column(0).toString(), queries.column(1).toString()});
    }
    return snapshot;
}

const ServerCatalog::Snapshot& ServerCatalog::snapshot() const
{
    // If read() throws, snapshot_ stays empty and the next question tries again.
    if (!snapshot_)
        snapshot_ = read();
    return *snapshot_;
}

void ServerCatalog::refresh()
{
    // Without a snapshot there is nothing to compare, and no statement is sent. A query table
    // created since the read still moves the stamp, even with hasQueries false, through its own
    // new pg_class row.
    if (snapshot_ && stamp(snapshot_->hasQueries) != snapshot_->stamp)
        snapshot_.reset();
}

void ServerCatalog::invalidate() { snapshot_.reset(); }

const ServerTable* ServerCatalog::table(const QString& name) const { return named(snapshot().tables, name); }

QStringList ServerCatalog::tableNames() const
{
    QStringList names;
    for (const ServerTable& table : snapshot().tables)
        if (!table.view && !isEngineTable(table.name))
            names << table.name;
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QStringList ServerCatalog::savedQueryNames() const
{
    QStringList names;
    for (const auto& [name, text] : snapshot().queries)
        names << name;
    return names;
}

std::optional<QStringList> ServerCatalog::tableColumns(const QString& name) const
{
    const ServerTable* found = table(name);
    // A view under a saved query's name carries that query's rights; the query itself is
    // what the program reads.
    if (!found || isEngineTable(found->name) || (found->view && savedQuery(found->name)))
        return std::nullopt;
    QStringList names;
    for (const ServerColumn& column : found->columns)
        names << column.name;
    return names;
}

std::optional<QString> ServerCatalog::savedQuery(const QString& name) const
{
    for (const auto& [stored, text] : snapshot().queries)
        if (sql::sameIdentifier(stored, name))
            return text;
    return std::nullopt;
}

QString ServerCatalog::tableName(const QString& name) const
{
    const ServerTable* found = table(name);
    // An unknown name comes back as it was given, so an empty result does not signal a missing
    // table; table() does.
    return found ? found->name : name;
}

QString ServerCatalog::indexName(const QString& table, const QString& index) const
{
    const ServerTable* found = this->table(table);
    const ServerIndex* named = found ? found->index(index) : nullptr;
    return named ? named->name : index;
}

QList<QStringList> ServerCatalog::uniqueKeys(const QString& name) const
{
    QList<QStringList> keys;
    if (const ServerTable* found = table(name))
        for (const ServerIndex& index : found->indexes)
            if (index.unique && !index.partial && index.wholeColumns)
                keys << index.columns;
    return keys;
}

QStringList ServerCatalog::primaryKey(const QString& name) const
{
    const ServerTable* found = table(name);
    return found ? found->primaryKey() : QStringList();
}

std::optional<QString> ServerCatalog::columnComparison(const QString& table, const QString& column) const
{
    const ServerTable* found = this->table(table);
    const ServerColumn* c = found ? found->column(column) : nullptr;
    // A missing table or column gives no value here, whereas columnType() answers the same case
    // with empty text.
    if (!c)
        return std::nullopt;
    return c->comparison;
}

QString ServerCatalog::columnType(const QString& table, const QString& column) const
{
    const ServerTable* found = this->table(table);
    const ServerColumn* c = found ? found->column(column) : nullptr;
    return c ? c->declared : QString();
}

QString ServerCatalog::columnType(Oid table, int column) const
{
    // A computed result column carries table 0, which matches no relation, so its declared type is
    // empty.
    const ServerTable* found = this->table(table);
    const ServerColumn* c = found ? found->column(column) : nullptr;
    return c ? c->declared : QString();
}

const ServerTable* ServerCatalog::table(Oid oid) const
{
    for (const ServerTable& t : snapshot().tables)
        if (t.oid == oid)
            return &t;
    return nullptr;
}

} // namespace engine::postgres
