/*
 * Translates DELETE, UPDATE, INSERT and SELECT INTO statements of the engine's dialect and checks
 * both the resulting Statement and its effect on the rows. The test database serves translate as
 * its second argument and also executes: query takes dialect text, run and exec take SQLite's SQL.
 * Each test starts with newly filled shipment tables. Results are compared as one text, with rows
 * separated by ";" and columns by "|".
 */
#include "ShipmentTables.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using engine::sql::Statement;
using engine::sql::translate;

namespace {

class ActionTest : public ::testing::Test {
protected:
    // Sorted, because SQLite promises no row order without ORDER BY and the ids are compared as
    // one text such as "1;2;3".
    QString shipments() { return text(db.run("SELECT ShipmentID FROM Shipments ORDER BY ShipmentID")); }

    TestDatabase db{ShipmentTables};
};

TEST_F(ActionTest, DeleteStarFromEmptiesTheTable)
{
    const Statement statement = translate("Delete * from Shipments;", db);
    EXPECT_EQ(statement.kind, Statement::Kind::Delete);
    EXPECT_EQ(statement.targetTable, QStringLiteral("Shipments"));
    db.query("Delete * from Shipments;");
    EXPECT_EQ(shipments(), QString());
}

TEST_F(ActionTest, DeleteWithConditionsRemovesOnlyMatchingRows)
{
    // Each delete works on what the one before left: shipment 4 is canceled, 'ups' matches the
    // stored UPS of shipment 3 regardless of case, and the parameter picks shipment 2.
    db.query("DELETE FROM Shipments WHERE Canceled = Yes");
    EXPECT_EQ(shipments(), QStringLiteral("1;2;3"));
    db.query("DELETE Shipments.* FROM Shipments WHERE Shipments.Carrier = 'ups'");
    EXPECT_EQ(shipments(), QStringLiteral("1;2"));
    db.query("DELETE FROM Shipments AS s WHERE s.ShipmentID = [Which]", {{"Which", 2}});
    EXPECT_EQ(shipments(), QStringLiteral("1"));
}

TEST_F(ActionTest, DeleteThroughAJoinRemovesRowsOfTheNamedTable)
{
    const Statement statement = translate(
        "DELETE s.* FROM Shipments AS s INNER JOIN [Job Lookup Table] AS j ON s.JobNum = j.[Job Number] WHERE s.Quantity < 100", db);
    // The target is the real table name behind the alias s. The joined table only selects rows and
    // must keep its own, which the count at the end checks.
    EXPECT_EQ(statement.targetTable, QStringLiteral("Shipments"));
    db.run(statement.sql);
    EXPECT_EQ(shipments(), QStringLiteral("1;2"));
    EXPECT_EQ(text(db.run("SELECT Count(*) FROM \"Job Lookup Table\"")), QStringLiteral("1"));
}

TEST_F(ActionTest, UpdateSetsColumnsWrittenWithOrWithoutTheirTable)
{
    const Statement statement = translate(
        "UPDATE Shipments SET Shipments.Late = Yes, [Carrier] = 'FedEx' & '!' WHERE Shipments.ActShipDate IS NULL"
        " AND Shipments.ReqShipDate < #7/6/2006#", db);
    EXPECT_EQ(statement.kind, Statement::Kind::Update);
    EXPECT_EQ(statement.targetTable, QStringLiteral("Shipments"));
    db.run(statement.sql);
    // Yes is stored as -1 and & joins the two texts to "FedEx!". Shipments 3 and 4 fail the
    // conditions, so both columns keep their values there.
    EXPECT_EQ(text(db.run("SELECT ShipmentID, Late, Carrier FROM Shipments ORDER BY ShipmentID")),
              QStringLiteral("1|-1|FedEx!;2|-1|FedEx!;3|0|UPS;4|0|UPS"));
}

TEST_F(ActionTest, UpdateThroughAnInnerJoin)
{
    db.query("UPDATE Shipments INNER JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number]"
             " SET Shipments.WorkOrder = [Job Lookup Table].[Job Description] WHERE Shipments.Quantity > [Least]",
             {{"Least", 35}});
    // Shipments 1 and 4 match a job and exceed 35, so they take its description; 2 and 3 keep
    // their old work orders.
    EXPECT_EQ(text(db.run("SELECT WorkOrder FROM Shipments ORDER BY ShipmentID")), QStringLiteral("Bracket;WO2;WO3;Bracket"));
}

TEST_F(ActionTest, InsertValuesAndInsertSelect)
{
    // Dates between # signs are read month first, so #1/2/2006# is stored as 2 January.
    db.query("INSERT INTO POTable (PONumber, PODate) VALUES ('PO-7', #1/2/2006#)");
    // Shipments 3 and 4 both have UPS, but DISTINCT lets one row through. PODate is not in the
    // column list and stays NULL.
    db.query("INSERT INTO POTable (POTable.PONumber) SELECT DISTINCT Carrier FROM Shipments WHERE Carrier = [Truck]", {{"Truck", "UPS"}});
    EXPECT_EQ(text(db.run("SELECT PONumber, PODate FROM POTable ORDER BY PONumber")),
              QStringLiteral("PO-7|2006-01-02 00:00:00;UPS|NULL"));
    const Statement statement = translate("INSERT INTO POTable (PONumber) SELECT CustomerPO FROM Shipments", db);
    EXPECT_EQ(statement.kind, Statement::Kind::Insert);
    EXPECT_EQ(statement.targetTable, QStringLiteral("POTable"));
    // targetTable says where the rows go, select.baseTable where they come from.
    EXPECT_EQ(statement.select.baseTable, QStringLiteral("Shipments"));
}

TEST_F(ActionTest, CorrelatedInsertAddsEachDistinctPurchaseOrderOnce)
{
    const QString insert = QStringLiteral(
        "INSERT INTO POTable (PONumber) SELECT DISTINCT CustomerPO From Shipments WHERE ((Shipments.Customer='Virirezuzo') "
        "AND ((select count(*) from POTable as p1 Where p1.PONumber = shipments.CustomerPO) = 0));");
    // PO-2 is there beforehand with a date, so the first insert may add PO-1 only, and the date
    // shows that the old row was not replaced. By the second run the subquery counts 1 for both
    // orders, so nothing is added.
    db.exec("INSERT INTO POTable VALUES ('PO-2', '2006-06-01 00:00:00')");
    db.query(insert);
    db.query(insert);
    EXPECT_EQ(text(db.run("SELECT PONumber, PODate FROM POTable ORDER BY PONumber")),
              QStringLiteral("PO-1|NULL;PO-2|2006-06-01 00:00:00"));
}

TEST_F(ActionTest, SelectIntoAnotherFileGivesTheSourceSelect)
{
    const Statement statement = translate(
        "PARAMETERS LowDate DateTime; SELECT Shipments.CustomerPO, Shipments.Quantity INTO Report IN 'c:\\netdata\\kelvane\\reports.mdb' "
        "FROM Shipments WHERE Shipments.ReqShipDate >= [LowDate] ORDER BY Shipments.Quantity", db);
    EXPECT_EQ(statement.kind, Statement::Kind::SelectInto);
    EXPECT_EQ(statement.targetTable, QStringLiteral("Report"));
    EXPECT_EQ(statement.targetDatabase, QStringLiteral("c:\\netdata\\kelvane\\reports.mdb"));
    EXPECT_EQ(statement.parameters, QStringList{"LowDate"});
    // The SQL of a SELECT INTO returns the source rows and doesn't create Report; the target is
    // found only in targetTable and targetDatabase. The value is bound by position, in the order
    // of parameters.
    EXPECT_EQ(text(db.run(statement.sql, {"2006-07-05 00:00:00"})), QStringLiteral("PO-1|20;PO-2|30"));
    EXPECT_EQ(statement.select.baseTable, QStringLiteral("Shipments"));
}

TEST_F(ActionTest, SelectIntoThisDatabaseHasNoTargetFile)
{
    const Statement statement = translate("SELECT * INTO Copy FROM Shipments", db);
    EXPECT_EQ(statement.kind, Statement::Kind::SelectInto);
    EXPECT_EQ(statement.targetTable, QStringLiteral("Copy"));
    // An empty targetDatabase is what tells this case from a target in another file.
    EXPECT_TRUE(statement.targetDatabase.isEmpty());
}

TEST_F(ActionTest, InsertIntoAnotherFileQualifiesTheTarget)
{
    // An attached in-memory database plays the other file. It must be attached before the SQL
    // runs, because the third argument of translate puts its schema name "cache" in front of the
    // table, while targetDatabase keeps the path exactly as written.
    db.exec("ATTACH ':memory:' AS cache; CREATE TABLE cache.Report (PO TEXT)");
    const Statement statement = translate(
        "INSERT INTO Report IN 'C:\\NETDATA\\KELVANE\\REPORTS.MDB' (PO) SELECT CustomerPO FROM Shipments WHERE ShipmentID = 3",
        db, {QStringLiteral("cache")});
    EXPECT_EQ(statement.kind, Statement::Kind::Insert);
    EXPECT_EQ(statement.targetDatabase, QStringLiteral("C:\\NETDATA\\KELVANE\\REPORTS.MDB"));
    EXPECT_TRUE(statement.sql.contains(QLatin1String("INSERT INTO \"cache\".\"Report\"")));
    db.run(statement.sql);
    EXPECT_EQ(text(db.run("SELECT PO FROM cache.Report")), QStringLiteral("PO-2"));
}

} // namespace
