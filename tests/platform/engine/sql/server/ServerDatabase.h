#pragma once

// A database of its own on the test server (the PgCluster fixture), prepared with the
// engine's server schema, on which statements run through the engine's server connection:
// values bound typed, rows in the engine's storage form (null, qint64, double, QString
// with dates as canonical text, QByteArray).

#include "platform/engine/postgres/Connection.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class ServerDatabase {
public:
    // Creates the database `name` (dropped first when left over) and runs the server schema.
    // Dropped again at the end, with the roles of its accounts (ServerRoles.h).
    explicit ServerDatabase(const QString& name);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // Runs one statement with the values bound to its $1..$N; its rows. Throws the
    // engine's error when the server refuses it.
    std::vector<QVariantList> run(const QString& sql, const QVariantList& values = {});

    engine::postgres::Connection& connection() { return *connection_; }

private:
    QString name_;
    std::unique_ptr<engine::postgres::Connection> connection_;
};
