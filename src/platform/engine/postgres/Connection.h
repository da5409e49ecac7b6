#pragma once

// A connection to a database on a PostgreSQL server and the statements on it, with the
// names and meanings of the file's engine::Connection and PreparedStatement. Errors of the
// server become EngineErrors with the engine's numbers (ServerError.h).
//
// A connection that broke (the server restarted, an administrator ended the session)
// reports it once with 3151; the next operation connects again and prepares its
// statements anew.

#include "platform/engine/postgres/PreparedStatement.h"
#include "platform/engine/postgres/ServerError.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace engine::postgres {

struct ConnectionOptions {
    // How long opening may wait for the server, unless the name says otherwise.
    int connectTimeoutSeconds = 10;
    // How long a statement waits for a lock another user holds before 3218.
    int busyTimeoutMs = 5000;
    // How many times work is done in all when other users' changes keep getting in its way.
    int attempts = 5;
    QString applicationName = QStringLiteral("Tarvelo");
};

// A notification another session sent on a channel this connection listens on.
struct Notification {
    QString channel;
    QString payload;
    int senderProcessId = 0;
};

class Connection final : public BackendConnection {
public:
    // Opens the server a name accepted by isServerName gives. `user` and `password`, when
    // not empty, take the place of any the name has. A wrong account or password is 3029;
    // a server that cannot be reached 3151 naming its host and port.
    Connection(const QString& name, const QString& user, const QString& password, const ConnectionOptions& options = {});
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    PGconn* handle() const { return conn_; }
    // "host:port", for messages.
    QString serverName() const;
    // The server process serving this connection.
    int serverProcessId() const;
    const ConnectionOptions& options() const { return options_; }

    bool inTransaction() const override;
    // Runs statements without values (several separated by ';'); an action statement alone
    // outside a transaction is done again when other users' changes got in its way.
    void exec(const QString& sql) override;
    // Runs a statement kept prepared (transaction control, run again and again).
    void run(const QString& sql) override;
    // The rows the last action statement changed.
    qint64 changes() const override { return changes_; }

    // A statement prepared once on the server and kept for the life of the connection.
    PreparedStatement& cached(const QString& sql) override;
    std::unique_ptr<BackendStatement> prepare(const QString& sql) override;
    sql::Dialect dialect() const override { return sql::Dialect::Postgres; }
    std::unique_ptr<BackendWrite> beginWrite() override;
    void clearCache();

    // Does `work` in a write transaction and commits it. Outside a transaction, work the
    // server rolled back for a serialization failure or a deadlock is done again, up to
    // options().attempts times in all, then 3218; inside one it is a savepoint, done once.
    void transact(const std::function<void()>& work);

    // Bumped whenever a transaction is rolled back, so record sets drop rows they cached.
    quint64 generation() const override { return generation_; }
    void bumpGeneration() override { ++generation_; }
    int nextSavepoint() { return ++savepoints_; }

    // Change notifications: the socket to watch (a QSocketNotifier for reading; it changes
    // when the connection is made again, see session()), and the notifications that came,
    // also those another command read on the way.
    void listen(const QString& channel);
    int socketDescriptor() const;
    std::vector<Notification> takeNotifications();

    // Counts the server sessions this connection has had: server-side statements and
    // socket descriptors of an earlier one are gone.
    quint64 session() const { return session_; }

    // For statements: makes the connection ready for a new command (connecting again when
    // it broke, reading the rest of a result another statement is still streaming), and
    // raises the error of a failed result.
    void prepareForCommand(PreparedStatement* next);
    void streamEnded(PreparedStatement* statement);
    [[noreturn]] void fail(const PGresult* result);
    void setChanges(qint64 changes) { changes_ = changes; }
    QByteArray nextStatementName();

private:
    void connect(const QString& name, const QString& user, const QString& password);
    void reconnect();
    void setUpSession();
    void followLocalTimeZone();
    // Runs `sql` as one simple query; the result of the last statement in it.
    void execOnce(const QString& sql);

    PGconn* conn_ = nullptr;
    ConnectionOptions options_;
    QString server_;
    QHash<QString, std::shared_ptr<PreparedStatement>> cache_;
    QSet<QString> channels_;
    PreparedStatement* streaming_ = nullptr;
    qint64 changes_ = 0;
    quint64 generation_ = 0;
    quint64 session_ = 0;
    quint64 statementNames_ = 0;
    int savepoints_ = 0;
    bool broken_ = false;
    bool inTransactionAtCommand_ = false;
};

} // namespace engine::postgres
