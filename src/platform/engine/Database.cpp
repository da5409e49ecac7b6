/*
 * Carries out the work on one open database: running statements, opening record sets, and keeping
 * saved queries, table designs and rights. The back end is either a database file, reached through
 * file_, or a server, reached through server_ and serverCatalog_, and many methods branch on
 * server_. Text given to Execute or OpenRecordset is tried as a saved query's name before it is
 * translated as SQL. Reads of the design hold a CatalogScope, so that nested calls share one
 * refresh of the server's catalog. Close drops the back end, and checkOpen then throws.
 */
#include "platform/engine/Database.h"

#include "platform/engine/Catalog.h"
#include "platform/engine/Connection.h"
#include "platform/engine/DatabaseFile.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/RecordSource.h"
#include "platform/engine/ServerTableDefs.h"
#include "platform/engine/Statements.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/ServerCatalog.h"
#include "platform/engine/postgres/ServerName.h"
#include "platform/engine/postgres/ServerSchema.h"
#include "platform/engine/postgres/ServerSecurity.h"
#include "platform/engine/postgres/WriteTransaction.h"
#include "platform/engine/security/Rights.h"

#include <QFileInfo>

namespace engine {

namespace {

// The SQL below spells this name out, so the two must change together.
const QString QueryTable = QStringLiteral("tv_querydefs");

// Both fields go into the GRANT text as they stand, so the grantee has to be quoted beforehand.
// PUBLIC stays bare because it is a keyword; quoted, it would mean a role of that name.
struct ViewGrant {
    QString privilege;
    QString grantee;   // quoted, or PUBLIC
};

// The rights given on a saved query's view, to be given again on the view made anew.
std::vector<ViewGrant> grantsOn(postgres::Connection& server, const QString& view)
{
    // aclexplode gives one row per grantee and privilege. A grant to PUBLIC has no row in
    // pg_roles, so the left join yields a null name for it. The owner is left out, as whoever
    // makes the new view holds the owner's rights on it already.
    postgres::PreparedStatement held(server, QStringLiteral(
        "SELECT a.privilege_type, r.rolname::text FROM pg_class AS c CROSS JOIN LATERAL aclexplode(c.relacl) AS a "
        "LEFT JOIN pg_roles AS r ON r.oid = a.grantee WHERE c.oid = to_regclass($1) AND a.grantee <> c.relowner "
        "AND a.privilege_type IN ('SELECT', 'INSERT', 'UPDATE', 'DELETE')"));
    // to_regclass reads its text as an identifier and folds unquoted letters to lower case, so
    // Sales would be looked up as sales. A name it cannot find gives null, and so no grants.
    held.bind(1, sql::quoteIdentifier(view));
    std::vector<ViewGrant> grants;
    while (held.step())
        grants.push_back({held.column(0).toString(),
                          held.column(1).isNull() ? QStringLiteral("PUBLIC") : sql::quoteIdentifier(held.column(1).toString())});
    return grants;
}

// A saved query the server can show as a view is one, with the rights given on it. A view
// the server refuses (two columns of one name) leaves the query to be read through its text.
void makeQueryView(postgres::Connection& server, const QString& name, const QString& select, const std::vector<ViewGrant>& grants)
{
    // On the server a failed statement spoils the transaction it runs in. The view and its grants
    // therefore get a WriteTransaction of their own, committed only when each of them has
    // succeeded.
    postgres::WriteTransaction view(server);
    try {
        server.exec(postgres::savedQueryViewSql(name, select));
        for (const ViewGrant& grant : grants)
            server.exec(QStringLiteral("GRANT %1 ON %2 TO %3").arg(grant.privilege, sql::quoteIdentifier(name), grant.grantee));
    } catch (const postgres::ServerError& error) {
        // A lost connection or a retryable error says nothing about the query itself, so the
        // caller must see it. Any other server error, from a GRANT as well, ends here without a
        // commit.
        if (error.connectionLost() || error.retryable())
            throw;
        return;
    }
    view.commit();
}

// The name a view of a saved query has on the server; empty when it has none.
QString queryView(const postgres::ServerCatalog& catalog, const QString& name)
{
    // A plain table of that name does not count. The name returned is the catalog's own spelling,
    // which is what gets quoted in DROP VIEW.
    const postgres::ServerTable* found = catalog.table(name);
    return found && found->view ? found->name : QString();
}

} // namespace

// file_ and server_ are backend_ seen as its concrete type, null where the cast does not fit. Both
// initialisers read backend_, so it has to be declared before them in the class. file_ shares
// ownership, while server_ is a bare pointer that is valid only as long as backend_ holds the
// connection.
Database::Database(std::shared_ptr<Workspace> workspace, const QString& name,
                   std::shared_ptr<BackendConnection> connection, bool readOnly, Access access)
    : workspace_(workspace), name_(name), backend_(std::move(connection)),
      file_(std::dynamic_pointer_cast<Connection>(backend_)),
      server_(dynamic_cast<postgres::Connection*>(backend_.get())), readOnly_(readOnly), access_(std::move(access))
{
    if (server_)
        serverCatalog_ = std::make_shared<postgres::ServerCatalog>(*server_);
}

Database::~Database() = default;

QString Database::filePath() const { return file_ ? file_->filePath() : QString(); }

// A null backend_ is the mark of a closed database; name_ outlives Close so that it can be shown
// here.
void Database::checkOpen() const
{
    if (!backend_)
        throw EngineError(err::ObjectInvalid, QStringLiteral("The database '%1' is closed.").arg(shownDatabaseName(name_)));
}

postgres::ServerCatalog& Database::serverCatalog() const
{
    // Has to come first: Close also resets serverCatalog_, and a closed server database would
    // otherwise be reported as a file.
    checkOpen();
    if (!serverCatalog_)
        throw EngineError(err::OperationNotSupported, QStringLiteral("The database '%1' is a file.").arg(shownDatabaseName(name_)));
    return *serverCatalog_;
}

BackendConnection& Database::backend() const
{
    checkOpen();
    return *backend_;
}

std::shared_ptr<BackendConnection> Database::sharedBackend() const
{
    checkOpen();
    return backend_;
}

Connection& Database::connection() const
{
    return *sharedConnection();
}

std::shared_ptr<Connection> Database::sharedConnection() const
{
    // Close resets file_ too, so without this check a closed file would be reported as being on a
    // server.
    checkOpen();
    if (!file_)
        throw EngineError(err::OperationNotSupported,
                          QStringLiteral("The database '%1' is on a server: this works on database files only.").arg(shownDatabaseName(name_)));
    return file_;
}


// Only the outermost scope refreshes. QueryDefs opens one (count 0 to 1, with a refresh) and
// savedQueryText opens another inside it (1 to 2, without), so both read the same state of the
// catalog. The count goes up after the refresh: if that throws, the destructor does not run and
// the count is still right.
Database::CatalogScope::CatalogScope(const Database& database)
{
    if (!database.server_)
        return;
    if (database.catalogScopes_ == 0)
        database.serverCatalog_->refresh();
    ++database.catalogScopes_;
    counted_ = &database;
}

Database::CatalogScope::~CatalogScope()
{
    if (counted_)
        --counted_->catalogScopes_;
}

// To be called after a change of design on the server: the cached catalog no longer holds, and the
// account's rights are read again because the change may have altered them. On a file it does
// nothing.
void Database::designChanged()
{
    if (!server_)
        return;
    serverCatalog_->invalidate();
    access_ = Access::ofServer(*server_);
}

EngineError Database::readOnlyError() const
{
    // Names the folder when that is the cause, since the user can act on it. A server database has
    // no file_ and gets the plain message.
    if (file_ && !isFolderWritable(filePath()))
        return EngineError(err::ReadOnly, QStringLiteral("The database '%1' is open read-only: this account may not write "
                                                         "in its folder '%2'.")
                                              .arg(shownDatabaseName(name_), QFileInfo(filePath()).absolutePath()));
    return EngineError(err::ReadOnly, QStringLiteral("The database '%1' is open read-only.").arg(shownDatabaseName(name_)));
}

void Database::Grant(const QString& account, const QString& object, unsigned rights)
{
    checkOpen();
    if (server_) {
        postgres::ServerSecurity(*server_).grant(account, object, rights);
        return;
    }
    // The right to change the design is checked before the trusted scope opens, so a refused
    // account does not get that far. The server branch makes no such check here and leaves the
    // matter to ServerSecurity.
    access_.checkDesign();
    Connection::TrustedScope trusted(connection());
    security::Rights::grant(connection().handle(), account, object, rights);
}

void Database::Revoke(const QString& account, const QString& object, unsigned rights)
{
    checkOpen();
    if (server_) {
        postgres::ServerSecurity(*server_).revoke(account, object, rights);
        return;
    }
    access_.checkDesign();
    Connection::TrustedScope trusted(connection());
    security::Rights::revoke(connection().handle(), account, object, rights);
}

void Database::Close()
{
    // The workspace is held weakly and may be gone already. After that, what refers to the
    // connection goes before backend_ itself: the bare pointer, then the catalog built on it. The
    // connection lives on while someone still holds what sharedBackend or sharedConnection
    // returned.
    if (auto ws = workspace_.lock())
        ws->forget(this);
    server_ = nullptr;
    serverCatalog_.reset();
    file_.reset();
    backend_.reset();
}

bool Database::mayWrite(const QString& table, Change change) const
{
    // A database open read-only refuses every change, whatever rights the account has on the
    // table.
    if (readOnly())
        return false;
    return access_.allows(table, change);
}

// ---------------------------------------------------------------------------------------

void Database::Execute(const QString& statementOrQuery, int options)
{
    checkOpen();
    Q_UNUSED(options);   // every failure is raised; nothing is half done
    const DatabaseCatalog catalog(*this);
    // This comes before the read-only test below, so a saved query is passed to its own Execute
    // even when the database is read-only.
    if (catalog.savedQuery(statementOrQuery.trimmed())) {
        auto query = QueryDefs(statementOrQuery.trimmed());
        query->Execute(options);
        recordsAffected_ = query->RecordsAffected();
        return;
    }
    if (readOnly_)
        throw readOnlyError();
    const sql::Statement statement = translateStatement(statementOrQuery, *this);
    // No values can be given here, so a statement with 2 parameters fails with "Expected 2" before
    // anything runs.
    if (!statement.parameters.isEmpty())
        throw EngineError(err::TooFewParameters,
                          QStringLiteral("Too few parameters. Expected %1.").arg(statement.parameters.size()));
    recordsAffected_ = runAction(*this, statement, {});
}

std::shared_ptr<Recordset> Database::OpenRecordset(const QString& source, RecordsetType type, int options)
{
    checkOpen();
    const QString name = source.trimmed();
    const DatabaseCatalog catalog(*this);
    if (catalog.savedQuery(name))
        return QueryDefs(name)->OpenRecordset(type, options);
    // The text is tried as a saved query, then as a table, and is otherwise taken as SQL.
    QString text = name;
    // A closing bracket within the name is doubled so that it does not end the name early: a]b
    // becomes [a]]b].
    if (catalog.tableColumns(name))
        text = QStringLiteral("SELECT * FROM [%1]").arg(QString(name).replace(QLatin1Char(']'), QStringLiteral("]]")));
    const sql::Statement statement = translateStatement(text, *this);
    if (!statement.parameters.isEmpty())
        throw EngineError(err::TooFewParameters,
                          QStringLiteral("Too few parameters. Expected %1.").arg(statement.parameters.size()));
    return openRecordset(*this, name, statement, {}, type, options);
}

// ---------------------------------------------------------------------------------------

QStringList Database::QueryDefNames() const
{
    checkOpen();
    const CatalogScope scope(*this);
    if (server_)
        return serverCatalog_->savedQueryNames();
    QStringList names;
    // saveQuery makes this table when the first query is saved, so a file without it has no saved
    // queries and that is no error.
    if (!hasTable(connection(), QueryTable))
        return names;
    Connection::TrustedScope trusted(connection());
    PreparedStatement list(connection(), QStringLiteral("SELECT name FROM tv_querydefs ORDER BY name"));
    while (list.step())
        names << list.column(0).toString();
    return names;
}

// Nothing is returned when there is no such query, which the methods below use as their test for
// existence. No right is checked here; QueryDefs does that before it hands the query out.
std::optional<QString> Database::savedQueryText(const QString& name) const
{
    checkOpen();
    const CatalogScope scope(*this);
    if (server_)
        return serverCatalog_->savedQuery(name);
    if (!hasTable(connection(), QueryTable))
        return std::nullopt;
    Connection::TrustedScope trusted(connection());
    PreparedStatement find(connection(), QStringLiteral("SELECT sql FROM tv_querydefs WHERE name = ?1"));
    find.bind(1, name);
    if (!find.step())
        return std::nullopt;
    return find.column(0).toString();
}

std::shared_ptr<QueryDef> Database::QueryDefs(const QString& name)
{
    const CatalogScope scope(*this);
    const auto text = savedQueryText(name);
    if (!text)
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no saved query named '%1'.").arg(name));
    // Checked after the lookup, so an unknown name is reported as not found and not as a matter of
    // rights.
    access_.checkQuery(name);
    std::shared_ptr<QueryDef> query(new QueryDef(shared_from_this(), name, *text));
    return query;
}

std::shared_ptr<QueryDef> Database::CreateQueryDef(const QString& name, const QString& sql)
{
    checkOpen();
    const CatalogScope scope(*this);
    std::shared_ptr<QueryDef> query(new QueryDef(shared_from_this(), name, sql));
    // A query without a name is handed back unsaved, with no check for a clash. Tables and saved
    // queries share one set of names, because OpenRecordset takes either, so a name has to be free
    // in both.
    if (!name.isEmpty()) {
        if (savedQueryText(name) || DatabaseCatalog(*this).tableColumns(name))
            throw EngineError(err::NameTaken, QStringLiteral("The name '%1' is taken by another table or query.").arg(name));
        saveQuery(name, sql, query->statement(), false);
    }
    return query;
}

// statement may be null. It matters only on a server, where it decides whether the query gets a
// view; a file stores the text alone.
void Database::saveQuery(const QString& name, const QString& sql, const sql::Statement* statement, bool replace)
{
    checkOpen();
    if (server_) {
        if (readOnly_)
            throw readOnlyError();
        saveServerQuery(name, sql, statement, replace);
        return;
    }
    access_.checkDesign();
    if (readOnly_)
        throw readOnlyError();
    Connection::TrustedScope trusted(connection());
    // Making the table and writing the query are committed together.
    WriteTransaction transaction(connection());
    connection().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tv_querydefs "
                                     "(name TEXT PRIMARY KEY COLLATE NOCASE, sql TEXT NOT NULL)"));
    // Both texts use ?1 for the name and ?2 for the SQL, so the binding below serves either. The
    // key ignores case: inserting sales beside Sales fails, while an update of SALES finds that
    // same row.
    PreparedStatement save(connection(), replace
        ? QStringLiteral("UPDATE tv_querydefs SET sql = ?2 WHERE name = ?1")
        : QStringLiteral("INSERT INTO tv_querydefs (name, sql) VALUES (?1, ?2)"));
    save.bind(1, name);
    save.bind(2, sql);
    save.run();
    transaction.commit();
}

// The text goes into tv_querydefs and, for a plain SELECT without parameters, becomes a view
// of the same name, which carries the saved query's rights: the design changes as the owner.
void Database::saveServerQuery(const QString& name, const QString& sql, const sql::Statement* statement, bool replace)
{
    postgres::Connection& server = *server_;
    // Looked up before the design changes, while the catalog still shows the view that the old
    // text had.
    const QString previousView = replace ? queryView(*serverCatalog_, name) : QString();
    const bool viewed = statement && statement->kind == sql::Statement::Kind::Select && statement->parameters.isEmpty();
    changeServerDesign(*this, [&] {
        postgres::PreparedStatement save(server, replace ? QStringLiteral("UPDATE tv_querydefs SET sql = $2 WHERE name = $1")
                                                         : QStringLiteral("INSERT INTO tv_querydefs (name, sql) VALUES ($1, $2)"));
        save.bindAll({name, sql});
        save.run();
        std::vector<ViewGrant> grants;
        // The rights vanish with the view, so they are read before it is dropped. The drop happens
        // even when the new text cannot be a view, as the old one would go on showing the old
        // query.
        if (!previousView.isEmpty()) {
            grants = grantsOn(server, previousView);
            server.exec(QStringLiteral("DROP VIEW %1").arg(sql::quoteIdentifier(previousView)));
        }
        if (viewed)
            makeQueryView(server, name, statement->sql, grants);
    });
}

void Database::DeleteQueryDef(const QString& name)
{
    const CatalogScope scope(*this);
    // Deleting a name that is not there would succeed with no rows touched, so the absence has to
    // be reported here.
    if (!savedQueryText(name))
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no saved query named '%1'.").arg(name));
    if (server_) {
        // The name is taken before the change, as the saved query may have no view at all and DROP
        // VIEW would then fail.
        const QString view = queryView(*serverCatalog_, name);
        changeServerDesign(*this, [&] {
            postgres::PreparedStatement remove(*server_, QStringLiteral("DELETE FROM tv_querydefs WHERE name = $1"));
            remove.bind(1, name);
            remove.run();
            if (!view.isEmpty())
                server_->exec(QStringLiteral("DROP VIEW %1").arg(sql::quoteIdentifier(view)));
        });
        return;
    }
    access_.checkDesign();
    Connection::TrustedScope trusted(connection());
    // Only the row goes on a file, where a saved query has no view beside it.
    WriteTransaction transaction(connection());
    PreparedStatement remove(connection(), QStringLiteral("DELETE FROM tv_querydefs WHERE name = ?1"));
    remove.bind(1, name);
    remove.run();
    transaction.commit();
}

// ---------------------------------------------------------------------------------------

QStringList Database::TableDefNames() const
{
    checkOpen();
    const CatalogScope scope(*this);
    if (server_)
        return postgres::tableNames(*serverCatalog_);
    return tableNames(connection());
}

TableDef Database::TableDefs(const QString& name) const
{
    checkOpen();
    const CatalogScope scope(*this);
    if (server_)
        return postgres::readTableDef(*serverCatalog_, name);
    return readTableDef(connection(), name);
}

void Database::AppendTableDef(const TableDef& table)
{
    checkOpen();
    const CatalogScope scope(*this);
    // The definition is written in the back end's own dialect and then takes the same path as a
    // statement given to Execute, without touching recordsAffected_.
    runAction(*this, table.createStatement(backend().dialect()), {});
}

void Database::DeleteTableDef(const QString& name)
{
    checkOpen();
    const CatalogScope scope(*this);
    if (!tableExists(*this, name))
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no table named '%1'.").arg(name));
    // Built by hand instead of translated, so the kind and the target table are filled in beside
    // the SQL. The name is quoted only in the SQL text; targetTable holds it plain.
    sql::Statement drop;
    drop.kind = sql::Statement::Kind::DropTable;
    drop.targetTable = name;
    drop.sql = QStringLiteral("DROP TABLE %1").arg(sql::quoteIdentifier(name));
    runAction(*this, drop, {});
}

} // namespace engine
