// Saved and temporary queries on either backend: their names, texts and parameters, action
// queries run by name and again, and what they read back.

#include "EngineErrors.h"
#include "ShipmentFixture.h"
#include "StatementRows.h"

#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/postgres/ServerSchema.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"

#include <QDate>

using namespace engine;

// Each test runs on a file and on a server, through `db` of the fixture.
class QueryDefTest : public ShipmentCase {
protected:
    // The program's clock stands still at `now`, and on the server the session's Date(),
    // Now() and Time() with it.
    void fixClock(const QDateTime& now)
    {
        // Holds for the whole process, so a test that calls this must release the clock before it
        // ends.
        runtime::Clock::fix(now);
        // On a file the engine's own clock is enough. The server works out Date() in its session,
        // which does not see that clock.
        if (GetParam() != Backend::Server)
            return;
        // The name of the setting is put into the text and the time is bound as $1. The last
        // argument false makes the value last for the session; with true it would end with the
        // transaction.
        const auto set = db->backend().prepare(
            QStringLiteral("SELECT set_config('%1', $1, false)").arg(QLatin1String(postgres::ClockSetting)));
        set->bind(1, runtime::CanonicalDateText(now));
        // The statement takes effect only when it is stepped.
        set->step();
    }
};

TEST_P(QueryDefTest, SavedQueryKeepsItsParametersInDeclarationOrderByNameWithoutCase)
{
    // The two shipments differ in date and quantity. Both quantities are above the 1 given for
    // Least, so the date alone has to leave out the second.
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 5, QStringLiteral("12/18/2026"));
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 6, QStringLiteral("12/19/2026"));
    // [Least] is not declared, so it is a parameter found in the text and comes after the two
    // declared ones, at index 2.
    db->CreateQueryDef(QStringLiteral("Shipments On"),
                       QStringLiteral("PARAMETERS [ThatDate] DateTime, Who Text(255); SELECT * FROM Shipments "
                                      "WHERE ReqShipDate = [ThatDate] AND Customer = [Who] AND Quantity > [Least]"));
    auto query = db->QueryDefs(QStringLiteral("shipments on"));
    ASSERT_EQ(query->ParameterCount(), 3);
    EXPECT_EQ(query->Parameters(0).Name(), QStringLiteral("ThatDate"));
    EXPECT_EQ(query->Parameters(1).Name(), QStringLiteral("Who"));
    EXPECT_EQ(query->Parameters(2).Name(), QStringLiteral("Least"));
    // No parameter has a value yet, and a missing value is an error, not Null.
    EXPECT_EQ(engineErrorOf([&] { query->OpenRecordset(); }), err::TooFewParameters);
    query->Parameters(QStringLiteral("THATDATE")).setValue(QStringLiteral("12/18/2026"));   // text becomes a date
    query->Parameters(QStringLiteral("who")).setValue(QStringLiteral("ACME"));
    query->Parameters(QStringLiteral("least")).setValue(1);
    auto rs = query->OpenRecordset();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("Quantity")).Value().toInt(), 5);
    EXPECT_EQ(engineErrorOf([&] { query->Parameters(QStringLiteral("Nobody")); }), err::ItemNotFound);
}

TEST_P(QueryDefTest, ActionQueriesTakeTheirParametersRunByNameAndRunAgain)
{
    db->CreateQueryDef(QStringLiteral("Add Shipment"),
                       QStringLiteral("PARAMETERS Who Text(255), Qty Long, Due DateTime; "
                                      "INSERT INTO Shipments (Customer, Quantity, ReqShipDate, Late) VALUES ([Who], [Qty], [Due], No)"));
    db->CreateQueryDef(QStringLiteral("Flag Late"),
                       QStringLiteral("PARAMETERS Before DateTime; UPDATE Shipments SET Late = Yes WHERE ReqShipDate < [Before]"));
    db->CreateQueryDef(QStringLiteral("Clear Late"), QStringLiteral("UPDATE Shipments SET Late = No WHERE Late = Yes"));
    // The names come back sorted: Clear Late was saved after Flag Late but is listed before it.
    EXPECT_EQ(db->QueryDefNames(),
              (QStringList{QStringLiteral("Add Shipment"), QStringLiteral("Clear Late"), QStringLiteral("Flag Late")}));

    // Values of any form become the declared types: text to a number and to a date.
    const struct {
        const char* who;
        QVariant quantity;
        QVariant due;
    } added[] = {
        {"A", QStringLiteral("12"), QStringLiteral("12/1/2026")},
        {"B", 7, QDate(2026, 12, 17)},
        {"C", 3.0, QStringLiteral("2026-12-18")},
    };
    // One object serves all three rows, each run replacing the values of the run before.
    const auto add = db->QueryDefs(QStringLiteral("add shipment"));
    for (const auto& row : added) {
        add->Parameters(QStringLiteral("who")).setValue(QString::fromUtf8(row.who));
        add->Parameters(QStringLiteral("Qty")).setValue(row.quantity);
        add->Parameters(QStringLiteral("Due")).setValue(row.due);
        add->Execute();
        EXPECT_EQ(add->RecordsAffected(), 1) << row.who;
    }
    // setValue accepts the text; the conversion to the declared Long fails when the query runs.
    add->Parameters(QStringLiteral("Qty")).setValue(QStringLiteral("many"));
    EXPECT_EQ(engineErrorOf([&] { add->Execute(); }), err::ConversionError);

    // A temporary query has no name among the saved ones; its undeclared parameters take
    // the values they are given, run after run.
    const auto insert = db->CreateQueryDef(QString(), QStringLiteral("INSERT INTO Shipments (Customer, ReqShipDate) VALUES ([c], [d])"));
    for (const QDate& day : {QDate(2026, 11, 30), QDate(2026, 12, 18)}) {
        insert->Parameters(QStringLiteral("c")).setValue(QStringLiteral("X"));
        insert->Parameters(QStringLiteral("d")).setValue(day);
        insert->Execute();
        EXPECT_EQ(insert->RecordsAffected(), 1);
    }
    EXPECT_FALSE(db->QueryDefNames().contains(QString()));

    const auto flag = db->QueryDefs(QStringLiteral("Flag Late"));
    EXPECT_EQ(engineErrorOf([&] { flag->Execute(); }), err::TooFewParameters);
    // Running a query by name leaves no place to give it values, so one with parameters fails with
    // the same number.
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("Flag Late")); }), err::TooFewParameters);
    flag->Parameters(QStringLiteral("Before")).setValue(QStringLiteral("12/18/2026"));
    flag->Execute();
    // The comparison is strict: 11/30, 12/1 and 12/17 lie before 12/18, and the two shipments of
    // 12/18 stay as they are.
    EXPECT_EQ(flag->RecordsAffected(), 3);
    // Yes reads back as -1 and No as 0. The X rows were inserted without Quantity and Late: the
    // first stays Null, while Late reads 0 in the one not flagged.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Customer, Quantity, ReqShipDate, Late FROM Shipments ORDER BY ReqShipDate, Customer")),
              (QStringList{QStringLiteral("X|Null|2026-11-30 00:00:00|-1"), QStringLiteral("A|12|2026-12-01 00:00:00|-1"),
                           QStringLiteral("B|7|2026-12-17 00:00:00|-1"), QStringLiteral("C|3|2026-12-18 00:00:00|0"),
                           QStringLiteral("X|Null|2026-12-18 00:00:00|0")}));

    // Execute takes the name of a saved action query in place of SQL, in any case, and the count
    // is then asked of the database.
    db->Execute(QStringLiteral("clear late"));
    EXPECT_EQ(db->RecordsAffected(), 3);
    // The prepared statement kept by the query runs again with the values it is given now.
    flag->Parameters(QStringLiteral("Before")).setValue(QDate(2026, 12, 2));
    flag->Execute();
    // Only 11/30 and 12/1 lie before 12/2. With the value of the first run still bound the count
    // would be 3.
    EXPECT_EQ(flag->RecordsAffected(), 2);
}

// A statement kept prepared and run again on a later day compares with that day.
TEST_P(QueryDefTest, DateIsTodayOfEachRunOfAStatementKeptPrepared)
{
    for (const QDate& day : {QDate(2026, 12, 1), QDate(2026, 12, 10), QDate(2026, 12, 20)})
        addShipment(QStringLiteral("X"), QStringLiteral("J-100"), 1, day.toString(QStringLiteral("M/d/yyyy")));
    // Late = No leaves out the rows flagged by earlier runs, so each count shows only what the new
    // day adds.
    auto flag = db->CreateQueryDef(QString(), QStringLiteral("UPDATE Shipments SET Late = Yes WHERE Late = No AND ReqShipDate < Date()"));
    struct Case {
        QDate today;
        int flagged;
    };
    // On 12/5 the shipment of 12/1 is past, on 12/15 that of 12/10 too, on 12/25 the last. Were
    // Date() fixed when the statement was prepared, the second run would flag 0.
    for (const Case c : {Case{QDate(2026, 12, 5), 1}, Case{QDate(2026, 12, 15), 1}, Case{QDate(2026, 12, 25), 1}}) {
        fixClock(c.today.startOfDay().addSecs(3600));
        flag->Execute();
        EXPECT_EQ(flag->RecordsAffected(), c.flagged) << c.today.toString().toStdString();
    }
    // Later tests in the same process would otherwise still see 12/25.
    runtime::Clock::release();
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Late = Yes")), 3);
}

TEST_P(QueryDefTest, SavedQueriesKeepTheirNamesTextAndPlaceUntilDeleted)
{
    // Of 40, 3 and 25 the first text of the query takes 40 and 25, and the changed one only 40.
    db->Execute(QStringLiteral("INSERT INTO Shipments (Customer, Quantity) VALUES ('Acme', 40)"));
    db->Execute(QStringLiteral("INSERT INTO Shipments (Customer, Quantity) VALUES ('Orvanta', 3)"));
    db->Execute(QStringLiteral("INSERT INTO Shipments (Customer, Quantity) VALUES ('Acme', 25)"));
    db->CreateQueryDef(QStringLiteral("Big Orders"), QStringLiteral("SELECT Customer, Quantity FROM Shipments WHERE Quantity > 10"));
    // Names are unique among the tables and queries without regard to case; text is checked
    // when it is saved.
    EXPECT_EQ(engineErrorOf([&] { db->CreateQueryDef(QStringLiteral("big orders"), QStringLiteral("SELECT 1")); }), err::NameTaken);
    // A query may not take the name of a table either.
    EXPECT_EQ(engineErrorOf([&] { db->CreateQueryDef(QStringLiteral("Shipments"), QStringLiteral("SELECT 1")); }), err::NameTaken);
    EXPECT_NE(engineErrorOf([&] { db->CreateQueryDef(QStringLiteral("Bad"), QStringLiteral("SELECT FROM WHERE")); }), 0);
    // None of the three refused calls left a query behind.
    EXPECT_EQ(db->QueryDefNames(), QStringList{QStringLiteral("Big Orders")});
    EXPECT_EQ(engineErrorOf([&] { db->QueryDefs(QStringLiteral("Missing")); }), err::ItemNotFound);
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Quantity FROM [Big Orders] ORDER BY Quantity")),
              (QStringList{QStringLiteral("25"), QStringLiteral("40")}));

    // Setting the text of a saved query stores it at once; there is no separate step to save it.
    db->QueryDefs(QStringLiteral("BIG ORDERS"))->setSQL(QStringLiteral("SELECT Customer, Quantity FROM Shipments WHERE Quantity > 30"));
    EXPECT_EQ(db->savedQueryText(QStringLiteral("Big Orders")), QStringLiteral("SELECT Customer, Quantity FROM Shipments WHERE Quantity > 30"));
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Quantity FROM [Big Orders]")), QStringList{QStringLiteral("40")});

    db->DeleteQueryDef(QStringLiteral("big orders"));
    EXPECT_TRUE(db->QueryDefNames().isEmpty());
    EXPECT_EQ(engineErrorOf([&] { db->DeleteQueryDef(QStringLiteral("Big Orders")); }), err::ItemNotFound);
    // As the source of a SELECT a missing name has another number than when it is asked for as a
    // query.
    EXPECT_EQ(engineErrorOf([&] { rowsOf(*db, QStringLiteral("SELECT * FROM [Big Orders]")); }), err::InputNotFound);
    // The name is free again.
    db->CreateQueryDef(QStringLiteral("Big Orders"), QStringLiteral("SELECT Customer FROM Shipments WHERE Quantity > 100"));
    // No quantity is above 100, so the empty result shows that the new text is used and nothing of
    // the deleted one.
    EXPECT_TRUE(rowsOf(*db, QStringLiteral("SELECT * FROM [Big Orders]")).isEmpty());
}

TEST_P(QueryDefTest, SavedQueriesSurviveReopeningTheDatabase)
{
    db->CreateQueryDef(QStringLiteral("Get Jobs"), QStringLiteral("SELECT [Job Number] FROM [Job Lookup Table] ORDER BY [Job Number]"));
    db->Close();
    // The new object replaces the fixture's `db`, so nothing goes on using the closed one.
    db = dbEngine.OpenDatabase(path);
    // OpenRecordset takes the name of a saved query where it takes SQL.
    auto rs = db->OpenRecordset(QStringLiteral("Get Jobs"));
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("J-100"));
}

// googletest runs the TEST_P cases of a suite only when the suite is instantiated with its
// parameters.
INSTANTIATE_BOTH_BACKENDS(QueryDefTest);
