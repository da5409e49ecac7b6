#pragma once

// A workspace is one signed-in account's session: the databases it opens and the
// transaction that spans all of them.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace engine {

class BackendConnection;
class DBEngine;
class Database;
namespace postgres { class Connection; }

class Workspace : public std::enable_shared_from_this<Workspace> {
public:
    ~Workspace();
    QString Name() const { return name_; }
    QString UserName() const { return user_; }
    // The account and its groups, as rights are looked up for them.
    const QStringList& accounts() const { return accounts_; }

    // Opens a database file (path as in the options: Windows-style paths are mapped), or a
    // database on a server when the name is a server's (postgres/ServerName.h).
    // 3024 missing file, 3044 missing folder, 3343 not a database, 3033 no permission,
    // 3045 locked exclusively by another program, 3151 a connect string that cannot be used;
    // a database on a server is never opened exclusively (3251).
    std::shared_ptr<Database> OpenDatabase(const QString& path, bool exclusive = false,
                                           bool readOnly = false, const QString& connect = {});
    // Creates a new, empty database file (3204 when the file exists; 3251 for a server's name).
    std::shared_ptr<Database> CreateDatabase(const QString& path, const QString& locale = {},
                                             int options = 0);

    // Transactions over every database of this workspace; they nest.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int transactionLevel() const { return level_; }

    void Close();

private:
    friend class DBEngine;
    friend class Database;
    Workspace(DBEngine& engine, const QString& name, const QString& user, QStringList accounts,
              QString password = {}, std::shared_ptr<postgres::Connection> signedIn = {});
public:
    std::vector<std::shared_ptr<Database>> openDatabases();

private:
    void forget(const Database* database);
    std::vector<BackendConnection*> openConnections();
    std::shared_ptr<Database> openServer(const QString& name, bool exclusive, bool readOnly);
    std::shared_ptr<postgres::Connection> connectServer(const QString& name);

    DBEngine& engine_;
    QString name_;
    QString user_;
    QStringList accounts_;
    QString password_;   // in memory only: a server is signed in to with it
    // The connection the account was signed in with on the server that is the workgroup,
    // kept for the first open of that server's database.
    std::shared_ptr<postgres::Connection> signedIn_;
    std::vector<std::weak_ptr<Database>> databases_;
    int level_ = 0;
};

} // namespace engine
