#pragma once

// What the engine does with a database, whichever backend holds it: a file (Connection.h)
// or a server (postgres/Connection.h). Values cross in the engine's storage form: null,
// qint64, double, QString, QByteArray. The statements' text is the backend's own dialect
// (dialect()): the translator prints each one from the same syntax tree.
//
// The backends' own classes are final, so the engine's code that knows which one it has
// calls them directly; only code that works on both goes through these interfaces.

#include "platform/engine/sql/Translator.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace engine {

class BackendStatement {
public:
    virtual ~BackendStatement() = default;
    BackendStatement(const BackendStatement&) = delete;
    BackendStatement& operator=(const BackendStatement&) = delete;

    // Binds values in their stored form; index is 1-based.
    virtual void bind(int index, const QVariant& value) = 0;
    virtual void bindAll(const std::vector<QVariant>& values) = 0;
    // True while there is a row; false at the end. Throws on errors.
    virtual bool step() = 0;
    // Ends a run and forgets the bound values, ready to run again.
    virtual void reset() = 0;
    // Runs to the end of an action statement; returns the rows it changed.
    virtual qint64 run() = 0;

    virtual int columnCount() const = 0;
    virtual QVariant column(int index) const = 0;   // storage form
    virtual qint64 columnInt(int index) const = 0;
    virtual QString columnName(int index) const = 0;
    virtual int parameterCount() const = 0;
    virtual QString sql() const = 0;

protected:
    BackendStatement() = default;
};

// A write transaction held for its scope (a savepoint inside a transaction); rolled back
// unless commit() was called.
class BackendWrite {
public:
    virtual ~BackendWrite() = default;
    virtual void commit() = 0;
};

class BackendConnection {
public:
    virtual ~BackendConnection() = default;
    BackendConnection(const BackendConnection&) = delete;
    BackendConnection& operator=(const BackendConnection&) = delete;

    // The dialect the connection's statements are written in.
    virtual sql::Dialect dialect() const = 0;

    // A statement of its own, for the caller's use.
    virtual std::unique_ptr<BackendStatement> prepare(const QString& sql) = 0;
    // A statement prepared once and kept for the life of the connection.
    virtual BackendStatement& cached(const QString& sql) = 0;
    // Runs statements without values.
    virtual void exec(const QString& sql) = 0;
    // Runs a statement kept prepared (transaction control, run again and again).
    virtual void run(const QString& sql) = 0;
    // The rows the last action statement changed.
    virtual qint64 changes() const = 0;

    virtual bool inTransaction() const = 0;
    virtual std::unique_ptr<BackendWrite> beginWrite() = 0;
    // Bumped whenever a transaction is rolled back, so record sets drop rows they cached.
    virtual quint64 generation() const = 0;
    virtual void bumpGeneration() = 0;

    // The tables each open record set reads, so that none is dropped under a set.
    void useTables(const void* user, const QStringList& tables) { tablesInUse_[user] = tables; }
    void releaseTables(const void* user) { tablesInUse_.remove(user); }
    bool tableInUse(const QString& table) const
    {
        for (const QStringList& tables : tablesInUse_)
            if (tables.contains(table, Qt::CaseInsensitive))
                return true;
        return false;
    }

protected:
    BackendConnection() = default;

private:
    QHash<const void*, QStringList> tablesInUse_;
};

} // namespace engine
