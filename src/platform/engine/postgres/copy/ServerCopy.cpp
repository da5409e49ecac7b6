/*
 * Carries a file database over to a server inside one server transaction. The file is described
 * first, each table as a FileTable, while a FileSnapshot keeps the reads consistent. Dialect text
 * for tables and indexes goes through serverSql, which asks FileCatalog about the file's tables.
 * The server schema must come before the tables, as it makes the table the saved queries go into;
 * rows come before indexes, and views before the rights granted on them. The digests taken while
 * sending are compared with the server's rows before the commit, so an exception at any step
 * leaves nothing committed.
 */
#include "platform/engine/postgres/copy/ServerCopy.h"

#include "platform/engine/Catalog.h"
#include "platform/engine/Connection.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/postgres/ChangeNotices.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/copy/CopyIn.h"
#include "platform/engine/postgres/copy/CopyParts.h"
#include "platform/engine/postgres/ServerSchema.h"
#include "platform/engine/postgres/ServerSecurity.h"
#include "platform/engine/postgres/WriteTransaction.h"
#include "platform/engine/sql/Translator.h"

#include <QMap>

#include <libpq-fe.h>

#include <cstring>
#include <optional>

namespace engine::postgres {

namespace {

// The file as the translator's catalog, with the primary keys the server's rows are keyed by.
class FileCatalog final : public sql::Catalog {
public:
    // Keeps a reference to the database, which must outlive this object. Questions other than the
    // primary key are passed on to DatabaseCatalog.
    explicit FileCatalog(const Database& database) : database_(database), catalog_(database) {}
    std::optional<QStringList> tableColumns(const QString& table) const override { return catalog_.tableColumns(table); }
    std::optional<QString> savedQuery(const QString& name) const override { return catalog_.savedQuery(name); }
    QList<QStringList> uniqueKeys(const QString& table) const override { return catalog_.uniqueKeys(table); }
    std::optional<QString> columnComparison(const QString& table, const QString& column) const override
    {
        return catalog_.columnComparison(table, column);
    }
    QString columnType(const QString& table, const QString& column) const override { return catalog_.columnType(table, column); }
    QStringList primaryKey(const QString& table) const override
    {
        engine::Connection& connection = database_.connection();
        engine::Connection::TrustedScope trusted(connection);
        // pk is 0 for a column outside the key and otherwise its place in the key, counted from 1.
        // For a table (a, b) with the key (b, a) this gives b, then a.
        engine::PreparedStatement key(connection, QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk"));
        key.bind(1, table);
        QStringList columns;
        while (key.step())
            columns << key.column(0).toString();
        return columns;
    }

private:
    const Database& database_;
    DatabaseCatalog catalog_;
};

// Prints a dialect statement for Postgres. A syntax error is turned into an EngineError with the
// same number and text, so callers of the copy have one exception type to handle.
QString serverSql(const QString& dialect, const sql::Catalog& catalog)
{
    const sql::Options options{.dialect = sql::Dialect::Postgres};
    try {
        return sql::translate(dialect, catalog, options).sql;
    } catch (const sql::SyntaxError& error) {
        throw EngineError(error.number(), error.text());
    }
}

// What the copy needs to know of one table of the file.
struct FileTable {
    TableDef definition;
    // Runs in parallel with types and with the fields of definition; counter is a position in all
    // three, or -1 when there is none.
    QStringList columns;
    std::vector<DataType> types;
    int counter = -1;   // the column of the row key counter
    QString createSql;  // dialect
    QList<StoredIndex> indexes;
};

FileTable readTable(Database& source, const QString& name, QStringList& notes)
{
    FileTable table;
    table.definition = source.TableDefs(name);
    engine::Connection& connection = source.connection();
    engine::Connection::TrustedScope trusted(connection);

    struct ColumnSchema {
        QString defaultSql;
        int keyOrder = 0;
    };
    // A field not found here gets an empty ColumnSchema, which means no default and no part in the
    // key.
    QHash<QString, ColumnSchema> schema;
    engine::PreparedStatement info(connection, QStringLiteral("SELECT name, dflt_value, pk FROM pragma_table_info(?1)"));
    info.bind(1, table.definition.Name());
    while (info.step())
        schema.insert(info.column(0).toString(), {info.column(1).toString(), int(info.columnInt(2))});

    QStringList elements;
    QMap<int, int> keyFields;   // the primary key's fields by their place in it
    for (int i = 0; i < table.definition.FieldCount(); ++i) {
        const Field& field = table.definition.Fields(i);
        // The first auto-increment field becomes the counter. The flag passed to dialectType below
        // is this one and not the field's attribute, so a second such field is printed as an
        // ordinary column.
        const bool counter = (field.Attributes() & dbAutoIncrField) && table.counter < 0;
        if (counter)
            table.counter = i;
        table.columns << field.Name();
        table.types.push_back(field.Type());
        const ColumnSchema column = schema.value(field.Name());
        QString element = bracketed(field.Name()) + u' ' + dialectType(FieldShape{field.Type(), field.Size(), counter});
        if (field.Required())
            element += QStringLiteral(" NOT NULL");
        // The default is SQLite's own text for the expression, put in unchanged; serverSql
        // translates it later with the rest of the statement.
        if (!column.defaultSql.isEmpty() && !counter)
            element += QStringLiteral(" DEFAULT ") + column.defaultSql;
        // The map sorts by place in the key. For a table (a, b) with the key (b, a) it holds 1 ->
        // field 1 and 2 -> field 0, and the constraint below reads (b, a).
        if (column.keyOrder > 0)
            keyFields.insert(column.keyOrder, i);
        elements << element;
    }
    if (keyFields.size() == 1) {
        // Up to here elements has exactly one entry for each field, so a field's number is also
        // its position in the list. Table constraints may be appended only after this.
        elements[keyFields.first()] += QStringLiteral(" PRIMARY KEY");
    } else if (!keyFields.isEmpty()) {
        QStringList key;
        for (const int field : std::as_const(keyFields))
            key << bracketed(table.columns.at(field));
        elements << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
    }

    // origin tells where an index comes from: 'pk' for the primary key, already handled above, 'u'
    // for a UNIQUE constraint and 'c' for CREATE INDEX.
    engine::PreparedStatement list(connection, QStringLiteral(
        "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1) WHERE origin <> 'pk' ORDER BY name"));
    list.bind(1, table.definition.Name());
    while (list.step()) {
        StoredIndex index{list.column(0).toString(), list.columnInt(1) != 0, list.columnInt(3) != 0, {}};
        const bool constraint = list.column(2).toString() == QLatin1String("u");
        // index_xinfo also lists the columns SQLite adds to find the row; key is 0 for those, so
        // the condition keeps just the columns the index was defined on.
        engine::PreparedStatement columns(connection, QStringLiteral(
            "SELECT name, \"desc\" FROM pragma_index_xinfo(?1) WHERE key ORDER BY seqno"));
        columns.bind(1, index.name);
        bool expression = false;
        while (columns.step()) {
            // SQLite gives no name for an index column that is an expression. One such column is
            // enough to leave out the whole index, since the remaining columns would make a
            // different one.
            expression = expression || columns.column(0).isNull();
            index.columns.push_back({columns.column(0).toString(), columns.columnInt(1) != 0});
        }
        if (expression) {
            notes << QStringLiteral("The index '%1' of the table '%2' is over an expression and was left out.")
                         .arg(index.name, table.definition.Name());
            continue;
        }
        // SQLite makes up the name of a constraint's index itself, so the constraint is written
        // into the table without a name. An index made by CREATE INDEX keeps its name and waits
        // until the rows are in.
        if (constraint) {
            QStringList names;
            for (const IndexColumn& column : std::as_const(index.columns))
                names << bracketed(column.name);
            elements << QStringLiteral("UNIQUE (%1)").arg(names.join(QStringLiteral(", ")));
        } else {
            table.indexes << index;
        }
    }
    // Put together last, because the index loop may still have added UNIQUE elements.
    table.createSql = QStringLiteral("CREATE TABLE %1 (%2)").arg(bracketed(table.definition.Name()), elements.join(QStringLiteral(", ")));
    return table;
}

// The file read as of one moment: all tables from the same snapshot.
class FileSnapshot {
public:
    // SQLite cannot begin a transaction within another. When the caller has one open, it already
    // gives a single view of the file, and ending it stays the caller's business.
    explicit FileSnapshot(engine::Connection& connection) : connection_(connection)
    {
        if (!connection_.inTransaction()) {
            connection_.exec(QStringLiteral("BEGIN"));
            began_ = true;
        }
    }
    ~FileSnapshot()
    {
        // SQLite ends a transaction by itself on some errors, and a ROLLBACK without one would
        // fail; hence the second test. An error is swallowed, as a destructor must not throw.
        if (began_ && connection_.inTransaction()) {
            try {
                connection_.exec(QStringLiteral("ROLLBACK"));   // nothing was written
            } catch (const EngineError&) {
            }
        }
    }
    FileSnapshot(const FileSnapshot&) = delete;
    FileSnapshot& operator=(const FileSnapshot&) = delete;

private:
    engine::Connection& connection_;
    bool began_ = false;
};

// Used on the file and on the server, so that both digests see the same columns in the same order
// as table.types.
QString selectSql(const FileTable& table)
{
    return QStringLiteral("SELECT %1 FROM %2").arg(quotedList(table.columns), sql::quoteIdentifier(table.definition.Name()));
}

// Sends the rows through COPY and digests each as it was read from the file. The vector is reused
// for every row, so its size must stay that of table.columns.
RowsDigest copyRows(Database& source, Connection& server, const FileTable& table)
{
    RowsDigest digest;
    CopyIn copy(server, table.definition.Name(), table.columns);
    engine::PreparedStatement rows(source.connection(), selectSql(table));
    std::vector<QVariant> row(size_t(table.columns.size()));
    while (rows.step()) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = rows.column(int(i));
        copy.row(row);
        digest.add(row, table.types);
    }
    // Ends the COPY. Until then the server connection is taken up by it and cannot run the
    // statements that follow.
    copy.finish();
    return digest;
}

// Runs in the transaction that wrote the rows, and so sees them before they are committed.
RowsDigest serverDigest(Connection& server, const FileTable& table)
{
    PreparedStatement rows(server, selectSql(table));
    return digestOf(rows, table.types);
}

// The rows copied moved the counter past their highest key (the server schema's trigger);
// SQLite's AUTOINCREMENT also remembers the keys of rows deleted since, and so does the copy.
void setCounter(Database& source, Connection& server, const FileTable& table)
{
    engine::Connection& connection = source.connection();
    engine::Connection::TrustedScope trusted(connection);
    // SQLite makes sqlite_sequence with the first AUTOINCREMENT table. In a file without it,
    // preparing the next query would already fail.
    engine::PreparedStatement sequence(connection, QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'"));
    if (!sequence.step())
        return;
    engine::PreparedStatement seen(connection, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1"));
    seen.bind(1, table.definition.Name());
    // No entry means no counter value was recorded for this table, so there is nothing to carry
    // over.
    if (!seen.step())
        return;
    // If keys 1 to 10 were given out and 4 to 10 deleted since, the rows alone would suggest 3;
    // seq still says 10, and that is the value passed on.
    PreparedStatement set(server, QStringLiteral("SELECT tv_counter_past($1::regclass, $2)"));
    set.bind(1, sql::quoteIdentifier(table.definition.Name()));
    set.bind(2, seen.columnInt(0));
    set.step();
    set.reset();
}

// Looks at tables, partitioned tables, views, materialized views, foreign tables and sequences in
// the current schema; other schemas are not looked at. The first by name goes into the message.
void refuseUnlessEmpty(Connection& server)
{
    PreparedStatement held(server, QStringLiteral(
        "SELECT c.relname FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace "
        "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S') ORDER BY 1 LIMIT 1"));
    if (held.step())
        throw EngineError(err::TableExists, QStringLiteral("The server database '%1' is not empty: it holds '%2'. "
                                                           "Copy into a new, empty database.")
                                                .arg(QString::fromUtf8(PQdb(server.handle())), held.column(0).toString()));
}

// Each query is stored before it is translated, so one that cannot be printed for the server is
// still kept in its dialect text. Just a SELECT without parameters goes on to become a view, since
// a view can take none.
void copyQueries(Database& source, Connection& server, const sql::Catalog& catalog, CopyResult& result)
{
    // The server schema made the table.
    PreparedStatement store(server, QStringLiteral("INSERT INTO tv_querydefs (name, sql) VALUES ($1, $2)"));
    const sql::Options options{.dialect = sql::Dialect::Postgres};
    for (const QString& name : source.QueryDefNames()) {
        const QString text = source.savedQueryText(name).value_or(QString());
        store.reset();
        store.bind(1, name);
        store.bind(2, text);
        store.run();
        result.queries << name;
        sql::Statement statement;
        try {
            statement = sql::translate(text, catalog, options);
        } catch (const sql::SyntaxError& error) {
            result.notes << QStringLiteral("The saved query '%1' cannot be printed for the server: %2").arg(name, error.text());
            continue;
        }
        if (statement.kind != sql::Statement::Kind::Select || !statement.parameters.isEmpty())
            continue;
        // A view the server refuses (two columns of one name) leaves the rest as it is.
        try {
            // Once a statement fails, Postgres refuses everything else in the transaction until a
            // rollback. The inner scope limits that rollback to this view, and the copy goes on
            // with a note.
            WriteTransaction view(server);
            server.exec(savedQueryViewSql(name, statement.sql));
            view.commit();
            result.views << name;
        } catch (const ServerError& error) {
            result.notes << QStringLiteral("The saved query '%1' is no view on the server: %2").arg(name, error.text());
        }
    }
}

struct FileRight {
    QString account;
    QString object;
    unsigned bits = 0;
};

// A file without the tv_rights table gives an empty list, the same as one whose table is empty.
// The table is looked up first because a SELECT from a missing one could not be prepared.
QList<FileRight> fileRights(Database& source)
{
    engine::Connection& connection = source.connection();
    engine::Connection::TrustedScope trusted(connection);
    engine::PreparedStatement held(connection, QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'tv_rights'"));
    QList<FileRight> rights;
    if (!held.step())
        return rights;
    engine::PreparedStatement rows(connection, QStringLiteral("SELECT account, object, rights FROM tv_rights ORDER BY rowid"));
    while (rows.step())
        rights.append({rows.column(0).toString(), rows.column(1).toString(), unsigned(rows.columnInt(2))});
    return rights;
}

// The accounts become roles, the file's rights grants on the database, the tables and the
// saved queries' views. A right on a saved query that is no view on the server (it takes
// parameters) has nothing to be granted on: it stays behind, noted.
void copyRights(Database& source, Connection& server, const CopyOptions& options, CopyResult& result)
{
    // Without accounts the function stops here, with a note if the file does hold rights. Accounts
    // that were passed in are made even when the file holds no rights.
    const QList<FileRight> rights = fileRights(source);
    if (rights.isEmpty() && options.accounts.isEmpty())
        return;
    if (options.accounts.isEmpty()) {
        result.notes << QStringLiteral("The file's rights were not copied: name its workgroup file to make its accounts "
                                       "on the server.");
        return;
    }
    ServerSecurity security(server);
    security.prepare();
    // Groups come before users, because a user's memberships refer to them; the order of
    // options.accounts therefore does not matter.
    for (const CopiedAccount& account : options.accounts)
        if (account.group)
            security.addGroup(account.name);
    for (const CopiedAccount& account : options.accounts) {
        if (account.group)
            continue;
        security.addUser(account.name, account.password);
        for (const QString& group : account.groups)
            security.addMember(account.name, group);
    }
    for (const CopiedAccount& account : options.accounts)
        result.accounts << account.name;
    for (const FileRight& right : rights) {
        try {
            security.grant(right.account, right.object, right.bits);
            ++result.grants;
        } catch (const EngineError& error) {
            // Just a missing object or account is noted and passed over. Any other error leaves
            // the function and, with it, undoes the whole copy.
            if (error.number() != err::ItemNotFound)
                throw;
            result.notes << QStringLiteral("The right of '%1' on '%2' was not copied: %3").arg(right.account, right.object, error.text());
        }
    }
}

} // namespace

CopyResult copyToServer(Database& source, Connection& server, const CopyOptions& options)
{
    CopyResult result;
    const FileCatalog catalog(source);
    // Begun before the first table is read and held to the end, so the definitions, rows, counters
    // and rights all come from one state of the file.
    FileSnapshot snapshot(source.connection());
    QList<FileTable> tables;
    for (const QString& name : source.TableDefNames())
        tables << readTable(source, name, result.notes);

    WriteTransaction transaction(server);
    // Has to run before the schema statements, whose own tables would otherwise count as content.
    // Being inside the transaction, a refusal leaves nothing behind.
    refuseUnlessEmpty(server);
    for (const QString& statement : serverSchemaStatements())
        server.exec(statement);
    QList<RowsDigest> digests;
    for (FileTable& table : tables) {
        // The table must exist before copyRows, and its counter is set after the rows. The digests
        // are appended in the order of tables for the comparison below.
        server.exec(serverSql(table.createSql, catalog));
        digests << copyRows(source, server, table);
        if (table.counter >= 0)
            setCounter(source, server, table);
    }
    // Built once the rows are in: one sort each instead of an insert per row.
    for (const FileTable& table : std::as_const(tables))
        for (const StoredIndex& index : table.indexes)
            server.exec(serverSql(indexSql(table.definition.Name(), index, options.knownIndexes, result.notes), catalog));
    copyQueries(source, server, catalog, result);
    copyRights(source, server, options, result);
    // Names are matched without regard to case, and the statements use the table's own spelling.
    // An announced name that fits no table is passed over.
    for (const QString& announced : options.announcedTables)
        for (const FileTable& table : std::as_const(tables))
            if (table.definition.Name().compare(announced, Qt::CaseInsensitive) == 0)
                for (const QString& statement : announceChangesStatements(table.definition.Name()))
                    server.exec(statement);

    // Compared before the commit: a difference found by checkSame throws past commit(), and the
    // server keeps none of the copy.
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const RowsDigest copied = serverDigest(server, tables[i]);
        checkSame(tables[i].definition.Name(), digests[i], copied);
        result.tables << CopiedTable{tables[i].definition.Name(), copied.rows(), copied.text()};
    }
    transaction.commit();
    return result;
}

} // namespace engine::postgres
