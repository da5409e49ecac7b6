#pragma once

// An open database, a file or a database on a server: statements of the dialect, saved
// queries, record sets and table definitions. Every write runs in a transaction; inside a
// workspace transaction it runs in a savepoint of it.

#include "platform/engine/Access.h"
#include "platform/engine/ChangeWatch.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/TableDef.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace engine {

class BackendConnection;
class Connection;
class Workspace;
namespace postgres { class Connection; class ServerCatalog; }
namespace sql { struct Statement; }

class Database : public std::enable_shared_from_this<Database> {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString Name() const { return name_; }          // the path or server name as given
    QString filePath() const;                       // the file on this machine; empty on a server
    // Opened read-only, or for an account that may change nothing here.
    bool readOnly() const { return readOnly_ || !access_.mayWriteAnything(); }
    // Whether the account may make this change to rows of the table (and the file is
    // open for writing).
    bool mayWrite(const QString& table, Change change) const;
    // The text of a saved query, matched without regard to case.
    std::optional<QString> savedQueryText(const QString& name) const;

    // Runs an action statement of the dialect, or the saved action query of that name.
    void Execute(const QString& statementOrQuery, int options = 0);
    qint64 RecordsAffected() const { return recordsAffected_; }

    // A table name, a saved query name or a SELECT statement.
    std::shared_ptr<Recordset> OpenRecordset(const QString& source,
                                             RecordsetType type = dbOpenDynaset, int options = 0);

    // Saved queries
    std::shared_ptr<QueryDef> QueryDefs(const QString& name);
    QStringList QueryDefNames() const;
    // Saves a new query (3012 when the name is taken); an empty name makes a temporary one.
    std::shared_ptr<QueryDef> CreateQueryDef(const QString& name = {}, const QString& sql = {});
    void DeleteQueryDef(const QString& name);

    // Table definitions
    QStringList TableDefNames() const;
    TableDef TableDefs(const QString& name) const;       // 3265 when there is no such table
    TableDef CreateTableDef(const QString& name) const { return TableDef(name); }
    void AppendTableDef(const TableDef& table);          // 3010 when the table exists
    void DeleteTableDef(const QString& name);            // 3265 missing, 3211 in use

    // Rights of accounts on this database ("" for the database itself, "*" for every table
    // and saved query, or one object); bits of security::Rights. Needs Administer once
    // the database has rights.
    void Grant(const QString& account, const QString& object, unsigned rights);
    void Revoke(const QString& account, const QString& object, unsigned rights);

    void Close();
    bool IsOpen() const { return backend_ != nullptr; }

    // What other users change in this database, as far as its backend tells (ChangeWatch.h).
    ChangeWatch watchChanges() const { return ChangeWatch(*this); }

    // The connection of this database, whichever backend holds it (for the engine's own
    // objects).
    BackendConnection& backend() const;
    std::shared_ptr<BackendConnection> sharedBackend() const;
    // The connection to the file; 3251 for a database on a server.
    Connection& connection() const;
    std::shared_ptr<Connection> sharedConnection() const;
    // The connection to the server; nullptr for a file.
    postgres::Connection* server() const { return server_; }
    // What the server's database holds, as the translator asks for it (server only).
    postgres::ServerCatalog& serverCatalog() const;
    const Access& access() const { return access_; }
    std::shared_ptr<Workspace> workspace() const { return workspace_.lock(); }
    // After a change of the design of a database on the server: its catalog is read again,
    // and the rights of the signed-in account, which a new table or saved query has.
    void designChanged();

private:
    friend class Workspace;
    friend class QueryDef;
    friend class Recordset;
    Database(std::shared_ptr<Workspace> workspace, const QString& name,
             std::shared_ptr<BackendConnection> connection, bool readOnly, Access access);
    void checkOpen() const;
    // 3027 for a change to a database open read-only, naming a folder that is the reason.
    EngineError readOnlyError() const;
    // Saves a query's text; `statement` is its translation (none for an empty text).
    void saveQuery(const QString& name, const QString& sql, const sql::Statement* statement, bool replace);
    void saveServerQuery(const QString& name, const QString& sql, const sql::Statement* statement, bool replace);

    std::weak_ptr<Workspace> workspace_;
    QString name_;
    // Shared by the workspace's opens of one file; one of the two below.
    std::shared_ptr<BackendConnection> backend_;
    std::shared_ptr<Connection> file_;
    postgres::Connection* server_ = nullptr;
    std::shared_ptr<postgres::ServerCatalog> serverCatalog_;
    bool readOnly_ = false;
    Access access_;
    qint64 recordsAffected_ = 0;
};

} // namespace engine
