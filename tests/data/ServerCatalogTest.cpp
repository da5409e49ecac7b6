// The shipments database made on the server by the server dialect's statements reads back
// through the server's catalog as the same database made in a file: the same tables,
// fields, types, keys, indexes and defaults, the same saved queries, and the translator
// prints every saved query and the shipment view alike from either catalog.

#include "ShipmentsDatabase.h"
#include "SameRows.h"
#include "ServerDatabase.h"

#include "data/Schema.h"
#include "platform/engine/Catalog.h"
#include "platform/engine/Connection.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/TableDef.h"
#include "platform/engine/postgres/ServerCatalog.h"
#include "platform/engine/ServerTableDefs.h"
#include "platform/engine/sql/Translator.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::sql::Statement;

// Used with both catalogs, so that a difference in the printed statements can come only from the
// catalog.
const engine::sql::Options onTheServer{.dialect = engine::sql::Dialect::Postgres};

// Puts the keys of a table in a common order, as the two catalogs may list them differently. The
// columns within a key keep their order, which is compared.
QList<QStringList> sorted(QList<QStringList> keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string text(const QString& value) { return value.toStdString(); }

class ServerCatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's own statements, printed for the server against what the server
        // has so far.
        for (const QString& statement : schema::definitionStatements()) {
            // A later statement may build on a table an earlier one made, such as an index on it.
            // The catalog has to forget what it read before, or the statement would be translated
            // against an older state.
            serverCatalog.invalidate();
            server.run(engine::sql::translate(statement, serverCatalog, onTheServer).sql);
        }
        // The saved queries are copied with their text unchanged, as bound values, so that quotes
        // in them need no escaping.
        for (const QString& name : file.database().QueryDefNames())
            server.run(QStringLiteral("INSERT INTO tv_querydefs (name, sql) VALUES ($1, $2)"),
                       {name, file.database().QueryDefs(name)->SQL()});
        // The tests then start from the finished database, not from what was read during the last
        // translation.
        serverCatalog.invalidate();
    }

    StoredRows onFile(const QString& sql, const QVariantList& values = {})
    {
        engine::PreparedStatement statement(file.database().connection(), sql);
        return rowsOf(statement, values);
    }

    // The file's primary key of a table, in key order.
    QStringList filePrimaryKey(const QString& table)
    {
        // SQLite gives pk as 0 for a column outside the key and otherwise as its place in the key,
        // counted from 1. Sorting by it gives the key's order, which need not be the order of the
        // columns.
        QStringList key;
        for (const QVariantList& row : onFile(QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk"), {table}))
            key << row[0].toString();
        return key;
    }

    // The value of each column's default, evaluated where it is declared; Null without one.
    StoredRows fileDefaults(const QString& table)
    {
        // The default is stored as SQL text, which the two dialects may spell differently.
        // Selecting it as an expression gives its value, and the values can be compared. The rows
        // follow cid, the order of the columns, so that they line up with serverDefaults.
        StoredRows values;
        for (const QVariantList& row : onFile(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info(?1) ORDER BY cid"), {table})) {
            const QVariant value = row[1].isNull() ? QVariant() : onFile(QStringLiteral("SELECT ") + row[1].toString())[0][0];
            values.push_back({row[0], value});
        }
        return values;
    }

    // The counterpart of fileDefaults: an empty text means that there is no default, and the
    // expression is evaluated by the server itself.
    StoredRows serverDefaults(const engine::postgres::ServerTable& table)
    {
        StoredRows values;
        for (const engine::postgres::ServerColumn& column : table.columns) {
            const QVariant value = column.defaultSql.isEmpty() ? QVariant() : server.run(QStringLiteral("SELECT ") + column.defaultSql)[0][0];
            values.push_back({column.name, value});
        }
        return values;
    }

    // Members are made in this order and destroyed in reverse, so each catalog is made after its
    // database and goes before it. The process number in the database's name keeps test programs
    // running side by side apart.
    ShipmentsDatabase file;
    engine::DatabaseCatalog fileCatalog{file.database()};
    ServerDatabase server{QStringLiteral("tv_catalog_%1").arg(QCoreApplication::applicationPid())};
    engine::postgres::ServerCatalog serverCatalog{server.connection()};
};

TEST_F(ServerCatalogTest, EveryTableReadsBackAsInTheFile)
{
    const QStringList tables = file.database().TableDefNames();
    // Stops here if the file has other than seven tables; with an empty list the loop below would
    // check nothing and pass.
    ASSERT_EQ(tables.size(), 7);
    EXPECT_EQ(engine::postgres::tableNames(serverCatalog), tables);
    for (const QString& name : tables) {
        SCOPED_TRACE(text(name));
        // The name is asked for in capitals here and in small letters below, to show that the
        // lookup ignores case. The name read back must still have the spelling it was declared
        // with.
        ASSERT_TRUE(engine::postgres::tableExists(serverCatalog, name.toUpper()));
        const engine::TableDef fileTable = file.database().TableDefs(name);
        const engine::TableDef serverTable = engine::postgres::readTableDef(serverCatalog, name.toLower());
        EXPECT_EQ(text(serverTable.Name()), text(fileTable.Name()));
        // An assertion that ends the test, because the loop below takes the fields of both tables
        // by the same index.
        ASSERT_EQ(serverTable.FieldCount(), fileTable.FieldCount());
        for (int i = 0; i < fileTable.FieldCount(); ++i) {
            const engine::Field& f = fileTable.Fields(i);
            const engine::Field& s = serverTable.Fields(i);
            SCOPED_TRACE(text(f.Name()));
            EXPECT_EQ(text(s.Name()), text(f.Name()));
            EXPECT_EQ(s.Type(), f.Type());
            EXPECT_EQ(s.Size(), f.Size());
            EXPECT_EQ(s.Attributes(), f.Attributes());
            EXPECT_EQ(s.Required(), f.Required());
            EXPECT_EQ(text(serverCatalog.columnType(name, f.Name().toUpper())), text(fileCatalog.columnType(name, f.Name())));
            EXPECT_EQ(serverCatalog.columnComparison(name, f.Name()), fileCatalog.columnComparison(name, f.Name()));
        }
        EXPECT_EQ(serverCatalog.tableColumns(name), fileCatalog.tableColumns(name));
        EXPECT_EQ(sorted(serverCatalog.uniqueKeys(name)), sorted(fileCatalog.uniqueKeys(name)));
        // Compared without sorting, since the order of a primary key's columns is part of the key.
        EXPECT_EQ(serverCatalog.primaryKey(name), filePrimaryKey(name));

        const engine::postgres::ServerTable& shape = *serverCatalog.table(name);
        const StoredRows defaults = fileDefaults(name);
        // Both lists are printed on failure, because sameRows alone tells only that they differ.
        EXPECT_TRUE(sameRows(defaults, serverDefaults(shape)))
            << "file:\n  " << text(described(defaults)) << "\nserver:\n  " << text(described(serverDefaults(shape)));
        // The indexes the program makes, by name: their columns, uniqueness and condition.
        for (const QVariantList& index : onFile(QStringLiteral("SELECT name, \"unique\", partial FROM pragma_index_list(?1) "
                                                               "WHERE origin = 'c'"), {name})) {
            // Only indexes made by CREATE INDEX come here, those of origin 'c'. The ones SQLite
            // makes itself for a primary key or a UNIQUE constraint have names of its own choosing
            // and could not be found by name on the server.
            const QString indexName = index[0].toString();
            SCOPED_TRACE(text(indexName));
            const auto onServer = std::find_if(shape.indexes.begin(), shape.indexes.end(),
                                               [&](const engine::postgres::ServerIndex& i) { return i.name == indexName; });
            // Ends the test when the index is missing, as the lines below read through the
            // iterator.
            ASSERT_NE(onServer, shape.indexes.end());
            QStringList columns;
            for (const QVariantList& column : onFile(QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"), {indexName}))
                columns << column[0].toString();
            EXPECT_EQ(onServer->columns, columns);
            EXPECT_EQ(onServer->unique, index[1].toLongLong() != 0);
            // Compares only whether each index has a condition, not the condition's text.
            EXPECT_EQ(onServer->partial, index[2].toLongLong() != 0);
        }
    }
    // The engine's own tables are there, but no list shows them.
    EXPECT_TRUE(engine::postgres::hasTable(serverCatalog, QStringLiteral("TV_QUERYDEFS")));
    // hasTable finds the engine's own table, again whatever the case, while tableExists,
    // tableColumns and readTableDef treat it as absent.
    EXPECT_FALSE(engine::postgres::tableExists(serverCatalog, QStringLiteral("tv_querydefs")));
    EXPECT_FALSE(serverCatalog.tableColumns(QStringLiteral("tv_querydefs")));
    // A name that is only the beginning of a table's name must not be found.
    EXPECT_FALSE(engine::postgres::tableExists(serverCatalog, QStringLiteral("Shipment")));
    // ADD_FAILURE is reached only when nothing was thrown; it records the failure without ending
    // the test.
    try {
        engine::postgres::readTableDef(serverCatalog, QStringLiteral("tv_querydefs"));
        ADD_FAILURE() << "the engine's own table read as a table";
    } catch (const engine::EngineError& error) {
        EXPECT_EQ(error.number(), 3265);
    }
}

TEST_F(ServerCatalogTest, TheTranslatorPrintsEverySavedQueryAndTheViewAlikeFromEitherCatalog)
{
    const QStringList names = file.database().QueryDefNames();
    ASSERT_GE(names.size(), 10);
    EXPECT_EQ(serverCatalog.savedQueryNames(), names);
    QStringList statements;
    for (const QString& name : names) {
        // Asked for in capitals on the server and as listed in the file, so this also checks that
        // saved queries are found whatever the case.
        EXPECT_EQ(serverCatalog.savedQuery(name.toUpper()), fileCatalog.savedQuery(name)) << text(name);
        statements << *fileCatalog.savedQuery(name);
    }
    // Saved queries read through others, and lookup joins whose keys the catalog tells.
    statements << schema::shipmentViewSql()
               << QStringLiteral("SELECT * FROM [Select Current Shipments Query]")
               << QStringLiteral("SELECT Shipments.ShipmentID, TruckLines.TruckLineName FROM Shipments "
                                 "LEFT JOIN TruckLines ON Shipments.Carrier = TruckLines.TruckLineAbbr");
    for (const QString& statement : statements) {
        SCOPED_TRACE(text(statement));
        // Caught inside the loop, so that a statement that cannot be translated is reported with
        // its text from the trace and the remaining ones are still checked.
        try {
            // The file's catalog gives the expected translation, also printed for the server; no
            // statement is run here.
            const Statement expected = engine::sql::translate(statement, fileCatalog, onTheServer);
            const Statement printed = engine::sql::translate(statement, serverCatalog, onTheServer);
            EXPECT_EQ(text(printed.sql), text(expected.sql));
            EXPECT_EQ(printed.parameters, expected.parameters);
            EXPECT_EQ(printed.tables, expected.tables);
            // The pieces are compared besides the whole statement, since a difference in them need
            // not show in its text.
            EXPECT_EQ(text(printed.crosstab.pivotValuesSql), text(expected.crosstab.pivotValuesSql));
            EXPECT_EQ(text(printed.select.columns), text(expected.select.columns));
            EXPECT_EQ(text(printed.select.from), text(expected.select.from));
            // The lookup joins found by their keys: the same pieces from both catalogs.
            EXPECT_EQ(text(printed.select.keyFrom), text(expected.select.keyFrom));
            EXPECT_EQ(printed.select.leftOut, expected.select.leftOut);
            EXPECT_EQ(printed.select.leftOutColumns, expected.select.leftOutColumns);
            EXPECT_EQ(printed.select.keyFromChecks, expected.select.keyFromChecks);
            EXPECT_EQ(printed.select.derivedFrom, expected.select.derivedFrom);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
    // The view's joins are lookups on both: the shipments alone give its rows.
    const Statement view = engine::sql::translate(schema::shipmentViewSql(), serverCatalog, onTheServer);
    // The loop above would also pass if neither catalog recognised a lookup join. This shows that
    // the view's two joins really are left out when only the keys are read.
    EXPECT_FALSE(view.select.keyFrom.isEmpty());
    EXPECT_EQ(view.select.leftOut.size(), 2);
    // On the server a row is known by its primary key.
    EXPECT_EQ(view.select.rowKey, QStringList{QStringLiteral("\"Shipments\".\"ShipmentID\"")});
}

} // namespace
