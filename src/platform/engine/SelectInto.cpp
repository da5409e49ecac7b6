#include "platform/engine/SelectInto.h"

#include "platform/engine/postgres/ServerName.h"
#include "platform/engine/Connection.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Statements.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/ServerCatalog.h"
#include "platform/runtime/Dates.h"

namespace engine {

namespace {

using Dialect = sql::Dialect;

struct IntoColumn {
    QString name;
    FieldShape shape;
};

// The new table's columns, read from the source with its first row (stepped to).
struct IntoColumns {
    std::vector<IntoColumn> columns;
    bool haveRow = false;

    QStringList names() const
    {
        QStringList names;
        for (const IntoColumn& column : columns)
            names << sql::quoteIdentifier(column.name);
        return names;
    }
};

// The server's text types: a value of one stays text, as the server would not read it as
// a date where a column takes it.
bool isServerText(Oid type)
{
    constexpr Oid Text = 25, Bpchar = 1042, Varchar = 1043;
    return type == Text || type == Bpchar || type == Varchar;
}

// The field type of a column: its table column's own (declared), or the type of the values
// it holds.
FieldShape shapeOf(const QString& declared, const QVariant& firstValue, bool serverText)
{
    if (const auto shape = shapeOfDeclaredType(declared))
        return FieldShape{shape->type, shape->size, false};
    switch (firstValue.typeId()) {
    case QMetaType::LongLong: {
        // A whole number beyond 32 bits needs the larger numeric type.
        const bool fits = firstValue.toLongLong() == int(firstValue.toLongLong());
        return FieldShape{fits ? dbLong : dbDouble, defaultSize(fits ? dbLong : dbDouble), false};
    }
    case QMetaType::Double: return FieldShape{dbDouble, defaultSize(dbDouble), false};
    case QMetaType::QByteArray: return FieldShape{dbLongBinary, defaultSize(dbLongBinary), false};
    default: {
        // A computed date stays a date.
        const bool date = !serverText && runtime::FromCanonicalDateText(firstValue.toString());
        const DataType type = date ? dbDate : dbMemo;
        return FieldShape{type, defaultSize(type), false};
    }
    }
}

// Steps the source to its first row and reads its columns' names and types: a file's
// statement names its columns' declared types, a server's the table columns they read,
// whose types the server database's catalog has.
IntoColumns intoColumns(BackendStatement& source, const postgres::ServerCatalog* catalog)
{
    IntoColumns into;
    into.haveRow = source.step();
    for (int c = 0; c < source.columnCount(); ++c) {
        const QVariant first = into.haveRow ? source.column(c) : QVariant();
        FieldShape shape;
        if (const auto* file = dynamic_cast<const PreparedStatement*>(&source)) {
            shape = shapeOf(file->columnDeclaredType(c), first, false);
        } else {
            const auto origin = static_cast<const postgres::PreparedStatement&>(source).columnSource(c);
            shape = shapeOf(catalog->columnType(origin.table, origin.tableColumn), first, isServerText(origin.type));
        }
        into.columns.push_back({source.columnName(c), shape});
    }
    return into;
}

// CREATE TABLE of the columns, with the rules the dialect's own CREATE TABLE gives them.
QString createTableSql(Dialect dialect, const QString& table, const std::vector<IntoColumn>& columns)
{
    QStringList definitions;
    for (const IntoColumn& column : columns) {
        QString definition = sql::quoteIdentifier(column.name) + u' ';
        if (dialect == Dialect::Postgres) {
            definition += serverColumnDefinition(column.name, column.shape, false);
        } else {
            definition += declaredType(column.shape.type, column.shape.size, false);
            if (column.shape.type == dbText || column.shape.type == dbMemo)
                definition += QStringLiteral(" COLLATE NOCASE");
            definition += columnRules(column.name, column.shape, false);
        }
        definitions << definition;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(QStringLiteral(", ")));
}

void refuseExisting(const QString& table)
{
    throw EngineError(err::TableExists, QStringLiteral("The table '%1' already exists.").arg(table));
}

void refuseExistingInFile(Connection& connection, const QString& schema, const QString& table)
{
    PreparedStatement exists(connection, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE")
                                             .arg(sql::quoteIdentifier(schema)));
    exists.bind(1, table);
    if (exists.step())
        refuseExisting(table);
}

// The server's rows into a new table of the server database.
qint64 intoServerTable(Database& database, const sql::Statement& statement, const std::vector<QVariant>& values)
{
    if (database.serverCatalog().table(statement.targetTable))
        refuseExisting(statement.targetTable);
    postgres::Connection& server = *database.server();
    const QString table = sql::quoteIdentifier(statement.targetTable);
    qint64 changed = 0;
    server.transact([&] {
        postgres::PreparedStatement source(server, statement.sql);
        source.bindAll(values);
        IntoColumns into;
        asAccount(database, statement, std::nullopt, [&] { into = intoColumns(source, &database.serverCatalog()); });
        source.reset();
        // The table is the owner's, so that the rights on every table reach it; its rows are
        // the account's to write, as its rights allow.
        changeServerDesign(database, [&] { server.exec(createTableSql(Dialect::Postgres, table, into.columns)); });
        postgres::PreparedStatement insert(server, QStringLiteral("INSERT INTO %1 (%2) %3")
                                                       .arg(table, into.names().join(QStringLiteral(", ")), statement.sql));
        insert.bindAll(values);
        asAccount(database, statement, Change::Insert, [&] { changed = insert.run(); });
    });
    return changed;
}

// The server's rows into a new table of a database file.
qint64 intoFile(Database& database, const sql::Statement& statement, const std::vector<QVariant>& values)
{
    refuseInTransaction(database.backend());
    const auto workspace = database.workspace();
    if (!workspace)
        throw EngineError(err::ObjectInvalid, QStringLiteral("The database '%1' is closed.").arg(shownDatabaseName(database.Name())));
    const std::shared_ptr<Database> file = workspace->OpenDatabase(statement.targetDatabase);
    struct Closing {
        Database& database;
        ~Closing() { database.Close(); }
    } closing{*file};
    Connection& target = file->connection();

    postgres::PreparedStatement source(*database.server(), statement.sql);
    source.bindAll(values);
    qint64 written = 0;
    asAccount(database, statement, std::nullopt, [&] {
        const IntoColumns into = intoColumns(source, &database.serverCatalog());
        const QString schema = QStringLiteral("main");
        WriteTransaction transaction(target);
        refuseExistingInFile(target, schema, statement.targetTable);
        target.exec(createTableSql(Dialect::Sqlite, sql::quoteIdentifier(schema) + u'.' + sql::quoteIdentifier(statement.targetTable),
                                   into.columns));
        QStringList stored;
        for (size_t c = 0; c < into.columns.size(); ++c)
            stored << sql::storedValueSql(QStringLiteral("?%1").arg(c + 1), schema, statement.targetTable, into.columns[c].name);
        PreparedStatement insert(target, QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                                             .arg(sql::quoteIdentifier(schema), sql::quoteIdentifier(statement.targetTable),
                                                  into.names().join(QStringLiteral(", ")), stored.join(QStringLiteral(", "))));
        for (bool row = into.haveRow; row; row = source.step()) {
            for (int c = 0; c < source.columnCount(); ++c)
                insert.bind(c + 1, source.column(c));
            written += insert.run();
        }
        transaction.commit();
    });
    return written;
}

} // namespace

qint64 selectIntoFile(Connection& connection, const sql::Statement& statement, const std::vector<QVariant>& values)
{
    const sql::Options options;
    const QString schema = statement.targetDatabase.isEmpty() ? QStringLiteral("main") : options.externalSchema;
    PreparedStatement source(connection, statement.sql);
    WriteTransaction transaction(connection);
    refuseExistingInFile(connection, schema, statement.targetTable);
    source.bindAll(values);
    const IntoColumns into = intoColumns(source, nullptr);
    source.reset();
    connection.exec(createTableSql(Dialect::Sqlite, sql::quoteIdentifier(schema) + u'.' + sql::quoteIdentifier(statement.targetTable),
                                   into.columns));
    QStringList names;
    for (const IntoColumn& column : into.columns)
        names << column.name;
    PreparedStatement insert(connection, sql::storingInsertSql(schema, statement.targetTable, names, statement.sql));
    insert.bindAll(values);
    const qint64 changed = insert.run();
    transaction.commit();
    return changed;
}

qint64 selectIntoFromServer(Database& database, const sql::Statement& statement, const std::vector<QVariant>& values)
{
    return statement.targetDatabase.isEmpty() ? intoServerTable(database, statement, values) : intoFile(database, statement, values);
}

} // namespace engine
