/*
 * Gives a test its own database: the constructor drops a leftover, creates the database and
 * applies the schema over the connection that run uses later; the destructor closes that
 * connection and drops the database.
 */
#include "ServerDatabase.h"

#include "SameRows.h"

#include "pg/TestServer.h"
#include "platform/engine/postgres/ServerSchema.h"
#include "platform/engine/sql/Translator.h"

namespace {

// Drops the database when it is there (a run that was killed leaves it behind).
void drop(const QString& name)
{
    engine::postgres::Connection server(test_pg::superuserConninfo(), {}, {});
    engine::postgres::PreparedStatement exists(server, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"));
    exists.bind(1, name);
    if (exists.step()) {
        exists.reset();
        // The server takes no bound parameter for the name in this statement, so the name goes
        // into the text as a quoted identifier.
        server.exec(QStringLiteral("DROP DATABASE %1").arg(engine::sql::quoteIdentifier(name)));
    }
}

} // namespace

ServerDatabase::ServerDatabase(const QString& name) : name_(name)
{
    drop(name);
    engine::postgres::Connection(test_pg::superuserConninfo(), {}, {})
        .exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(engine::sql::quoteIdentifier(name)));
    connection_ = std::make_unique<engine::postgres::Connection>(test_pg::conninfoFor(name), QString(), QString());
    for (const QString& statement : engine::postgres::serverSchemaStatements())
        connection_->exec(statement);
}

ServerDatabase::~ServerDatabase()
{
    // The server refuses to drop a database that still has sessions, so this connection goes
    // first.
    connection_.reset();
    try {
        // An exception leaving a destructor would end the program.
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
