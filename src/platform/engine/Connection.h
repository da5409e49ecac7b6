#pragma once

// A connection to one SQLite file and the prepared statements on it. Errors of SQLite
// become EngineErrors with the engine's numbers.

#include "platform/engine/Backend.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/WriteMark.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

namespace security {
class Authorizer;
class RightsMap;
class TrustedScope;
} // namespace security

class Connection;

// The EngineError for an SQLite result code on this connection.
EngineError sqliteError(sqlite3* db, int resultCode, const QString& context = {});

class PreparedStatement final : public BackendStatement {
public:
    PreparedStatement(Connection& connection, const QString& sql);
    ~PreparedStatement() override;
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Binds values in their stored form; index is 1-based.
    void bind(int index, const QVariant& value) override;
    // A value as bind() hands it to SQLite, in the form column() reads it back: null,
    // qint64, double, QString or QByteArray.
    static QVariant boundForm(const QVariant& value);
    void bindAll(const std::vector<QVariant>& values) override;
    // True while there is a row; false at the end. Throws on errors.
    bool step() override;
    void reset() override;
    // Steps to the end of an action statement; returns the rows it changed.
    qint64 run() override;

    int columnCount() const override;
    QVariant column(int index) const override;   // storage form: null, qint64, double, QString, QByteArray
    qint64 columnInt(int index) const override;
    QString columnName(int index) const override;
    QString columnDeclaredType(int index) const;
    QString columnTable(int index) const;
    QString columnOrigin(int index) const;
    QString columnSchema(int index) const;
    int parameterCount() const override;
    QString sql() const override;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    Connection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Connection final : public BackendConnection {
public:
    // Opens an existing file (create = false) or makes one; flags as sqlite3_open_v2. A file
    // this account may not read is refused with 3051 naming `shownPath`.
    Connection(const QString& filePath, bool readOnly, bool create, const QString& shownPath = {});
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    QString filePath() const { return filePath_; }
    bool inTransaction() const override;
    // Whether this connection holds the write lock of its file: no other program writes then.
    bool holdsWriteLock() const;
    void exec(const QString& sql) override;
    // Runs a statement kept prepared (transaction control, run again and again).
    void run(const QString& sql) override;
    qint64 changes() const override;
    qint64 lastInsertRowId() const;

    // What the schema says of a table's column: whether it is the row key counter and
    // whether it must have a value. False for both when there is no such column.
    struct ColumnFacts {
        bool counter = false;
        bool required = false;
    };
    ColumnFacts columnFacts(const QString& table, const QString& column, const QString& schema = QStringLiteral("main")) const;
    // The declared type and collation of a table's column; nullopt when there is no such column.
    struct ColumnShape {
        QString declaredType;
        QString collation;
    };
    std::optional<ColumnShape> columnShape(const QString& table, const QString& column) const;

    // A statement prepared once and kept for the life of the connection (statements the
    // engine builds for itself: key and row reads, updates by key).
    PreparedStatement& cached(const QString& sql) override;
    std::unique_ptr<BackendStatement> prepare(const QString& sql) override;
    sql::Dialect dialect() const override { return sql::Dialect::Sqlite; }
    std::unique_ptr<BackendWrite> beginWrite() override;
    void clearCache();

    // Raised by writes: the engine's own transactions end up here too.
    [[noreturn]] void fail(int resultCode, const QString& context = {}) const;

    // Bumped whenever a transaction is rolled back, so record sets drop rows they cached.
    quint64 generation() const override { return generation_; }
    void bumpGeneration() override { ++generation_; }

    // Where the connection's writing stands while it holds the file's write lock. While the
    // mark stays the same no program has written a row: no other one can, and this one has
    // not. Empty while the connection does not hold the write lock.
    std::optional<WriteMark> writeMark() const;

    int nextSavepoint() { return ++savepoints_; }

    // A statement still reading for a record set (the keys of a large dynaset are read as
    // they are needed). Such reads are finished before the connection writes, so that a
    // write never moves rows under a statement that is still reading them.
    class PendingRead {
    public:
        virtual ~PendingRead() = default;
        virtual void finish() = 0;
    };
    void addPendingRead(PendingRead* read) { pendingReads_.push_back(read); }
    void removePendingRead(PendingRead* read) { std::erase(pendingReads_, read); }
    void finishPendingReads();
    // Reads may stay open only with a write-ahead log: under a rollback journal an open read
    // would hold other programs' writers off.
    bool mayReadLazily() const { return writeAheadLog_; }
    void setWriteAheadLog(bool on) { writeAheadLog_ = on; }

    // Guards the connection with the account's rights (see security/Authorizer.h).
    void guard(const security::RightsMap& rights);
    // Judges statements on the file attached under `schema` by the account's rights there,
    // until forgetAttached.
    void guardAttached(const QString& schema, const security::RightsMap& rights);
    void forgetAttached(const QString& schema);

    // While a scope is alive the engine's own statements pass the account's rights check
    // (reading saved queries and rights, which the account may not touch directly).
    class TrustedScope {
    public:
        explicit TrustedScope(Connection& connection);
        ~TrustedScope();
        TrustedScope(const TrustedScope&) = delete;
        TrustedScope& operator=(const TrustedScope&) = delete;

    private:
        std::unique_ptr<security::TrustedScope> scope_;
    };

private:
    sqlite3* db_ = nullptr;
    QString filePath_;
    QHash<QString, std::shared_ptr<PreparedStatement>> cache_;
    quint64 generation_ = 0;
    quint64 transactionsEnded_ = 0;   // by commit or rollback
    int savepoints_ = 0;
    std::unique_ptr<security::Authorizer> authorizer_;
    std::vector<PendingRead*> pendingReads_;
    bool writeAheadLog_ = false;
};

// Holds a write transaction for its scope: BEGIN IMMEDIATE on a connection in autocommit
// mode (so a waiting writer honours the busy timeout), a savepoint inside a transaction.
// A single statement inside a transaction needs no savepoint: SQLite undoes a failed
// statement by itself. Rolled back unless commit() was called.
class WriteTransaction final : public BackendWrite {
public:
    enum class Extent { Statements, SingleStatement };
    explicit WriteTransaction(Connection& connection, Extent extent = Extent::Statements);
    ~WriteTransaction() override;
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit() override;

private:
    Connection& connection_;
    QString savepoint_;   // empty for a top-level transaction
    bool active_ = true;
    bool done_ = false;
};

} // namespace engine
