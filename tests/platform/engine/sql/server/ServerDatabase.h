#pragma once

// A database of its own on the test server (the PgCluster fixture), prepared with the
// engine's server schema, on which SQL runs with typed parameters and gives its rows in the
// engine's storage form: null, qint64, double, QString (dates as canonical text), QByteArray.
// A small libpq runner of the tests' own, until the engine's server connection takes its place.

#include <QString>
#include <QVariant>

#include <vector>

struct pg_conn;

class ServerDatabase {
public:
    // Creates the database `name` (dropped first when left over) and runs the server schema.
    explicit ServerDatabase(const QString& name);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // Runs one statement with its parameters $1..$N bound typed: whole numbers as bigint,
    // reals as double precision, text as a value of the type the statement gives it.
    // Throws std::runtime_error with the server's message when it fails.
    std::vector<QVariantList> run(const QString& sql, const QVariantList& values = {});

private:
    QString name_;
    pg_conn* connection_ = nullptr;
};
