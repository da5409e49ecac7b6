#include "platform/engine/Workspace.h"

#include "platform/engine/Access.h"
#include "platform/engine/Connection.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/DatabaseFile.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/postgres/ChangeNotices.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/ServerName.h"
#include "platform/engine/postgres/ServerCatalog.h"
#include "platform/engine/postgres/ServerSecurity.h"
#include "platform/runtime/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <libpq-fe.h>

#include <algorithm>
#include <utility>

namespace engine {

namespace {

QString savepointName(int level) { return QStringLiteral("tv_trans_%1").arg(level); }

// Whether the server gave up the connection's transaction after a statement in it failed.
bool givenUp(BackendConnection* connection)
{
    const auto* server = dynamic_cast<postgres::Connection*>(connection);
    return server && PQtransactionStatus(server->handle()) == PQTRANS_INERROR;
}

// Brings a database to the workspace's transaction level. A file's transaction takes the
// write lock at once, so that a waiting writer honours the busy timeout.
void enterLevels(BackendConnection& connection, int from, int to)
{
    if (auto* file = dynamic_cast<Connection*>(&connection))
        file->finishPendingReads();
    const QString begin = connection.dialect() == sql::Dialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    for (int level = from + 1; level <= to; ++level)
        connection.exec(level == 1 ? begin : QStringLiteral("SAVEPOINT ") + savepointName(level));
}

} // namespace

Workspace::Workspace(DBEngine& engine, const QString& name, const QString& user, QStringList accounts,
                     QString password, std::shared_ptr<postgres::Connection> signedIn)
    : engine_(engine), name_(name), user_(user), accounts_(std::move(accounts)), password_(std::move(password)),
      signedIn_(std::move(signedIn))
{
}

Workspace::~Workspace() = default;

std::vector<std::shared_ptr<Database>> Workspace::openDatabases()
{
    std::vector<std::shared_ptr<Database>> open;
    for (const auto& weak : databases_)
        if (auto database = weak.lock(); database && database->IsOpen())
            open.push_back(database);
    return open;
}

void Workspace::forget(const Database* database)
{
    std::erase_if(databases_, [database](const std::weak_ptr<Database>& weak) {
        const auto locked = weak.lock();
        return !locked || locked.get() == database;
    });
}

std::shared_ptr<Database> Workspace::OpenDatabase(const QString& path, bool exclusive, bool readOnly, const QString& connect)
{
    if (connect.trimmed().startsWith(QLatin1String("ODBC"), Qt::CaseInsensitive))
        throw EngineError(err::ConnectionFailed, QStringLiteral("The connection '%1' cannot be made: this engine opens database files only.").arg(connect));
    if (isServerName(path))
        return openServer(path, exclusive, readOnly);
    const QString filePath = runtime::MapPath(path);
    checkDatabasePath(path, filePath);
    // A second open of the same file in this workspace shares the first one's connection,
    // so that both take part in the workspace's transaction.
    for (const auto& open : openDatabases()) {
        if (open->filePath() == filePath && !exclusive) {
            std::shared_ptr<Database> database(new Database(shared_from_this(), path, open->backend_,
                                                            readOnly || open->readOnly_, open->access()));
            databases_.push_back(database);
            return database;
        }
    }
    std::shared_ptr<Connection> connection = openConnection(engine_, filePath, readOnly, false, path);

    Access access = Access::load(*connection, accounts_);
    if (!access.mayOpen())
        throw EngineError(err::NoPermission,
                          QStringLiteral("The account '%1' has no permission to open the database '%2'.").arg(user_, path));
    // An account that may write gets a read-only database where it may not make the
    // journal files beside it.
    const bool folderWritable = isFolderWritable(filePath);
    if (!readOnly && access.mayWriteAnything() && !folderWritable)
        engine_.notice(QStringLiteral("The database folder '%1' is read-only for this account: '%2' is open for reading only.")
                           .arg(QFileInfo(filePath).absolutePath(), path));
    const bool onlyReads = readOnly || !access.mayWriteAnything() || !folderWritable;
    if (onlyReads && !readOnly)
        connection->exec(QStringLiteral("PRAGMA query_only = 1"));
    setUpJournal(engine_, *connection, !onlyReads);
    access.install(*connection);

    if (exclusive) {
        connection->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        try {
            connection->exec(QStringLiteral("BEGIN EXCLUSIVE"));
            connection->exec(QStringLiteral("COMMIT"));
        } catch (const EngineError&) {
            throw EngineError(err::FileInUse, QStringLiteral("The database '%1' is in use by another program.").arg(path));
        }
    }
    enterLevels(*connection, 0, level_);

    std::shared_ptr<Database> database(new Database(shared_from_this(), path, std::move(connection),
                                                    readOnly || !folderWritable, access));
    databases_.push_back(database);
    return database;
}

std::shared_ptr<Database> Workspace::openServer(const QString& name, bool exclusive, bool readOnly)
{
    if (exclusive)
        throw EngineError(err::OperationNotSupported,
                          QStringLiteral("The database '%1' is on a server: it cannot be opened exclusively.").arg(shownDatabaseName(name)));
    // A second open of the same database shares the first one's connection and catalog, as
    // for a file.
    for (const auto& open : openDatabases()) {
        if (open->server() && open->Name() == name) {
            std::shared_ptr<Database> database(new Database(shared_from_this(), name, open->backend_,
                                                            readOnly || open->readOnly_, open->access()));
            database->serverCatalog_ = open->serverCatalog_;
            databases_.push_back(database);
            return database;
        }
    }
    std::shared_ptr<postgres::Connection> connection = connectServer(name);
    Access access = Access::ofServer(*connection);
    if (!access.mayOpen())
        throw EngineError(err::NoPermission,
                          QStringLiteral("The account '%1' has no permission to open the database '%2'.").arg(user_, name));
    connection->listen(postgres::ChangesChannel);
    enterLevels(*connection, 0, level_);
    std::shared_ptr<Database> database(new Database(shared_from_this(), name, std::move(connection), readOnly, access));
    databases_.push_back(database);
    return database;
}

std::shared_ptr<postgres::Connection> Workspace::connectServer(const QString& name)
{
    // The server that is the workgroup proved the password with this connection already.
    if (signedIn_ && name == engine_.SystemDB())
        return std::exchange(signedIn_, nullptr);
    postgres::ConnectionOptions options;
    options.busyTimeoutMs = engine_.busyTimeout();
    // Without a workgroup the server is signed in to as its name says (its user, the
    // password file libpq reads); with one, as the account signed in to the workgroup.
    if (engine_.SystemDB().isEmpty())
        return std::make_shared<postgres::Connection>(name, QString(), QString(), options);
    return postgres::signIn(name, user_, password_, options);
}

std::shared_ptr<Database> Workspace::CreateDatabase(const QString& path, const QString& locale, int options)
{
    Q_UNUSED(locale);   // every file sorts text case-insensitively in the general order
    Q_UNUSED(options);
    if (isServerName(path))
        throw EngineError(err::OperationNotSupported,
                          QStringLiteral("'%1' names a database server: a database there is made with tarvelo-admin.").arg(shownDatabaseName(path)));
    const QString filePath = runtime::MapPath(path);
    const QFileInfo file(filePath);
    if (!file.absoluteDir().exists())
        throw EngineError(err::InvalidPath, QStringLiteral("'%1' is not a valid path: its folder does not exist.").arg(path));
    if (file.exists())
        throw EngineError(err::DatabaseExists, QStringLiteral("The database '%1' already exists.").arg(path));
    {
        // A new file gets its header at once, so that it is recognized as a database.
        auto connection = openConnection(engine_, filePath, false, true, path);
        connection->exec(QStringLiteral("PRAGMA user_version = 1"));
    }
    return OpenDatabase(path);
}

std::vector<BackendConnection*> Workspace::openConnections()
{
    std::vector<BackendConnection*> connections;
    for (const auto& database : openDatabases()) {
        BackendConnection* connection = &database->backend();
        if (std::find(connections.begin(), connections.end(), connection) == connections.end())
            connections.push_back(connection);
    }
    return connections;
}

void Workspace::BeginTrans()
{
    for (BackendConnection* connection : openConnections())
        enterLevels(*connection, level_, level_ + 1);
    ++level_;
}

void Workspace::CommitTrans()
{
    if (level_ == 0)
        throw EngineError(err::NoTransaction, QStringLiteral("There is no transaction to commit."));
    // The server answers COMMIT of a transaction it gave up with a rollback, not an error.
    const std::vector<BackendConnection*> connections = openConnections();
    if (level_ == 1 && std::any_of(connections.begin(), connections.end(), givenUp)) {
        Rollback();
        throw EngineError(err::Unexpected,
                          QStringLiteral("The transaction cannot be committed: a statement in it failed, so nothing of it was kept."));
    }
    for (BackendConnection* connection : connections)
        connection->exec(level_ == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepointName(level_));
    --level_;
}

void Workspace::Rollback()
{
    if (level_ == 0)
        throw EngineError(err::NoTransaction, QStringLiteral("There is no transaction to roll back."));
    for (BackendConnection* open : openConnections()) {
        BackendConnection& connection = *open;
        if (level_ == 1) {
            if (connection.inTransaction())
                connection.exec(QStringLiteral("ROLLBACK"));
        } else {
            connection.exec(QStringLiteral("ROLLBACK TO ") + savepointName(level_));
            connection.exec(QStringLiteral("RELEASE ") + savepointName(level_));
        }
        connection.bumpGeneration();
    }
    // What the server's catalog read inside the transaction may be undone.
    for (const auto& database : openDatabases())
        if (database->server())
            database->serverCatalog().invalidate();
    --level_;
}

void Workspace::Close()
{
    while (level_ > 0)
        Rollback();
    for (const auto& database : openDatabases())
        database->Close();
    databases_.clear();
    signedIn_.reset();
}

} // namespace engine
