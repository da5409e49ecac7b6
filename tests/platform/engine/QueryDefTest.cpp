/*
 * Creates queries in the fixture's shipment database, runs them and checks the outcome through
 * recordsets, affected-row counts and separate SELECTs. A query is either saved, and then found
 * again by name through the database, or created without a name and kept only through the returned
 * object. Parameters get their values on the query object before it runs, and the same object can
 * run again with new values. Failures are compared by engine error number, where 0 means that
 * nothing was raised.
 */
#include "EngineErrors.h"
#include "ShipmentFixture.h"

#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"

#include <QDate>

using namespace engine;

class QueryDefTest : public ShipmentFixture {};

TEST_F(QueryDefTest, SavedQueryKeepsItsParametersInDeclarationOrderByNameWithoutCase)
{
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 5, QStringLiteral("12/18/2026"));
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 6, QStringLiteral("12/19/2026"));
    db->CreateQueryDef(QStringLiteral("Shipments On"),
                       QStringLiteral("PARAMETERS [ThatDate] DateTime, Who Text(255); SELECT * FROM Shipments "
                                      "WHERE ReqShipDate = [ThatDate] AND Customer = [Who] AND Quantity > [Least]"));
    auto query = db->QueryDefs(QStringLiteral("shipments on"));
    ASSERT_EQ(query->ParameterCount(), 3);
    EXPECT_EQ(query->Parameters(0).Name(), QStringLiteral("ThatDate"));
    EXPECT_EQ(query->Parameters(1).Name(), QStringLiteral("Who"));
    // Least appears only in the WHERE clause, not in the PARAMETERS list, so it still becomes a
    // parameter but comes after the two declared ones.
    EXPECT_EQ(query->Parameters(2).Name(), QStringLiteral("Least"));
    // The failed open must leave the query usable, because the same object gets its values and is
    // opened below.
    EXPECT_EQ(engineErrorOf([&] { query->OpenRecordset(); }), err::TooFewParameters);
    query->Parameters(QStringLiteral("THATDATE")).setValue(QStringLiteral("12/18/2026"));   // text becomes a date
    query->Parameters(QStringLiteral("who")).setValue(QStringLiteral("ACME"));
    query->Parameters(QStringLiteral("least")).setValue(1);
    auto rs = query->OpenRecordset();
    // Only the first shipment passes: its date is 12/18, Acme equals ACME without regard to case,
    // and 5 > 1. The second fails on its date, 12/19.
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("Quantity")).Value().toInt(), 5);
    EXPECT_EQ(engineErrorOf([&] { query->Parameters(QStringLiteral("Nobody")); }), err::ItemNotFound);
}

TEST_F(QueryDefTest, SavedActionQueryRunsByNameAndTemporaryQueriesRunAgain)
{
    db->CreateQueryDef(QStringLiteral("Flag Late"), QStringLiteral("UPDATE Shipments SET Late = Yes WHERE ReqShipDate < #12/18/2026#"));
    auto insert = db->CreateQueryDef(QString(), QStringLiteral("INSERT INTO Shipments (Customer, ReqShipDate) VALUES ([c], [d])"));
    const QDate days[] = {QDate(2026, 12, 1), QDate(2026, 12, 17), QDate(2026, 12, 18)};
    for (const QDate& day : days) {
        insert->Parameters(QStringLiteral("c")).setValue(QStringLiteral("X"));
        insert->Parameters(QStringLiteral("d")).setValue(day);
        insert->Execute();
        EXPECT_EQ(insert->RecordsAffected(), 1);
    }
    EXPECT_FALSE(db->QueryDefNames().contains(QString()));
    db->Execute(QStringLiteral("Flag Late"));
    // December 1 and 17 lie before the 18th. The comparison is strict, so the row dated on the
    // 18th stays unflagged.
    EXPECT_EQ(db->RecordsAffected(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Late = Yes")), 2);
}

// A statement kept prepared and run again on a later day compares with that day.
TEST_F(QueryDefTest, DateIsTodayOfEachRunOfAStatementKeptPrepared)
{
    for (const QDate& day : {QDate(2026, 12, 1), QDate(2026, 12, 10), QDate(2026, 12, 20)})
        addShipment(QStringLiteral("X"), QStringLiteral("J-100"), 1, day.toString(QStringLiteral("M/d/yyyy")));
    // Late = No leaves out rows flagged by an earlier run, so each run affects just the row that
    // has newly passed: December 1, then 10, then 20. Without it the counts would be 1, 2 and 3.
    auto flag = db->CreateQueryDef(QString(), QStringLiteral("UPDATE Shipments SET Late = Yes WHERE Late = No AND ReqShipDate < Date()"));
    struct Case {
        QDate today;
        int flagged;
    };
    for (const Case c : {Case{QDate(2026, 12, 5), 1}, Case{QDate(2026, 12, 15), 1}, Case{QDate(2026, 12, 25), 1}}) {
        // The fixed time is static state that outlasts the loop, so it must be released
        // afterwards. EXPECT rather than ASSERT below keeps a wrong count from leaving the test
        // before that.
        runtime::Clock::fix(c.today.startOfDay().addSecs(3600));
        flag->Execute();
        EXPECT_EQ(flag->RecordsAffected(), c.flagged) << c.today.toString().toStdString();
    }
    runtime::Clock::release();
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Late = Yes")), 3);
}

TEST_F(QueryDefTest, NamesAreUniqueAndTextIsCheckedWhenSaved)
{
    db->CreateQueryDef(QStringLiteral("Q"), QStringLiteral("SELECT * FROM Shipments"));
    EXPECT_EQ(engineErrorOf([&] { db->CreateQueryDef(QStringLiteral("q"), QStringLiteral("SELECT 1")); }), err::NameTaken);
    // Queries and tables share one set of names, so a query cannot take the name of a table.
    EXPECT_EQ(engineErrorOf([&] { db->CreateQueryDef(QStringLiteral("Shipments"), QStringLiteral("SELECT 1")); }), err::NameTaken);
    // Any error number will do here; what matters is that text that does not parse is refused at
    // creation and leaves no entry behind.
    EXPECT_NE(engineErrorOf([&] { db->CreateQueryDef(QStringLiteral("Bad"), QStringLiteral("SELECT FROM WHERE")); }), 0);
    EXPECT_FALSE(db->QueryDefNames().contains(QStringLiteral("Bad")));
    EXPECT_EQ(engineErrorOf([&] { db->QueryDefs(QStringLiteral("Missing")); }), err::ItemNotFound);
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("SELECT * FROM Shipments")); }), err::CannotExecuteSelect);
    db->DeleteQueryDef(QStringLiteral("q"));
    EXPECT_TRUE(db->QueryDefNames().isEmpty());
}

TEST_F(QueryDefTest, SavedQueriesSurviveReopeningTheFile)
{
    db->CreateQueryDef(QStringLiteral("Get Jobs"), QStringLiteral("SELECT [Job Number] FROM [Job Lookup Table] ORDER BY [Job Number]"));
    db->Close();
    // The new handle replaces the closed one in db, so the query text and the two jobs must come
    // from the file.
    db = dbEngine.OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("Get Jobs"));
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("J-100"));
}
