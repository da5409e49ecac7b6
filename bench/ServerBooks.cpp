/*
 * Manages the PostgreSQL databases behind the benchmark books, using libpq to take server names
 * apart and rebuild them. Checking for a database and recreating it go through a connection to the
 * server's "postgres" database, while looking for tables and copying a book connect to the named
 * database itself, which must exist by then.
 */
#include "ServerBooks.h"

#include "ShipmentsCopyOptions.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/PreparedStatement.h"
#include "platform/engine/sql/Translator.h"

#include <libpq-fe.h>

#include <QStringList>

#include <stdexcept>

namespace bench {
namespace {

// A keyword's value as libpq reads it: in single quotes, with quotes and backslashes escaped.
QString keywordValue(const QString& value)
{
    QString escaped = value;
    // Backslashes are doubled first; the other way round, the ones added before quotes would be
    // doubled too. So a'b\c becomes 'a\'b\\c'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Parses URIs and keyword strings alike, and gives an empty string when the name carries no
// dbname.
QString databaseOf(const QString& serverName)
{
    PQconninfoOption* options = PQconninfoParse(serverName.toUtf8().constData(), nullptr);
    if (!options)
        throw std::runtime_error("not a server name: " + serverName.toStdString());
    QString database;
    // libpq ends the array with an entry whose keyword is null.
    for (PQconninfoOption* option = options; option->keyword; ++option)
        if (option->val && qstrcmp(option->keyword, "dbname") == 0)
            database = QString::fromUtf8(option->val);
    PQconninfoFree(options);
    return database;
}

bool databaseExists(engine::postgres::Connection& server, const QString& database)
{
    engine::postgres::PreparedStatement exists(server, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"));
    exists.bind(1, database);
    const bool there = exists.step();
    exists.reset();
    return there;
}

} // namespace

QString otherDatabase(const QString& serverName, const QString& database)
{
    PQconninfoOption* options = PQconninfoParse(serverName.toUtf8().constData(), nullptr);
    if (!options)
        throw std::runtime_error("not a server name: " + serverName.toStdString());
    QStringList keywords;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        // Unset and empty settings are left out, so libpq applies its own defaults to them on
        // connecting.
        if (qstrcmp(option->keyword, "dbname") != 0 && option->val && *option->val)
            keywords << QString::fromUtf8(option->keyword) + QLatin1Char('=') + keywordValue(QString::fromUtf8(option->val));
    }
    PQconninfoFree(options);
    keywords << QStringLiteral("dbname=") + keywordValue(database);
    return keywords.join(QLatin1Char(' '));
}

bool serverDatabaseHoldsTables(const QString& serverName)
{
    engine::postgres::Connection server(otherDatabase(serverName, QStringLiteral("postgres")), {}, {});
    if (!databaseExists(server, databaseOf(serverName)))
        return false;
    // pg_tables lists only the connected database's tables, so this needs a second connection.
    engine::postgres::Connection book(serverName, {}, {});
    engine::postgres::PreparedStatement tables(
        book, QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname = current_schema() LIMIT 1"));
    return tables.step();
}

void recreateServerDatabase(const QString& serverName)
{
    const QString database = databaseOf(serverName);
    // PostgreSQL refuses to drop the database a session is connected to.
    engine::postgres::Connection server(otherDatabase(serverName, QStringLiteral("postgres")), {}, {});
    if (databaseExists(server, database))
        server.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(engine::sql::quoteIdentifier(database)));
    // Identifiers can't be bound as parameters, hence the quoting. template0 accepts an encoding
    // that differs from template1's.
    server.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(engine::sql::quoteIdentifier(database)));
}

void copyBookToServer(const QString& filePath, const QString& serverName)
{
    engine::DBEngine dbEngine;
    const auto file = dbEngine.OpenDatabase(filePath, false, true);
    // Connects straight to the target, so recreateServerDatabase has to come first when it doesn't
    // exist yet.
    engine::postgres::Connection server(serverName, {}, {});
    engine::postgres::copyToServer(*file, server, admin::shipmentsCopyOptions());
    file->Close();
}

} // namespace bench
