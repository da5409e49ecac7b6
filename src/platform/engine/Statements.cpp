/*
 * Turns statement text into a translated statement and runs it on a database file or on a server.
 * Text goes through translateStatement first; the result goes to runAction for changes and
 * definitions, or to openRecordset for rows. runAction sends row changes through runWrite and
 * definitions through runDefinition, and each of these takes a server path when database.server()
 * is set and a file path otherwise. The remaining functions look up tables and read a table's
 * definition from a file's schema.
 */
#include "platform/engine/Statements.h"

#include "platform/engine/postgres/ServerName.h"
#include "platform/engine/Catalog.h"
#include "platform/engine/Connection.h"
#include "platform/engine/CrosstabSource.h"
#include "platform/engine/Database.h"
#include "platform/engine/DatabaseFile.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/RecordSource.h"
#include "platform/engine/SelectInto.h"
#include "platform/engine/ServerTableDefs.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/ServerCatalog.h"
#include "platform/engine/postgres/ServerSecurity.h"
#include "platform/engine/security/RightBits.h"
#include "platform/runtime/Paths.h"

#include <QFileInfo>

namespace engine {

namespace {

using Kind = sql::Statement::Kind;

// Compares canonical paths, so links and relative spellings of one file match. Qt gives an empty
// canonical path for a file that does not exist, hence the check: without it two different missing
// files would count as the same.
bool isSameFile(const QString& one, const QString& other)
{
    const QString canonical = QFileInfo(one).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

// Attaches the file of an IN 'file' clause for the life of the scope. The file is opened as
// any database is, under the same account: its own rights judge every statement on it.
class ExternalDatabase {
public:
    ExternalDatabase(Database& database, const QString& path, const QString& schema)
        : connection_(database.connection()), schema_(schema)
    {
        // An empty path means the statement has no IN clause. attached_ then stays false and the
        // destructor does nothing, so callers can create the object unconditionally.
        if (path.isEmpty())
            return;
        const QString file = runtime::MapPath(path);
        checkDatabasePath(path, file);
        refuseInTransaction(connection_);
        {
            // Attaching is the engine's own step of a statement the account may run.
            Connection::TrustedScope trusted(connection_);
            // The file name is bound as a value, but a schema name cannot be a parameter in this
            // text, so it is quoted as an identifier instead.
            PreparedStatement attach(connection_, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(sql::quoteIdentifier(schema)));
            attach.bind(1, file);
            attach.run();
        }
        attached_ = true;
        // A constructor that throws never gets its destructor run, so a file that is attached and
        // then not admitted has to be detached here.
        try {
            admit(database, path);
        } catch (...) {
            detach();
            throw;
        }
    }
    ~ExternalDatabase() { detach(); }
    ExternalDatabase(const ExternalDatabase&) = delete;
    ExternalDatabase& operator=(const ExternalDatabase&) = delete;

private:
    void admit(Database& database, const QString& path)
    {
        // The check reads through the connection by schema name, which is why it comes after the
        // ATTACH and not before.
        if (!hasDatabaseHeader(connection_.handle(), schema_))
            throw EngineError(err::UnrecognizedFormat,
                              QStringLiteral("The file '%1' is not a database of a recognized format.").arg(path));
        const auto workspace = database.workspace();
        // Loads the rights kept in the attached file, not those of the main database. Without a
        // workspace the list of accounts is empty.
        const Access access = Access::load(connection_, workspace ? workspace->accounts() : QStringList(), schema_);
        if (!access.mayOpen())
            throw EngineError(err::NoPermission,
                              QStringLiteral("The account '%1' has no permission to open the database '%2'.")
                                  .arg(workspace ? workspace->UserName() : QString(), path));
        access.installAttached(connection_, schema_);
    }

    void detach()
    {
        if (!attached_)
            return;
        // Cleared before the work, so that a second call finds nothing to do.
        attached_ = false;
        connection_.forgetAttached(schema_);
        try {
            Connection::TrustedScope trusted(connection_);
            connection_.exec(QStringLiteral("DETACH DATABASE %1").arg(sql::quoteIdentifier(schema_)));
        } catch (const EngineError&) {
            // Still in use by a statement that has not been reset; SQLite detaches on close.
        }
    }

    Connection& connection_;
    QString schema_;
    bool attached_ = false;
};

// The statement that drops a table on the server: the views of saved queries that read it
// go with it (their rights too), as in the file such a saved query stops working; its
// text stays and works again when the table is back.
QString serverDropSql(const Database& database, const QString& table)
{
    // PostgreSQL compares quoted names case-sensitively, so the catalog's own spelling is used
    // where the table is known. Otherwise the name goes as written, and the server reports that
    // there is no such table.
    const postgres::ServerTable* found = database.serverCatalog().table(table);
    return QStringLiteral("DROP TABLE %1 CASCADE").arg(sql::quoteIdentifier(found ? found->name : table));
}

// Definitions change no rows, so both paths return 0.
qint64 runDefinition(Database& database, const sql::Statement& statement, const std::vector<QVariant>& values)
{
    if (statement.kind == Kind::CreateTable && tableExists(database, statement.targetTable))
        throw EngineError(err::TableExists, QStringLiteral("The table '%1' already exists.").arg(statement.targetTable));
    if (postgres::Connection* server = database.server()) {
        // The account's right first, as the file's statement is refused before it runs.
        database.access().checkDesign();
        if (statement.kind == Kind::DropTable)
            refuseWhileInUse(*server, statement.targetTable);
        const QString sql = statement.kind == Kind::DropTable ? serverDropSql(database, statement.targetTable) : statement.sql;
        changeServerDesign(database, [&] {
            // Prepared inside the callback, so that preparing, binding and running all belong to
            // the transaction that changeServerDesign opens.
            postgres::PreparedStatement definition(*server, sql);
            definition.bindAll(values);
            definition.run();
        });
        return 0;
    }
    Connection& connection = database.connection();
    PreparedStatement definition(connection, statement.sql);   // the account's rights first
    if (statement.kind == Kind::DropTable)
        refuseWhileInUse(connection, statement.targetTable);
    definition.bindAll(values);
    // Begun only after the checks and the binding, so a refused definition never starts a write.
    // If run() throws, commit() is not reached.
    WriteTransaction transaction(connection);
    definition.run();
    transaction.commit();
    return 0;
}

} // namespace

sql::Options translationOptions(const Database& database)
{
    return sql::Options{.dialect = database.backend().dialect()};
}

sql::Statement translateStatement(const QString& text, const Database& database)
{
    const DatabaseCatalog catalog(database);
    try {
        sql::Options options = translationOptions(database);
        sql::Statement statement = sql::translate(text, catalog, options);
        // The target is known only after a first translation. If it is the open file, the text is
        // translated again with its tables under the schema main, and targetDatabase is cleared,
        // so that the ExternalDatabase made in runAction gets an empty path and attaches nothing.
        if (!statement.targetDatabase.isEmpty() && isSameFile(runtime::MapPath(statement.targetDatabase), database.filePath())) {
            // Attaching the file a second time would make the statement wait for itself.
            options.externalSchema = QStringLiteral("main");
            statement = sql::translate(text, catalog, options);
            statement.targetDatabase.clear();
        }
        return statement;
    } catch (const sql::SyntaxError& error) {
        throw EngineError(error.number(), error.text());
    }
}

qint64 runAction(Database& database, const sql::Statement& statement, const std::vector<QVariant>& values)
{
    switch (statement.kind) {
    case Kind::Select:
    case Kind::Crosstab:
        throw EngineError(err::CannotExecuteSelect, QStringLiteral("A select query cannot be executed; open a record set on it."));
    case Kind::SelectInto: {
        if (database.server())
            return selectIntoFromServer(database, statement, values);
        // The schema name must be the one the statement was printed with. translationOptions
        // leaves externalSchema at its default, so the default is used here too. The object has to
        // live until selectIntoFile returns.
        ExternalDatabase external(database, statement.targetDatabase, sql::Options().externalSchema);
        return selectIntoFile(database.connection(), statement, values);
    }
    case Kind::Insert:
    case Kind::Update:
    case Kind::Delete: {
        if (database.server() && !statement.targetDatabase.isEmpty())
            throw EngineError(err::OperationNotSupported,
                              QStringLiteral("The database '%1' is on a server: INSERT INTO ... IN 'file' works on database files "
                                             "only; use SELECT ... INTO ... IN 'file'.").arg(shownDatabaseName(database.Name())));
        // Declared before action on purpose: locals are destroyed in reverse order, so the
        // prepared statement is gone before the file is detached. The file must also be attached
        // before prepare(), which has to resolve the schema name.
        std::optional<ExternalDatabase> external;
        if (!database.server())
            external.emplace(database, statement.targetDatabase, sql::Options().externalSchema);
        // Prepared first, so that a refused statement is refused before anything is locked.
        const std::unique_ptr<BackendStatement> action = database.backend().prepare(statement.sql);
        action->bindAll(values);
        return runWrite(database, statement, *action);
    }
    // Every kind not named above is run as a definition.
    default:
        return runDefinition(database, statement, values);
    }
}

// The caller must have bound the values already; nothing is bound here.
qint64 runWrite(Database& database, const sql::Statement& statement, BackendStatement& action)
{
    if (postgres::Connection* server = database.server()) {
        // Any kind other than Update and Delete counts as an insert.
        const Change change = statement.kind == Kind::Update ? Change::Update
                              : statement.kind == Kind::Delete ? Change::Delete
                                                               : Change::Insert;
        qint64 changed = 0;
        // The count is assigned, not added up, so if the work is run again the result is that of
        // the last run alone.
        server->transact([&] { asAccount(database, statement, change, [&] { changed = action.run(); }); });
        return changed;
    }
    WriteTransaction transaction(database.connection(), WriteTransaction::Extent::SingleStatement);
    const qint64 changed = action.run();
    transaction.commit();
    return changed;
}

// Only a refusal for lack of permission is reworded; other server errors pass through unchanged.
// For an UPDATE of A that also reads B, an account that may not read B gets an error about reading
// B. If it may read all the statement's tables, the error is about updating A.
void asAccount(const Database& database, const sql::Statement& statement, std::optional<Change> change,
               const std::function<void()>& work)
{
    try {
        work();
    } catch (const postgres::ServerError& error) {
        if (error.number() != err::NoPermission)
            throw;
        // The server reads what a statement reads before it writes.
        const Access& access = database.access();
        for (const QString& table : statement.tables)
            if (!access.mayRead(table))
                throw postgres::inFileWords(error, security::Rights::Read, table);
        if (change)
            throw postgres::inFileWords(error, *change == Change::Update   ? security::Rights::Update
                                               : *change == Change::Delete ? security::Rights::Delete
                                                                           : security::Rights::Insert,
                                        statement.targetTable);
        if (!statement.tables.isEmpty())
            throw postgres::inFileWords(error, security::Rights::Read, statement.tables.front());
        // Reached with no change given and no tables listed: there is nothing to name, so the
        // server's own error goes on.
        throw;
    }
}

// Only for a database on a server, since server() is dereferenced unchecked.
void changeServerDesign(Database& database, const std::function<void()>& change)
{
    postgres::Connection& server = *database.server();
    server.transact([&] { postgres::ServerSecurity(server).changeDesign(change); });
    // Skipped when the change throws, so the catalog and rights are read again only after a change
    // that went through.
    database.designChanged();
}

void refuseInTransaction(const BackendConnection& connection)
{
    if (connection.inTransaction())
        throw EngineError(err::OperationNotSupported,
                          QStringLiteral("A statement that writes into another database file cannot run inside a transaction."));
}

// The database must be owned by a shared_ptr, because the record set is given one through
// shared_from_this(). A crosstab is read into the source before the record set is made; any other
// kind but a plain select is refused.
std::shared_ptr<Recordset> openRecordset(Database& database, const QString& name, const sql::Statement& statement,
                                         const std::vector<QVariant>& values, RecordsetType type, int options)
{
    auto source = std::make_shared<RecordSource>();
    source->name = name;
    source->statement = statement;
    source->values = values;
    source->dialect = database.backend().dialect();
    if (statement.kind == Kind::Crosstab) {
        asAccount(database, statement, std::nullopt, [&] { readCrosstab(database.backend(), statement, *source); });
    } else if (statement.kind != Kind::Select) {
        throw EngineError(err::InvalidArgument, QStringLiteral("Only a select query gives a record set."));
    }
    std::shared_ptr<Recordset> recordset(new Recordset(database.shared_from_this(), source, type, options));
    recordset->open();
    return recordset;
}

void refuseWhileInUse(const BackendConnection& connection, const QString& table)
{
    if (connection.tableInUse(table))
        throw EngineError(err::TableInUse,
                          QStringLiteral("The table '%1' is in use by an open record set; close it first.").arg(table));
}

bool hasTable(Connection& connection, const QString& name)
{
    Connection::TrustedScope trusted(connection);
    // The cached statement is shared between calls, so it is reset before use, in case an earlier
    // call left it by an exception. The reset after step() ends the read; a SELECT left on a row
    // would keep its read transaction open.
    PreparedStatement& find = connection.cached(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    find.reset();
    find.bind(1, name);
    const bool found = find.step();
    find.reset();
    return found;
}

bool tableExists(const Database& database, const QString& name)
{
    if (database.server())
        return postgres::tableExists(database.serverCatalog(), name);
    return tableExists(database.connection(), name);
}

bool tableExists(Connection& connection, const QString& name)
{
    // Both prefixes are tested regardless of case and before any query, so TV_x is refused like
    // tv_x without a look at the schema.
    return !name.startsWith(QLatin1String("tv_"), Qt::CaseInsensitive)
        && !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) && hasTable(connection, name);
}

QStringList tableNames(Connection& connection)
{
    Connection::TrustedScope trusted(connection);
    QStringList names;
    // In LIKE a bare underscore matches any one character, so it is escaped: unescaped, tv_% would
    // also hide a user's table named tvshows.
    PreparedStatement list(connection, QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name NOT LIKE 'tv\\_%' ESCAPE '\\' ORDER BY name COLLATE NOCASE"));
    while (list.step())
        names << list.column(0).toString();
    return names;
}

TableDef readTableDef(Connection& connection, const QString& name)
{
    if (!tableExists(connection, name))
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no table named '%1'.").arg(name));
    Connection::TrustedScope trusted(connection);
    // Fetches the name as the schema spells it, which may differ in case from the name asked for.
    // The check above ensures that there is a row to step to.
    PreparedStatement sqlText(connection, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    sqlText.bind(1, name);
    sqlText.step();
    TableDef table(sqlText.column(0).toString());
    sqlText.reset();

    // NOTNULL is an SQLite keyword, so the column of that name has to be quoted.
    PreparedStatement columns(connection, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)"));
    columns.bind(1, table.Name());
    while (columns.step()) {
        // A declared type that is not recognized is read as text of size 255.
        const auto shape = shapeOfDeclaredType(columns.column(1).toString()).value_or(FieldShape{dbText, 255, false});
        Field field = table.CreateField(columns.column(0).toString(), shape.type, shape.size);
        const bool counter = connection.columnFacts(table.Name(), field.Name()).counter;
        int attributes = (shape.type == dbText || shape.type == dbMemo || shape.type == dbLongBinary) ? dbVariableField : dbFixedField;
        // Either sign is enough: the facts SQLite has on the column, or a declared type that
        // itself means a counter.
        if (counter || shape.autoIncrement)
            attributes |= dbAutoIncrField;
        field.setAttributes(attributes | dbUpdatableField);
        // A Yes/No column is never Null, but it takes its default rather than require a value.
        field.setRequired(columns.columnInt(2) != 0 && !counter && shape.type != dbBoolean);
        table.Append(field);
    }
    return table;
}

} // namespace engine
