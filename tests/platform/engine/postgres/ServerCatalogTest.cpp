// What the engine reads of a server database's tables and saved queries: names that need
// quotes, a Single kept whole, the engine's own tables and the views of saved queries kept
// out of the tables, and what was read kept until the catalog changes.

#include "ServerDatabase.h"

#include "pg/TestServer.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/postgres/ServerCatalog.h"
#include "platform/engine/ServerTableDefs.h"
#include "platform/engine/sql/Translator.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using engine::postgres::ServerCatalog;

const engine::sql::Options onTheServer{.dialect = engine::sql::Dialect::Postgres};

class ServerCatalogTest : public ::testing::Test {
protected:
    // Runs a statement of the dialect on the server, printed against the catalog as it is now.
    std::vector<QVariantList> dialect(const QString& text, const QVariantList& values = {})
    {
        catalog.invalidate();
        const engine::sql::Statement statement = engine::sql::translate(text, catalog, onTheServer);
        catalog.invalidate();
        return server.run(statement.sql, values);
    }

    // Another user's connection to the same database.
    std::unique_ptr<engine::postgres::Connection> other()
    {
        return std::make_unique<engine::postgres::Connection>(test_pg::conninfoFor(name), QString(), QString());
    }

    QString name = QStringLiteral("tv_servercatalog_%1").arg(QCoreApplication::applicationPid());
    ServerDatabase server{name};
    ServerCatalog catalog{server.connection()};
};

TEST_F(ServerCatalogTest, NamesThatNeedQuotesAreFoundInAnyCaseAndASingleKeepsEveryDigit)
{
    dialect(QStringLiteral("CREATE TABLE [Odd \"Name\" Table's] ([Mixed Case Key] TEXT(20) PRIMARY KEY, "
                           "[it's \"S\"] SINGLE, [Dbl] DOUBLE, Flag YESNO DEFAULT Yes, Small BYTE, N LONG NOT NULL)"));
    const QString table = QStringLiteral("odd \"NAME\" table's");
    ASSERT_TRUE(catalog.tableColumns(table));
    EXPECT_EQ(*catalog.tableColumns(table),
              (QStringList{"Mixed Case Key", "it's \"S\"", "Dbl", "Flag", "Small", "N"}));
    EXPECT_EQ(catalog.primaryKey(table), QStringList{QStringLiteral("Mixed Case Key")});
    EXPECT_EQ(catalog.uniqueKeys(table), QList<QStringList>{QStringList{QStringLiteral("Mixed Case Key")}});
    // The words a file declares its columns with.
    const QStringList types = {"TEXT(20)", "REAL", "DOUBLE", "BOOLEAN", "BYTE", "INTEGER"};
    for (qsizetype i = 0; i < types.size(); ++i)
        EXPECT_EQ(catalog.columnType(table, catalog.tableColumns(table)->at(i).toUpper()), types[i]);
    EXPECT_EQ(catalog.columnComparison(table, QStringLiteral("MIXED case key")), QStringLiteral("TEXT NOCASE"));
    EXPECT_EQ(catalog.columnComparison(table, QStringLiteral("n")), QStringLiteral("INTEGER BINARY"));
    EXPECT_FALSE(catalog.columnComparison(table, QStringLiteral("Missing")));
    EXPECT_FALSE(catalog.tableColumns(QStringLiteral("Odd Name Table's")));

    const engine::TableDef definition = engine::postgres::readTableDef(catalog, table);
    EXPECT_EQ(definition.Name(), QStringLiteral("Odd \"Name\" Table's"));
    EXPECT_EQ(definition.Fields(QStringLiteral("it's \"s\"")).Type(), engine::dbSingle);
    EXPECT_EQ(definition.Fields(QStringLiteral("flag")).Type(), engine::dbBoolean);
    EXPECT_FALSE(definition.Fields(QStringLiteral("flag")).Required());
    EXPECT_EQ(definition.Fields(QStringLiteral("small")).Type(), engine::dbByte);
    EXPECT_TRUE(definition.Fields(QStringLiteral("n")).Required());
    EXPECT_TRUE(definition.Fields(QStringLiteral("Mixed Case Key")).Required());

    // The file keeps a Single as a full double; so does the server.
    const double third = 1.0 / 3.0;
    const double large = 16777217.0;   // one past the last whole number a float holds
    dialect(QStringLiteral("INSERT INTO [Odd \"Name\" Table's] ([Mixed Case Key], [it's \"S\"], N) VALUES ('a', [v], 1)"), {third});
    dialect(QStringLiteral("INSERT INTO [Odd \"Name\" Table's] ([Mixed Case Key], [it's \"S\"], N) VALUES ('b', [v], 2)"), {large});
    const auto rows = dialect(QStringLiteral("SELECT [it's \"S\"], Flag FROM [Odd \"Name\" Table's] ORDER BY [Mixed Case Key]"));
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0][0].toDouble(), third);
    EXPECT_EQ(rows[1][0].toDouble(), large);
    EXPECT_EQ(rows[0][1].toLongLong(), -1);
}

TEST_F(ServerCatalogTest, TheEnginesOwnTablesAndTheViewsOfSavedQueriesAreNoTables)
{
    dialect(QStringLiteral("CREATE TABLE Parts (PartID COUNTER PRIMARY KEY, Name TEXT(30))"));
    server.run(QStringLiteral("INSERT INTO tv_querydefs (name, sql) VALUES ($1, $2)"),
               {QStringLiteral("Part Names"), QStringLiteral("SELECT Name FROM Parts")});
    // A saved query's view carries its rights; another view is read as a table.
    server.run(QStringLiteral("CREATE VIEW \"Part Names\" AS SELECT \"Name\" FROM \"Parts\""));
    server.run(QStringLiteral("CREATE VIEW \"Part Keys\" AS SELECT \"PartID\" FROM \"Parts\""));
    catalog.invalidate();
    EXPECT_EQ(catalog.tableNames(), QStringList{QStringLiteral("Parts")});
    EXPECT_FALSE(catalog.tableColumns(QStringLiteral("part names")));
    EXPECT_EQ(catalog.savedQuery(QStringLiteral("PART NAMES")), QStringLiteral("SELECT Name FROM Parts"));
    EXPECT_EQ(catalog.tableColumns(QStringLiteral("part keys")), QStringList{QStringLiteral("PartID")});
    EXPECT_FALSE(engine::postgres::tableExists(catalog, QStringLiteral("Part Keys")));
    EXPECT_FALSE(catalog.tableColumns(QStringLiteral("tv_querydefs")));
    EXPECT_TRUE(engine::postgres::hasTable(catalog, QStringLiteral("tv_querydefs")));
    // The counter reads back as the file's.
    const engine::TableDef parts = engine::postgres::readTableDef(catalog, QStringLiteral("PARTS"));
    EXPECT_TRUE(parts.Fields(QStringLiteral("PartID")).Attributes() & engine::dbAutoIncrField);
    EXPECT_FALSE(parts.Fields(QStringLiteral("PartID")).Required());
    EXPECT_EQ(catalog.columnType(QStringLiteral("Parts"), QStringLiteral("PartID")), QStringLiteral("INTEGER"));
    try {
        engine::postgres::readTableDef(catalog, QStringLiteral("Part Keys"));
        ADD_FAILURE() << "a view read as a table";
    } catch (const engine::EngineError& error) {
        EXPECT_EQ(error.number(), 3265);
    }
}

TEST_F(ServerCatalogTest, WhatWasReadIsKeptUntilTheCatalogChanges)
{
    dialect(QStringLiteral("CREATE TABLE Parts (PartID COUNTER PRIMARY KEY, Name TEXT(30))"));
    ASSERT_TRUE(catalog.tableColumns(QStringLiteral("Parts")));
    const engine::postgres::ServerTable* read = catalog.table(QStringLiteral("Parts"));

    // Rows are no change to the catalog: nothing is read again.
    const auto user = other();
    user->exec(QStringLiteral("INSERT INTO \"Parts\" (\"Name\") VALUES ('Hinge')"));
    catalog.refresh();
    EXPECT_EQ(catalog.table(QStringLiteral("Parts")), read);

    // Another user's table, column and saved query: kept out until the stamp is compared.
    user->exec(QStringLiteral("CREATE TABLE \"Bins\" (\"BinID\" integer PRIMARY KEY)"));
    user->exec(QStringLiteral("ALTER TABLE \"Parts\" ADD COLUMN \"Weight\" double precision"));
    user->exec(QStringLiteral("INSERT INTO tv_querydefs (name, sql) VALUES ('Heavy', 'SELECT * FROM Parts')"));
    EXPECT_FALSE(catalog.tableColumns(QStringLiteral("Bins")));
    EXPECT_FALSE(catalog.savedQuery(QStringLiteral("Heavy")));
    catalog.refresh();
    EXPECT_TRUE(catalog.tableColumns(QStringLiteral("Bins")));
    EXPECT_EQ(catalog.tableColumns(QStringLiteral("Parts"))->size(), 3);
    EXPECT_EQ(catalog.columnType(QStringLiteral("Parts"), QStringLiteral("Weight")), QStringLiteral("DOUBLE"));
    EXPECT_EQ(catalog.savedQuery(QStringLiteral("heavy")), QStringLiteral("SELECT * FROM Parts"));

    // A saved query's new text, and a default given later.
    user->exec(QStringLiteral("UPDATE tv_querydefs SET sql = 'SELECT Name FROM Parts' WHERE name = 'Heavy'"));
    catalog.refresh();
    EXPECT_EQ(catalog.savedQuery(QStringLiteral("Heavy")), QStringLiteral("SELECT Name FROM Parts"));
    user->exec(QStringLiteral("ALTER TABLE \"Parts\" ALTER COLUMN \"Weight\" SET DEFAULT 1"));
    catalog.refresh();
    EXPECT_EQ(catalog.table(QStringLiteral("Parts"))->column(QStringLiteral("weight"))->defaultSql, QStringLiteral("1"));

    // Inside a transaction its own changes are seen; rolled back, they are gone again.
    server.connection().exec(QStringLiteral("BEGIN"));
    server.run(QStringLiteral("CREATE TABLE \"Shelves\" (\"ShelfID\" integer)"));
    catalog.refresh();
    EXPECT_TRUE(catalog.tableColumns(QStringLiteral("Shelves")));
    server.connection().exec(QStringLiteral("ROLLBACK"));
    catalog.refresh();
    EXPECT_FALSE(catalog.tableColumns(QStringLiteral("Shelves")));
    EXPECT_TRUE(catalog.tableColumns(QStringLiteral("Bins")));
}

} // namespace
