/*
 * Checks what a workspace's transactions undo and keep. The work goes through record sets,
 * statements and a second database object, while BeginTrans, CommitTrans and Rollback are called
 * on workspace 0, which the fixture's db belongs to. Afterwards the rows are read again to see
 * which changes remain. Errors in the middle are included, both a rejected field value and a
 * statement that fails partway.
 */
#include "EngineErrors.h"
#include "ShipmentFixture.h"

#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"

#include <sqlite3.h>

using namespace engine;

class TransactionTest : public ShipmentFixture {};

TEST_F(TransactionTest, RollbackUndoesRecordSetChangesAndStatements)
{
    // Added before BeginTrans, so this row and its quantity of 500 must outlast the rollback.
    const qint64 id = addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 500);
    Workspace& ws = dbEngine.Workspaces(0);
    ws.BeginTrans();
    auto rs = db->OpenRecordset(ShipmentView);
    rs->Edit();
    rs->Fields(QStringLiteral("Quantity")).setValue(100);
    rs->Update();
    rs->AddNew();
    rs->Fields(QStringLiteral("Customer")).setValue(QStringLiteral("Split"));
    rs->Update();
    db->Execute(QStringLiteral("UPDATE Shipments SET Comments = 'changed'"));
    // Reading inside the transaction already sees its changes: the first shipment and the one just
    // added.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments")), 2);
    ws.Rollback();

    auto after = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments"), dbOpenSnapshot);
    ASSERT_EQ(after->RecordCount(), 1);
    EXPECT_EQ(after->Fields(QStringLiteral("ShipmentID")).Value().toLongLong(), id);
    EXPECT_EQ(after->Fields(QStringLiteral("Quantity")).Value().toInt(), 500);
    // The UPDATE had no condition and reached the old row too, so its Comments must be Null again.
    EXPECT_TRUE(after->Fields(QStringLiteral("Comments")).Value().isNull());
    // The open dynaset reads the rows again instead of showing the undone values.
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields(QStringLiteral("Quantity")).Value().toInt(), 500);
}

TEST_F(TransactionTest, CommitKeepsEverythingAndNestedLevelsRollBackAlone)
{
    Workspace& ws = dbEngine.Workspaces(0);
    ws.BeginTrans();
    addShipment(QStringLiteral("Outer"), QStringLiteral("J-100"), 1);
    ws.BeginTrans();
    addShipment(QStringLiteral("Inner"), QStringLiteral("J-100"), 2);
    // Rollback ends the inner level and leaves the outer one open, with its row still pending.
    ws.Rollback();
    ws.CommitTrans();
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Customer = 'Outer'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Customer = 'Inner'")), 0);
    // Two levels were begun and two were ended, so a third call finds none.
    EXPECT_EQ(engineErrorOf([&] { ws.CommitTrans(); }), err::NoTransaction);
}

TEST_F(TransactionTest, AFailureInTheMiddleCanBeRolledBackLeavingNothingHalfWritten)
{
    addShipment(QStringLiteral("A"), QStringLiteral("J-100"), 10);
    addShipment(QStringLiteral("B"), QStringLiteral("J-100"), 20);
    Workspace& ws = dbEngine.Workspaces(0);
    ws.BeginTrans();
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments ORDER BY Customer"));
    rs->Edit();
    // The first row by customer is A, whose quantity goes from 10 to 5 and is written before the
    // failure.
    rs->Fields(QStringLiteral("Quantity")).setValue(5);
    rs->Update();
    rs->MoveNext();
    rs->Edit();
    // The conversion fails when the value is set, so Update is never reached and the second row
    // stays in edit.
    const int failure = engineErrorOf([&] { rs->Fields(QStringLiteral("Quantity")).setValue(QStringLiteral("lots")); });
    EXPECT_EQ(failure, err::ConversionError);
    ws.Rollback();
    // Finding both 10 and 20 shows that A's finished change was undone along with the broken edit
    // of B.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Quantity IN (10, 20)")), 2);
}

TEST_F(TransactionTest, DatabaseOpenedDuringATransactionJoinsIt)
{
    Workspace& ws = dbEngine.Workspaces(0);
    ws.BeginTrans();
    // The second database is opened through the same workspace, so its insert falls under the
    // transaction begun before it.
    auto second = ws.OpenDatabase(path);
    second->Execute(QStringLiteral("INSERT INTO Shipments (Customer) VALUES ('Joined')"));
    ws.Rollback();
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments")), 0);
}

// A table another program made, without the file's own checks: a statement refused on its
// second row inside a transaction leaves its first row as it was when the work commits.
TEST_F(TransactionTest, ARefusedStatementInsideATransactionChangesNoRowOfATableWithoutChecks)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE Plain (Id INTEGER PRIMARY KEY, Q INTEGER, C TEXT(10));"
                                "INSERT INTO Plain VALUES (1, 1, 'a'), (2, 2, 'b'), (3, 3, 'c');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    Workspace& ws = dbEngine.Workspaces(0);
    // The UPDATE gives row 1 the value 5 before 'many' fails on row 2. The INSERT can add rows for
    // Id 1 and 2 before it fails on 3. Either way there is partial work to take back.
    for (const char* statement : {"UPDATE Plain SET C = 'x', Q = IIf(Id = 2, 'many', 5)",
                                  "INSERT INTO Plain (C, Q) SELECT 'y', IIf(Id = 3, 'many', Id) FROM Plain"}) {
        ws.BeginTrans();
        EXPECT_EQ(engineErrorOf([&] { db->Execute(QString::fromLatin1(statement)); }), err::ConversionError) << statement;
        // Committing, not rolling back, shows that the failed statement took back its own work and
        // left the transaction usable.
        ws.CommitTrans();
        // Each row is folded into one text of Id, colon, Q and C, such as 1:1a, so a single
        // comparison covers the whole table, including extra rows.
        auto rows = db->OpenRecordset(QStringLiteral("SELECT Id & ':' & Q & C AS R FROM Plain ORDER BY Id"), dbOpenSnapshot);
        QStringList seen;
        for (; !rows->IsEOF(); rows->MoveNext())
            seen << rows->Fields(0).Value().toString();
        EXPECT_EQ(seen.join(u','), QStringLiteral("1:1a,2:2b,3:3c")) << statement;
    }
}
