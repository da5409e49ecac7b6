// The shipments database's own saved queries and window filters, stored once in the dialect,
// give the same rows on the file and on the database server: the program's tables made
// there from the file's definitions, the same rows written into both through the dialect.

#include "ShipmentsDatabase.h"
#include "SameRows.h"
#include "ServerDatabase.h"

#include "data/Schema.h"
#include "data/ShipmentViews.h"
#include "platform/engine/Catalog.h"
#include "platform/engine/Connection.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/TableDef.h"
#include "platform/engine/sql/Translator.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using engine::sql::Statement;

// Passed to each translation meant for the server. The file's translations leave the options out
// or pass {}, so both sides start from the same dialect text and part only here.
const engine::sql::Options onTheServer{.dialect = engine::sql::Dialect::Postgres};

// Spells a field's type as CREATE TABLE in the dialect expects it, so that SetUp can rebuild the
// file's tables on the server from their definitions alone.
QString dialectType(const engine::Field& field)
{
    // Tested before the type, because Type() alone would give the column a plain type and lose
    // both its numbering and its key.
    if (field.Attributes() & engine::dbAutoIncrField)
        return QStringLiteral("COUNTER PRIMARY KEY");
    switch (field.Type()) {
    case engine::dbBoolean: return QStringLiteral("YESNO");
    case engine::dbByte: return QStringLiteral("BYTE");
    case engine::dbInteger: return QStringLiteral("SHORT");
    case engine::dbLong: return QStringLiteral("LONG");
    case engine::dbCurrency: return QStringLiteral("CURRENCY");
    case engine::dbSingle: return QStringLiteral("SINGLE");
    case engine::dbDouble: return QStringLiteral("DOUBLE");
    case engine::dbDate: return QStringLiteral("DATETIME");
    // Text is the one type here that carries its size: a field of size 50 becomes TEXT(50).
    case engine::dbText: return QStringLiteral("TEXT(%1)").arg(field.Size());
    case engine::dbLongBinary: return QStringLiteral("LONGBINARY");
    case engine::dbMemo: return QStringLiteral("MEMO");
    }
    // A type outside the switch gives an empty string, so its column would reach CREATE TABLE as a
    // name without a type. A new field type in the schema needs a case above.
    return {};
}

// WO1 and WO2 hold the same customer, PO, job and carrier in different letter case, so a side that
// compares text by case gives different rows. WO4 names a PO and a job that have no row in the
// other tables and has no requested date, and WO5 has no carrier, which exercises joins without a
// match. Box Type 7 and 8 lead to the two packaging rows.
const char* const Rows_[] = {
    "INSERT INTO Shipments (WorkOrder, Customer, CustomerPO, JobNum, Quantity, Carrier, ReqShipDate, Late, Canceled, OKToShip) "
    "VALUES ('WO1', 'Virirezuzo', 'PO-1', 'J-100', 500, 'ABF', #3/5/2024#, No, No, Yes)",
    "INSERT INTO Shipments (WorkOrder, Customer, CustomerPO, JobNum, Quantity, Carrier, ReqShipDate, Late, LateReasonID, Canceled, OKToShip) "
    "VALUES ('WO2', 'virirezuzo', 'po-1', 'j-100', 20, 'abf', #3/4/2024#, Yes, 1, No, Yes)",
    "INSERT INTO Shipments (WorkOrder, Customer, CustomerPO, JobNum, Quantity, Carrier, ReqShipDate, ActShipDate, Late, Canceled, OKToShip) "
    "VALUES ('WO3', 'Orvanta', 'PO-2', 'J-200', 30, 'UPS', #3/5/2024#, #3/5/2024#, No, No, Yes)",
    "INSERT INTO Shipments (WorkOrder, Customer, CustomerPO, JobNum, Quantity, Carrier, Late, Canceled, OKToShip) "
    "VALUES ('WO4', 'Orvanta', 'PO-9', 'J-999', 40, 'UPS', No, Yes, No)",
    "INSERT INTO Shipments (WorkOrder, Customer, CustomerPO, JobNum, Quantity, ReqShipDate, Late, LateReasonID, Canceled, OKToShip) "
    "VALUES ('WO5', 'Virirezuzo', 'PO-2', 'J-200', 10, #3/6/2024#, Yes, 2, No, Yes)",
    "INSERT INTO [Job Lookup Table] ([Job Number], [Job Description], [Customer Part Num], [Parts Per Box], [Box Type], "
    "[Box Weight], BoxesPerTransfer, CustomerID) VALUES ('J-100', 'Bracket', 'CP-1', 50, 7, 12.5, 20, 3)",
    "INSERT INTO [Job Lookup Table] ([Job Number], [Job Description], [Customer Part Num], [Parts Per Box], [Box Type], "
    "[Box Weight], BoxesPerTransfer, CustomerID) VALUES ('J-200', 'Hinge', 'CP-2', 10, 8, 2.25, 40, 4)",
    "INSERT INTO [Packaging Table] (PackageID, L, W, H) VALUES (7, 12, 12, 10)",
    "INSERT INTO [Packaging Table] (PackageID, L, W, H) VALUES (8, 6, 6, 6)",
    "INSERT INTO TruckLines (TruckLineAbbr, TruckLineName) VALUES ('ABF', 'ABF Freight')",
    "INSERT INTO TruckLines (TruckLineAbbr, TruckLineName) VALUES ('UPS', 'United Parcel')",
    "INSERT INTO LateReasons (LateReasonDescription) VALUES ('Weather')",
    "INSERT INTO LateReasons (LateReasonDescription) VALUES ('Parts')",
    "INSERT INTO POTable (PONumber, PODate) VALUES ('PO-1', #3/1/2024#)",
    "INSERT INTO POTable (PONumber, PODate) VALUES ('PO-2', #3/2/2024#)",
};

// The values the program gives its saved queries' parameters, by name.
QVariant parameterValue(const QString& name)
{
    // Lower case on purpose: it equals the stored 'J-100' only where text comparison ignores case.
    if (name.compare(schema::JobNumberParameter, Qt::CaseInsensitive) == 0)
        return QStringLiteral("j-100");
    if (name.compare(schema::LotNumberParameter, Qt::CaseInsensitive) == 0)
        return QStringLiteral("L-7");
    // WO2 is the second shipment inserted.
    if (name.compare(schema::ShipmentIdParameter, Qt::CaseInsensitive) == 0)
        return qint64(2);
    // The range runs from March 1 to March 31, around the March 4 to 6 dates of the shipments.
    // These prefix tests stay below the whole-name tests, so that a lot parameter whose name began
    // with Lo would still get its lot number and not a date.
    if (name.startsWith(QLatin1String("Hi"), Qt::CaseInsensitive))
        return QStringLiteral("2024-03-31 00:00:00");
    if (name.startsWith(QLatin1String("Lo"), Qt::CaseInsensitive))
        return QStringLiteral("2024-03-01 00:00:00");
    // Any name not matched above ends here, so a query with a new parameter that is not a date
    // needs a branch of its own.
    return QStringLiteral("2024-03-05 00:00:00");   // the day of the shipments window
}

// Keeps the order of the statement's parameter list, since the values are handed on as a plain
// list without their names.
QVariantList valuesOf(const QStringList& parameters)
{
    QVariantList values;
    for (const QString& name : parameters)
        values << parameterValue(name);
    return values;
}

// Each test gets its own file and its own server database, filled alike by SetUp. The tests then
// translate one dialect text twice and compare what the two sides return.
class ServerQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file already has its tables from the ShipmentsDatabase constructor; only the
        // server's are made here, and before any row is inserted.
        for (const QString& table : file.database().TableDefNames()) {
            const engine::TableDef definition = file.database().TableDefs(table);
            QStringList columns;
            for (int i = 0; i < definition.FieldCount(); ++i)
                columns << QStringLiteral("[%1] %2").arg(definition.Fields(i).Name(), dialectType(definition.Fields(i)));
            // The brackets are needed for names with spaces, such as Job Lookup Table. A Carrier
            // field of size 50 would be written as [Carrier] TEXT(50) before the translation.
            server.run(engine::sql::translate(QStringLiteral("CREATE TABLE [%1] (%2)").arg(table, columns.join(u',')),
                                              catalog, onTheServer)
                           .sql);
        }
        // The file takes the dialect text itself and the server its translation. Both get the rows
        // in the same order, so that counter columns number them alike.
        for (const char* row : Rows_) {
            file.database().Execute(QString::fromUtf8(row));
            server.run(engine::sql::translate(QString::fromUtf8(row), catalog, onTheServer).sql);
        }
    }

    // Takes SQL that is already translated, as it prepares the statement on the connection
    // directly. The leading :: is needed to reach the free function, because the member template
    // rowsOf hides it.
    StoredRows onFile(const QString& sql, const QVariantList& values)
    {
        engine::PreparedStatement statement(file.database().connection(), sql);
        return ::rowsOf(statement, values);
    }

    // The rows of a statement of the dialect on one side, a crosstab's with the headings it finds.
    template <typename Run>
    static StoredRows rowsOf(const Statement& statement, Run run)
    {
        const QVariantList values = valuesOf(statement.parameters);
        if (statement.kind != Statement::Kind::Crosstab)
            return run(statement.sql, values);
        // A crosstab's columns depend on the data. Unless the query fixes its headings, a first
        // run collects the pivot values from the first column, and the final SQL is built from
        // them. Each side finds its own headings, so a difference there shows up in the comparison
        // too.
        QVariantList headings = statement.crosstab.fixedHeadings;
        if (!statement.crosstab.headingsFixed)
            for (const QVariantList& row : run(statement.crosstab.pivotValuesSql, values))
                headings << row[0];
        return run(engine::sql::crosstabSql(statement.crosstab, headings), values);
    }

    // Two empty results would agree without proving anything, so the file must give at least one
    // row. An exception from either side is turned into a failure with the server's SQL, which
    // lets the calling loop go on to the next query.
    void expectSame(const QString& what, const Statement& onTheFile, const Statement& onTheServer_)
    {
        try {
            const StoredRows fileRows = rowsOf(onTheFile, [&](const QString& sql, const QVariantList& v) { return onFile(sql, v); });
            const StoredRows serverRows = rowsOf(onTheServer_, [&](const QString& sql, const QVariantList& v) { return server.run(sql, v); });
            EXPECT_FALSE(fileRows.empty()) << what.toStdString() << " gives no rows: no test";
            EXPECT_TRUE(sameRows(fileRows, serverRows)) << what.toStdString() << "\n file:\n  " << described(fileRows).toStdString()
                                                        << "\n server:\n  " << described(serverRows).toStdString();
        } catch (const std::exception& error) {
            ADD_FAILURE() << what.toStdString() << ": " << error.what() << "\n  " << onTheServer_.sql.toStdString();
        }
    }

    ShipmentsDatabase file;
    // Built from the file's database, so it must stay declared after file. Server translations use
    // this catalog as well.
    engine::DatabaseCatalog catalog{file.database()};
    // The process id keeps test runs going on at the same time from sharing a database name.
    ServerDatabase server{QStringLiteral("tv_queries_%1").arg(QCoreApplication::applicationPid())};
};

TEST_F(ServerQueriesTest, EverySavedQueryGivesTheSameRowsOnBoth)
{
    const QStringList names = file.database().QueryDefNames();
    // Keeps the loop from passing on an empty or badly shortened list of names.
    EXPECT_GE(names.size(), 10);
    for (const QString& name : names) {
        // An update gives no rows for expectSame to compare, and running it here would change the
        // data under the queries that follow.
        if (name.compare(schema::UpdateLateShipmentsQuery, Qt::CaseInsensitive) == 0)
            continue;
        const QString text = file.database().QueryDefs(name)->SQL();
        expectSame(name, engine::sql::translate(text, catalog), engine::sql::translate(text, catalog, onTheServer));
    }
    // The flagging at start-up changes the same rows.
    const QString update = file.database().QueryDefs(schema::UpdateLateShipmentsQuery)->SQL();
    // Run after the loop for that reason; its effect is then read back through a select on both
    // sides.
    onFile(engine::sql::translate(update, catalog).sql, {});
    server.run(engine::sql::translate(update, catalog, onTheServer).sql);
    const QString flags = QStringLiteral("SELECT ShipmentID, Late FROM Shipments ORDER BY ShipmentID");
    expectSame(flags, engine::sql::translate(flags, catalog), engine::sql::translate(flags, catalog, onTheServer));
}

TEST_F(ServerQueriesTest, EveryShipmentViewFiltersTheDaysRowsAlike)
{
    const QString text = file.database().QueryDefs(schema::SelectCurrentShipmentsQuery)->SQL();
    // Translated once per side. The lambda below takes its Statement by value, so each view starts
    // again from the unfiltered day.
    Statement fileDay = engine::sql::translate(text, catalog);
    Statement serverDay = engine::sql::translate(text, catalog, onTheServer);
    for (const views::ShipmentView& view : views::shipmentViews()) {
        const auto filtered = [&](Statement day, const engine::sql::Options& options) {
            const engine::sql::SelectParts& parts = day.select;
            // A view without a filter still needs a condition to fill the second pair of
            // parentheses in the WHERE.
            const QString filter = view.filter.isEmpty()
                ? QStringLiteral("1 = 1")
                : engine::sql::translateExpression(view.filter, catalog, day.tables, day.parameters, parts.aliases, options);
            // The parentheses keep an OR in either condition from regrouping: a OR b AND c would
            // let rows through on a alone. All parts go into one arg call, so a percent marker
            // inside a part is not replaced in turn.
            day.sql = QStringLiteral("SELECT %1 FROM %2 WHERE (%3) AND (%4) ORDER BY %5")
                          .arg(parts.columns, parts.from, parts.where, filter, parts.orderBy);
            return day;
        };
        expectSame(view.tabCaption, filtered(fileDay, {}), filtered(serverDay, onTheServer));
    }
}

} // namespace
