/*
 * Gives a test a fresh PostgreSQL database and removes it afterwards. Superuser connections create
 * and drop it, while one long-lived connection to the database itself runs the schema and then
 * each test statement. The same drop routine runs before creation and at destruction, so two live
 * objects must not share a name.
 */
#include "ServerDatabase.h"

#include "SameRows.h"

#include "pg/TestServer.h"
#include "platform/engine/postgres/ServerRoles.h"
#include "platform/engine/postgres/ServerSchema.h"
#include "platform/engine/sql/Translator.h"

namespace {

// Drops the database when it is there (a run that was killed leaves it behind), then the
// roles of its accounts, which the server keeps apart from its databases.
void drop(const QString& name)
{
    using namespace engine::postgres;
    Connection server(test_pg::superuserConninfo(), {}, {});
    PreparedStatement exists(server, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"));
    exists.bind(1, name);
    if (exists.step()) {
        exists.reset();
        server.exec(QStringLiteral("DROP DATABASE %1").arg(engine::sql::quoteIdentifier(name)));
    }
    // Roles go after the database, since the server refuses to drop a role that still owns
    // objects.
    const QStringList own = {ownerRole(name), administratorRole(name), accountMakerRole(name)};
    // The prefix alone is too wide: for "app" it also finds roles starting with "app2", so the
    // loop checks each name.
    PreparedStatement roles(server, QStringLiteral("SELECT rolname::text FROM pg_roles WHERE starts_with(rolname, $1)"));
    roles.bind(1, name);
    QStringList names;
    while (roles.step())
        if (const QString role = roles.column(0).toString(); own.contains(role) || !accountOfRole(name, role).isEmpty())
            names << role;
    for (const QString& role : std::as_const(names))
        server.exec(QStringLiteral("DROP ROLE %1").arg(engine::sql::quoteIdentifier(role)));
}

} // namespace

ServerDatabase::ServerDatabase(const QString& name) : name_(name)
{
    drop(name);
    engine::postgres::Connection(test_pg::superuserConninfo(), {}, {})
        .exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(engine::sql::quoteIdentifier(name)));
    // If this or a schema statement throws, the destructor won't run and the database stays until
    // the next construction.
    connection_ = std::make_unique<engine::postgres::Connection>(test_pg::conninfoFor(name), QString(), QString());
    for (const QString& statement : engine::postgres::serverSchemaStatements())
        connection_->exec(statement);
}

ServerDatabase::~ServerDatabase()
{
    // Closed first because the server won't drop a database with open sessions.
    connection_.reset();
    try {
        drop(name_);
    } catch (const std::exception&) {
        // Left over for the next run, which drops it first.
    }
}

std::vector<QVariantList> ServerDatabase::run(const QString& sql, const QVariantList& values)
{
    engine::postgres::PreparedStatement statement(*connection_, sql);
    return rowsOf(statement, values);
}
