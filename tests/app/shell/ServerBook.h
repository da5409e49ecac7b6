#pragma once

// The demo book on a database of its own on the test server (the PgCluster fixture), made
// as `tarvelo-admin demo URI` makes it, in this process so that it lies around the Clock's
// today: the accounts shipping (every right), sales (reading only), visitor (no entry) and
// reports as roles of the database, each with its name as password. The shared options of
// this test program's user name the server database as DBName and as SystemDB (the server
// is the workgroup), with "Admin" as the default account; the reports log on as
// "reports", as the demo's options have it for a folder. Date() and Now() on the server
// stand still at the Clock's moment, as the test has fixed it. The database and its roles
// are dropped afterwards.
//
// The rows are read and changed around the program through a connection of the server's
// superuser, in the server's SQL with values bound to $1..$N, so that what a test checks
// does not depend on the engine it tests.

#include "platform/engine/postgres/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class ServerBook {
public:
    explicit ServerBook(int shipments = 150);
    ~ServerBook();
    ServerBook(const ServerBook&) = delete;
    ServerBook& operator=(const ServerBook&) = delete;

    // The name the program's options give: the server and the database, no account.
    QString serverName() const { return serverName_; }
    // The database's name on the server ("tv_program_…"); its accounts are "<database>/<name>".
    QString database() const { return database_; }

    // Every row of a statement, its fields as text joined by '|', as the engine stores
    // them (dates as "YYYY-MM-DD HH:MM:SS", Yes/No as -1/0, null as empty text).
    QStringList rows(const QString& sql, const QVariantList& values = {}) const;
    // The first value of the first row; invalid when there is no row.
    QVariant lookUp(const QString& sql, const QVariantList& values = {}) const;
    // Runs an action statement; the rows it changed.
    qint64 execute(const QString& sql, const QVariantList& values = {}) const;

    // Grants an account rights as the administrator does (security::Rights; the object ""
    // is the database, "*" every table and saved query).
    void grant(const QString& account, const QString& object, unsigned rights) const;

    // The sessions the program has open on the database: "<role>|<state>" each, the state
    // as the server reports it ("idle", "idle in transaction", ...).
    QStringList programSessions() const;

private:
    QString database_;
    QString serverName_;
    std::unique_ptr<engine::postgres::Connection> superuser_;
};
