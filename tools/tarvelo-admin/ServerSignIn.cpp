/*
 * Connects to a database server in up to two attempts. The first uses what the name and libpq
 * supply; the second adds a password read from standard input. Messages describe the server from
 * the open connection.
 */
#include "ServerSignIn.h"

#include "CommandLine.h"
#include "PasswordInput.h"

#include <libpq-fe.h>

namespace admin {

std::unique_ptr<engine::postgres::Connection> openServer(const QString& name)
{
    engine::postgres::ConnectionOptions options;
    options.applicationName = QStringLiteral("tarvelo-admin");
    try {
        return std::make_unique<engine::postgres::Connection>(name, QString(), QString(), options);
    } catch (const engine::EngineError& refused) {
        // Another error number passes on unchanged, since a password would not cure it.
        if (refused.number() != engine::err::BadAccount)
            throw;
        QString password;
        try {
            password = readPasswordLine(QStringLiteral("Server password: "));
        } catch (const UsageError&) {
            throw refused;   // nobody to ask
        }
        return std::make_unique<engine::postgres::Connection>(name, QString(), password, options);
    }
}

QString serverDescription(engine::postgres::Connection& server)
{
    // One arg call fills both places, so a "%2" inside the database name stays as it is.
    return QStringLiteral("the database '%1' at %2").arg(QString::fromUtf8(PQdb(server.handle())), server.serverName());
}

} // namespace admin
