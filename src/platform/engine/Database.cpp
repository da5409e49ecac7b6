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
#include "platform/engine/security/Rights.h"

#include <QFileInfo>

namespace engine {

namespace {

const QString QueryTable = QStringLiteral("tv_querydefs");

} // namespace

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

void Database::checkOpen() const
{
    if (!backend_)
        throw EngineError(err::ObjectInvalid, QStringLiteral("The database '%1' is closed.").arg(name_));
}

postgres::ServerCatalog& Database::serverCatalog() const
{
    checkOpen();
    if (!serverCatalog_)
        throw EngineError(err::OperationNotSupported, QStringLiteral("The database '%1' is a file.").arg(name_));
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
    checkOpen();
    if (!file_)
        throw EngineError(err::OperationNotSupported,
                          QStringLiteral("The database '%1' is on a server: this works on database files only.").arg(name_));
    return file_;
}


EngineError Database::readOnlyError() const
{
    if (!isFolderWritable(filePath()))
        return EngineError(err::ReadOnly, QStringLiteral("The database '%1' is open read-only: this account may not write "
                                                         "in its folder '%2'.")
                                              .arg(name_, QFileInfo(filePath()).absolutePath()));
    return EngineError(err::ReadOnly, QStringLiteral("The database '%1' is open read-only.").arg(name_));
}

void Database::Grant(const QString& account, const QString& object, unsigned rights)
{
    checkOpen();
    access_.checkDesign();
    Connection::TrustedScope trusted(connection());
    security::Rights::grant(connection().handle(), account, object, rights);
}

void Database::Revoke(const QString& account, const QString& object, unsigned rights)
{
    checkOpen();
    access_.checkDesign();
    Connection::TrustedScope trusted(connection());
    security::Rights::revoke(connection().handle(), account, object, rights);
}

void Database::Close()
{
    if (auto ws = workspace_.lock())
        ws->forget(this);
    server_ = nullptr;
    serverCatalog_.reset();
    file_.reset();
    backend_.reset();
}

bool Database::mayWrite(const QString& table, Change change) const
{
    if (readOnly())
        return false;
    return access_.allows(table, change);
}

// ---------------------------------------------------------------------------------------

void Database::Execute(const QString& statementOrQuery, int options)
{
    checkOpen();
    Q_UNUSED(options);   // every failure is raised; nothing is half done
    if (const auto saved = DatabaseCatalog(*this).savedQuery(statementOrQuery.trimmed())) {
        auto query = QueryDefs(statementOrQuery.trimmed());
        query->Execute(options);
        recordsAffected_ = query->RecordsAffected();
        return;
    }
    if (readOnly_)
        throw readOnlyError();
    const sql::Statement statement = translateStatement(statementOrQuery, *this);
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
    QString text = name;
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
    if (server_)
        return serverCatalog_->savedQueryNames();
    QStringList names;
    if (!hasTable(connection(), QueryTable))
        return names;
    Connection::TrustedScope trusted(connection());
    PreparedStatement list(connection(), QStringLiteral("SELECT name FROM tv_querydefs ORDER BY name"));
    while (list.step())
        names << list.column(0).toString();
    return names;
}

std::optional<QString> Database::savedQueryText(const QString& name) const
{
    checkOpen();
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
    const auto text = savedQueryText(name);
    if (!text)
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no saved query named '%1'.").arg(name));
    access_.checkQuery(name);
    std::shared_ptr<QueryDef> query(new QueryDef(shared_from_this(), name, *text));
    return query;
}

std::shared_ptr<QueryDef> Database::CreateQueryDef(const QString& name, const QString& sql)
{
    checkOpen();
    std::shared_ptr<QueryDef> query(new QueryDef(shared_from_this(), name, sql));
    if (!name.isEmpty()) {
        if (savedQueryText(name) || DatabaseCatalog(*this).tableColumns(name))
            throw EngineError(err::NameTaken, QStringLiteral("The name '%1' is taken by another table or query.").arg(name));
        saveQuery(name, sql, false);
    }
    return query;
}

void Database::saveQuery(const QString& name, const QString& sql, bool replace)
{
    checkOpen();
    access_.checkDesign();
    if (readOnly_)
        throw readOnlyError();
    Connection::TrustedScope trusted(connection());
    WriteTransaction transaction(connection());
    connection().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tv_querydefs "
                                     "(name TEXT PRIMARY KEY COLLATE NOCASE, sql TEXT NOT NULL)"));
    PreparedStatement save(connection(), replace
        ? QStringLiteral("UPDATE tv_querydefs SET sql = ?2 WHERE name = ?1")
        : QStringLiteral("INSERT INTO tv_querydefs (name, sql) VALUES (?1, ?2)"));
    save.bind(1, name);
    save.bind(2, sql);
    save.run();
    transaction.commit();
}

void Database::DeleteQueryDef(const QString& name)
{
    if (!savedQueryText(name))
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no saved query named '%1'.").arg(name));
    access_.checkDesign();
    Connection::TrustedScope trusted(connection());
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
    if (server_)
        return postgres::tableNames(*serverCatalog_);
    return tableNames(connection());
}

TableDef Database::TableDefs(const QString& name) const
{
    checkOpen();
    if (server_)
        return postgres::readTableDef(*serverCatalog_, name);
    return readTableDef(connection(), name);
}

void Database::AppendTableDef(const TableDef& table)
{
    checkOpen();
    if (tableExists(connection(), table.Name()))
        throw EngineError(err::TableExists, QStringLiteral("The table '%1' already exists.").arg(table.Name()));
    WriteTransaction transaction(connection());
    connection().exec(table.createStatement());
    transaction.commit();
}

void Database::DeleteTableDef(const QString& name)
{
    checkOpen();
    if (!tableExists(connection(), name))
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no table named '%1'.").arg(name));
    refuseWhileInUse(connection(), name);
    WriteTransaction transaction(connection());
    connection().exec(QStringLiteral("DROP TABLE %1").arg(sql::quoteIdentifier(name)));
    transaction.commit();
}

} // namespace engine
