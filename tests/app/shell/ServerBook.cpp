/*
 * Builds a demo database under a random name, points the shared options at it, and drops it with
 * its roles at the end. The constructor's steps depend on each other: create, fill, set the clock,
 * and only then open the superuser connection that the reading and changing methods share. Those
 * methods prepare their statement anew on each call and keep nothing between calls.
 */
#include "ServerBook.h"

#include "Commands.h"
#include "SameRows.h"
#include "pg/TestServer.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/postgres/PreparedStatement.h"
#include "platform/engine/postgres/ServerSchema.h"
#include "platform/engine/postgres/ServerSecurity.h"
#include "platform/engine/sql/Translator.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"
#include "settings/CKelvaneOptions.h"
#include "settings/ReportPassword.h"

#include <QRandomGenerator>
#include <QRegularExpression>

using engine::postgres::Connection;
using engine::postgres::PreparedStatement;

namespace {

// Apart from the program's sessions ("Tarvelo"), which the tests look for.
std::unique_ptr<Connection> superuserOn(const QString& conninfo)
{
    engine::postgres::ConnectionOptions options;
    options.applicationName = QStringLiteral("tarvelo tests");
    return std::make_unique<Connection>(conninfo, QString(), QString(), options);
}

// Serves as user name and as password, since each demo account has its name as password.
const QString ReportAccount = QStringLiteral("reports");

} // namespace

ServerBook::ServerBook(int shipments)
    // A fixed length, so that no database's name begins another's (its roles begin with it).
    : database_(QStringLiteral("tv_program_%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')))
{
    // A database name cannot be a bound value in CREATE DATABASE, so it is put into the text as a
    // quoted identifier.
    superuserOn(test_pg::superuserConninfo())->exec(QStringLiteral("CREATE DATABASE %1").arg(engine::sql::quoteIdentifier(database_)));
    const QString superuserName = test_pg::conninfoFor(database_);
    admin::runDemo({QStringLiteral("--shipments"), QString::number(shipments), superuserName});
    // Date() and Now() on the server read the Clock, standing still as the test has fixed it.
    superuserOn(test_pg::superuserConninfo())
        ->exec(QStringLiteral("ALTER DATABASE %1 SET %2 = '%3'")
                   .arg(engine::sql::quoteIdentifier(database_), QLatin1String(engine::postgres::ClockSetting),
                        runtime::CanonicalDateText(runtime::Clock::now())));
    // Opened only now because a setting made with ALTER DATABASE reaches only sessions that begin
    // after it; an earlier connection would not have the fixed clock.
    superuser_ = superuserOn(superuserName);

    // Takes the user out of the connection text, with the blanks before it: "host=h user=u
    // dbname=d" becomes "host=h dbname=d". The trim is for a text that began with the user.
    serverName_ = QString(superuserName).remove(QRegularExpression(QStringLiteral("\\s*\\buser=\\S+"))).trimmed();
    CKelvaneOptions options;
    options.setDatabaseName(serverName_);
    options.setSystemDatabase(serverName_);
    options.setAdminUserName(QStringLiteral("Admin"));
    options.setAdminUserPwd(QString());
    settings::WriteReportUser(ReportAccount);
    settings::WriteReportPassword(ReportAccount);
}

ServerBook::~ServerBook()
{
    // The book's own session ends first; FORCE then ends those still open on the database.
    superuser_.reset();
    // An exception leaving a destructor would end the whole test program.
    try {
        const auto server = superuserOn(test_pg::superuserConninfo());
        // The database goes before the roles, because the server refuses to drop a role that still
        // owns objects or holds rights in a database.
        server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(engine::sql::quoteIdentifier(database_)));
        // The roles of the database's accounts outlive it.
        PreparedStatement roles(*server, QStringLiteral("SELECT rolname FROM pg_roles WHERE starts_with(rolname, $1)"));
        QStringList names;
        for (const QVariantList& row : rowsOf(roles, {database_}))
            names << row.value(0).toString();
        for (const QString& role : names)
            server->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(engine::sql::quoteIdentifier(role)));
    } catch (const std::exception&) {
        // Left behind on a throwaway cluster.
    }
}

QStringList ServerBook::rows(const QString& sql, const QVariantList& values) const
{
    PreparedStatement statement(*superuser_, sql);
    QStringList rows;
    for (const QVariantList& row : rowsOf(statement, values)) {
        QStringList fields;
        for (const QVariant& value : row)
            fields << value.toString();
        // Two fields "7" and null give "7|", the same as "7" and an empty text.
        rows << fields.join(u'|');
    }
    return rows;
}

QVariant ServerBook::lookUp(const QString& sql, const QVariantList& values) const
{
    PreparedStatement statement(*superuser_, sql);
    const StoredRows found = rowsOf(statement, values);
    return found.empty() ? QVariant() : found.front().value(0);
}

qint64 ServerBook::execute(const QString& sql, const QVariantList& values) const
{
    PreparedStatement statement(*superuser_, sql);
    // Parameters count from 1, the list from 0: values[0] is bound to $1.
    for (qsizetype i = 0; i < values.size(); ++i)
        statement.bind(int(i) + 1, values[i]);
    return statement.run();
}

void ServerBook::grant(const QString& account, const QString& object, unsigned rights) const
{
    engine::postgres::ServerSecurity(*superuser_).grant(account, object, rights);
}

QStringList ServerBook::programSessions() const
{
    return rows(QStringLiteral("SELECT usename, state FROM pg_stat_activity WHERE datname = $1 AND application_name = 'Tarvelo'"
                               " ORDER BY pid"),
                {database_});
}
