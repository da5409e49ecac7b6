/*
 * Rebuilds a server database in an empty file. readTable turns the server's catalog into one
 * CopiedBack per table, and that description drives the later steps: the CREATE TABLE text, the
 * column lists of the SELECTs and the INSERT, and the types used for the digests. Tables come
 * first, then rows and counters, then indexes and saved queries. Last, the rows are read back from
 * the file and set against the digests taken while copying. A ServerSnapshot stays open
 * throughout, so the catalog and the rows belong to the same moment.
 */
#include "platform/engine/postgres/copy/FileCopy.h"

#include "platform/engine/Connection.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/copy/CopyParts.h"
#include "platform/engine/postgres/ServerCatalog.h"

#include <QMap>
#include <QRegularExpression>

#include <optional>

namespace engine::postgres {

namespace {

// columns and types run in parallel, one entry for each column in the server's order. counter is a
// position in both, or -1 for a table without an identity column.
struct CopiedBack {
    QString name;
    QStringList columns;
    std::vector<DataType> types;
    QString createSql;   // dialect
    QList<StoredIndex> indexes;
    int counter = -1;
    qint64 counterGiven = 0;   // the server's last counter value
};

// Binds values[0] to $1, values[1] to $2 and so on, and holds the whole result in memory. That
// suits catalog queries; copyRows steps through a table's rows itself instead.
std::vector<QVariantList> rowsOf(Connection& server, const QString& sql, const QVariantList& values = {})
{
    PreparedStatement statement(server, sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        statement.bind(int(i) + 1, values[i]);
    std::vector<QVariantList> rows;
    while (statement.step()) {
        QVariantList row;
        for (int i = 0; i < statement.columnCount(); ++i)
            row << statement.column(i);
        rows.push_back(row);
    }
    return rows;
}

// A column default as the server prints it ("0", "'-1'::integer", "'text'::character
// varying") as a dialect constant; nullopt when it is no constant.
std::optional<QString> dialectDefault(const QString& expression)
{
    static const QRegularExpression number(QStringLiteral("^\\(?(-?[0-9]+(?:\\.[0-9]+)?)\\)?$"));
    // Doubled quotes inside the text stay doubled in the capture, so it can be put between quotes
    // again as it is: 'it''s'::text comes out as 'it''s'.
    static const QRegularExpression quoted(QStringLiteral("^\\(?'((?:[^']|'')*)'(?:::[a-z ]+(?:\\([0-9, ]+\\))?)?\\)?$"));
    if (const QRegularExpressionMatch match = number.match(expression); match.hasMatch())
        return match.captured(1);
    if (const QRegularExpressionMatch match = quoted.match(expression); match.hasMatch()) {
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]+(?:\\.[0-9]+)?$"));
        return whole.match(match.captured(1)).hasMatch() ? match.captured(1) : u'\'' + match.captured(1) + u'\'';
    }
    return std::nullopt;
}

// Builds the CREATE TABLE text from a list of elements: one for each column, then a primary key of
// several columns, then the unique constraints. The name has to be one the catalog lists, as the
// description found for it is used without a null check.
CopiedBack readTable(Connection& server, const ServerCatalog& catalog, const QString& name, QStringList& notes)
{
    CopiedBack table;
    table.name = name;
    const QString relation = sql::quoteIdentifier(name);
    const ServerTable* described = catalog.table(name);
    const QStringList key = described->primaryKey();
    QStringList elements;
    for (const ServerColumn& column : described->columns) {
        if (!column.known)
            throw EngineError(err::TypeMismatch, QStringLiteral("The column '%1' of the table '%2' has a server type (%3) "
                                                                "the program does not know.")
                                                     .arg(column.name, name, column.declared));
        const bool identity = column.shape.autoIncrement;
        // The size is taken before the column is appended, so it is this column's own position. A
        // later identity column does not replace the first.
        if (identity && table.counter < 0)
            table.counter = int(table.columns.size());
        table.columns << column.name;
        table.types.push_back(column.shape.type);
        QString element = bracketed(column.name) + u' ' + dialectType(column.shape);
        if (column.notNull && column.shape.type != dbBoolean && !identity && !key.contains(column.name))
            element += QStringLiteral(" NOT NULL");
        // An identity column gets its values from its counter, so its default is neither printed
        // nor noted as left out.
        if (!column.defaultSql.isEmpty() && !identity) {
            if (const std::optional<QString> constant = dialectDefault(column.defaultSql))
                element += QStringLiteral(" DEFAULT ") + *constant;
            else
                notes << QStringLiteral("The default of the column '%1' of the table '%2' is no constant and was left out.")
                             .arg(column.name, name);
        }
        // A key of one column is written on the column itself. A key of several follows below as
        // an element of its own, PRIMARY KEY (a, b), in the order primaryKey() gives.
        if (key.size() == 1 && key.front() == column.name)
            element += QStringLiteral(" PRIMARY KEY");
        elements << element;
    }
    if (key.size() > 1) {
        QStringList names;
        for (const QString& column : key)
            names << bracketed(column);
        elements << QStringLiteral("PRIMARY KEY (%1)").arg(names.join(QStringLiteral(", ")));
    }

    // Unique constraints belong to the table, the other indexes are made after the rows.
    QMap<QString, StoredIndex> indexes;
    // Gives one row for each index column, in index order. WITH ORDINALITY counts from 1 but
    // indoption from 0, hence k.n - 1; its lowest bit means descending. The primary key's index is
    // left out because the key is already among the elements.
    for (const QVariantList& row : rowsOf(server, QStringLiteral(
             "SELECT c.relname, x.indisunique, x.indpred IS NOT NULL, a.attname, (x.indoption[k.n - 1] & 1) <> 0, "
             "EXISTS (SELECT 1 FROM pg_constraint AS t WHERE t.conindid = x.indexrelid) "
             "FROM pg_index AS x JOIN pg_class AS c ON c.oid = x.indexrelid "
             "CROSS JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, n) "
             "JOIN pg_attribute AS a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
             "WHERE x.indrelid = $1::regclass AND NOT x.indisprimary ORDER BY c.relname, k.n"), {relation})) {
        // Rows of one index meet under the same map key. The line break and the word after it mark
        // an index that stands behind a constraint, so the loop below can tell the two kinds apart
        // without another field.
        StoredIndex& index = indexes[row[0].toString() + (row[5].toLongLong() != 0 ? QStringLiteral("\nconstraint") : QString())];
        index.name = row[0].toString();
        index.unique = row[1].toLongLong() != 0;
        index.partial = row[2].toLongLong() != 0;
        index.columns.push_back({row[3].toString(), row[4].toLongLong() != 0});
    }
    for (auto it = indexes.cbegin(); it != indexes.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String("\nconstraint"))) {
            table.indexes << it.value();
            continue;
        }
        QStringList names;
        for (const IndexColumn& column : it.value().columns)
            names << bracketed(column.name);
        // Just the columns are carried over; the constraint's name on the server is not.
        elements << QStringLiteral("UNIQUE (%1)").arg(names.join(QStringLiteral(", ")));
    }
    table.createSql = QStringLiteral("CREATE TABLE %1 (%2)").arg(bracketed(name), elements.join(QStringLiteral(", ")));
    if (table.counter >= 0) {
        // The last value is null while the sequence has given out nothing. It then converts to 0,
        // which leaves the file's counter alone in setCounter.
        const std::vector<QVariantList> given = rowsOf(server, QStringLiteral(
            "SELECT pg_sequence_last_value(pg_get_serial_sequence($1, $2)::regclass)"), {relation, table.columns.at(table.counter)});
        table.counterGiven = given.empty() ? 0 : given.front().front().toLongLong();
    }
    return table;
}

// Serves the server and the file alike. Naming the columns keeps their positions in step with
// table.types on both sides, which the digests depend on.
QString selectSql(const CopiedBack& table)
{
    return QStringLiteral("SELECT %1 FROM %2").arg(quotedList(table.columns), sql::quoteIdentifier(table.name));
}

// Streams the rows one at a time. The digest is taken from the values the server sent, not from
// what the file stored, so that reading the file back later can show a value changed by storing
// it.
RowsDigest copyRows(Connection& server, engine::Connection& file, const CopiedBack& table)
{
    QStringList places;
    for (qsizetype i = 1; i <= table.columns.size(); ++i)
        places << QStringLiteral("?%1").arg(i);
    // Prepared once for the whole table; three columns give VALUES (?1,?2,?3).
    engine::PreparedStatement insert(file, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                               .arg(sql::quoteIdentifier(table.name), quotedList(table.columns), places.join(u',')));
    PreparedStatement rows(server, selectSql(table));
    RowsDigest digest;
    std::vector<QVariant> row(size_t(table.columns.size()));
    while (rows.step()) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = rows.column(int(i));
        // SQLite takes no new bindings on a statement that has run until it is reset.
        insert.reset();
        insert.bindAll(row);
        insert.run();
        digest.add(row, table.types);
    }
    return digest;
}

RowsDigest fileDigest(engine::Connection& file, const CopiedBack& table)
{
    engine::PreparedStatement rows(file, selectSql(table));
    return digestOf(rows, table.types);
}

// The file's AUTOINCREMENT goes on past the greatest key it holds; the server may have
// given out more.
void setCounter(engine::Connection& file, const CopiedBack& table)
{
    engine::Connection::TrustedScope trusted(file);
    // With 40 as the greatest key copied and 57 as the server's last value, seq becomes 57 and the
    // next key is 58. With counterGiven at 0 it stays at 40.
    engine::PreparedStatement set(file, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"));
    set.bind(1, table.name);
    set.bind(2, table.counterGiven);
    set.run();
}

// The server read as of one moment.
class ServerSnapshot {
public:
    explicit ServerSnapshot(Connection& server) : server_(server)
    {
        // Repeatable read holds all later queries to the snapshot of the first one; at the default
        // level each statement would see newer commits.
        server_.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    }
    // Nothing was written, so a failing ROLLBACK loses nothing. The error is swallowed because an
    // exception leaving a destructor would end the program.
    ~ServerSnapshot()
    {
        try {
            server_.exec(QStringLiteral("ROLLBACK"));
        } catch (const EngineError&) {
        }
    }
    ServerSnapshot(const ServerSnapshot&) = delete;
    ServerSnapshot& operator=(const ServerSnapshot&) = delete;

private:
    Connection& server_;
};

} // namespace

CopyResult copyToFile(Connection& server, Database& emptyFile, const CopyOptions& options)
{
    CopyResult result;
    ServerSnapshot snapshot(server);
    // Read after the snapshot has begun, so that the table descriptions fit the rows copied later.
    const ServerCatalog catalog(server);
    QList<CopiedBack> tables;
    for (const QString& name : catalog.tableNames())
        tables << readTable(server, catalog, name, result.notes);

    for (const CopiedBack& table : std::as_const(tables))
        emptyFile.Execute(table.createSql);
    engine::Connection& file = emptyFile.connection();
    QList<RowsDigest> digests;
    {
        // One transaction for all tables spares SQLite a commit for each inserted row. The block
        // ends it before the indexes are made.
        engine::WriteTransaction transaction(file);
        for (const CopiedBack& table : std::as_const(tables)) {
            // Digests are appended in the order of tables; the check at the end pairs the two
            // lists by position.
            digests << copyRows(server, file, table);
            if (table.counter >= 0)
                setCounter(file, table);
        }
        transaction.commit();
    }
    for (const CopiedBack& table : std::as_const(tables))
        for (const StoredIndex& index : table.indexes)
            emptyFile.Execute(indexSql(table.name, index, options.knownIndexes, result.notes));
    // to_regclass gives null for a missing table instead of an error, so a database without
    // tv_querydefs is copied without saved queries. The SELECT yields exactly one row either way,
    // which makes front() valid.
    if (rowsOf(server, QStringLiteral("SELECT to_regclass('tv_querydefs') IS NOT NULL")).front().front().toLongLong() != 0) {
        for (const QVariantList& query : rowsOf(server, QStringLiteral("SELECT name, sql FROM tv_querydefs ORDER BY name"))) {
            emptyFile.CreateQueryDef(query[0].toString(), query[1].toString());
            result.queries << query[0].toString();
        }
    }
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const RowsDigest copied = fileDigest(file, tables[i]);
        checkSame(tables[i].name, digests[i], copied);
        result.tables << CopiedTable{tables[i].name, copied.rows(), copied.text()};
    }
    return result;
}

} // namespace engine::postgres
