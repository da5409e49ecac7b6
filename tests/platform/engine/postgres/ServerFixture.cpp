/*
 * Creates a randomly named database before a test and drops it afterwards, together with the
 * accounts made meanwhile. The name and the account list are file variables, which lets the static
 * functions reach them, so one process runs one test at a time.
 */
#include "ServerFixture.h"

#include "pg/TestServer.h"

#include <QRandomGenerator>
#include <QStringList>

using engine::postgres::Connection;

namespace {

QString database;
QStringList accounts;

std::unique_ptr<Connection> serverConnection() { return std::make_unique<Connection>(test_pg::superuserConninfo(), QString(), QString()); }

} // namespace

QString ServerFixture::uniqueName(const QString& prefix)
{
    // 64 random bits as 16 hex digits, padded with zeros: 255 gives "00000000000000ff". Lower case
    // throughout, so SQL can take the name unquoted.
    return QStringLiteral("%1_%2").arg(prefix).arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

void ServerFixture::SetUp()
{
    database = uniqueName(QStringLiteral("tv_test"));
    serverConnection()->exec(QStringLiteral("CREATE DATABASE %1").arg(database));
    admin = connect();
}

void ServerFixture::TearDown()
{
    admin.reset();
    // PostgreSQL does not drop the database a session is connected to, hence a separate
    // connection.
    auto server = serverConnection();
    // FORCE ends sessions still open on it.
    server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    // Roles go last, because rights held in the database would block dropping them.
    for (const QString& account : std::as_const(accounts))
        server->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(account));
    accounts.clear();
}

QString ServerFixture::databaseName() { return database; }
QString ServerFixture::conninfo() { return test_pg::conninfoFor(database); }

std::unique_ptr<Connection> ServerFixture::connect(const QString& user, const QString& password,
                                                   const engine::postgres::ConnectionOptions& options)
{
    return std::make_unique<Connection>(conninfo(), user, password, options);
}

QString ServerFixture::makeAccount(const QString& name)
{
    const QString password = uniqueName(QStringLiteral("pw"));
    auto server = serverConnection();
    server->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(name, password));
    accounts.push_back(name);
    return password;
}
