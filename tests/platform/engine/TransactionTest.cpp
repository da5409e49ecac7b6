// Workspace transactions on either backend: what a rollback undoes, nested levels, a
// failure in the middle, a database opened during one, and a refused statement inside one.

#include "EngineErrors.h"
#include "ShipmentFixture.h"
#include "StatementRows.h"

#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"

using namespace engine;

// Runs each test once per backend. Transactions are driven through workspace 0 of dbEngine while
// the statements go through db, so the tests also show that both work on the same transaction.
class TransactionTest : public ShipmentCase {
protected:
    // The text goes between the quotes as it is, so callers pass names without an apostrophe.
    void add(const QString& customer)
    {
        db->Execute(QStringLiteral("INSERT INTO Shipments (Customer) VALUES ('%1')").arg(customer));
    }

    // Sorted by name, so the expected lists do not depend on the order in which rows were added.
    QStringList customers() { return rowsOf(*db, QStringLiteral("SELECT Customer FROM Shipments ORDER BY Customer")); }
};

TEST_P(TransactionTest, RollbackUndoesRecordSetChangesAndStatements)
{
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
    // Inside the transaction its own changes are visible: the edited Acme row and the added Split
    // row make 2.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments")), 2);
    ws.Rollback();

    // A new snapshot shows what the rollback left. The row count is asserted first because the
    // field reads below need a current row.
    auto after = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments"), dbOpenSnapshot);
    ASSERT_EQ(after->RecordCount(), 1);
    EXPECT_EQ(after->Fields(QStringLiteral("ShipmentID")).Value().toLongLong(), id);
    EXPECT_EQ(after->Fields(QStringLiteral("Quantity")).Value().toInt(), 500);
    EXPECT_TRUE(after->Fields(QStringLiteral("Comments")).Value().isNull());
    // The open dynaset reads the rows again instead of showing the undone values.
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields(QStringLiteral("Quantity")).Value().toInt(), 500);
}

TEST_P(TransactionTest, NestedLevelsKeepOrUndoTheirOwnRowsAndDesign)
{
    Workspace& ws = dbEngine.Workspaces(0);
    ws.BeginTrans();
    add(QStringLiteral("Outer"));
    ws.BeginTrans();
    add(QStringLiteral("Inner"));
    // A design change inside level 2 has to go with the rows of that level.
    db->Execute(QStringLiteral("CREATE TABLE Scratch (N LONG)"));
    EXPECT_TRUE(db->TableDefNames().contains(QStringLiteral("Scratch")));
    EXPECT_EQ(ws.transactionLevel(), 2);
    // Ends level 2 only: Inner and Scratch are gone, while Outer still waits at level 1.
    ws.Rollback();
    EXPECT_FALSE(db->TableDefNames().contains(QStringLiteral("Scratch")));
    ws.BeginTrans();
    add(QStringLiteral("Second"));
    ws.CommitTrans();
    // The commit above closes the second inner level; this one closes the outer level, and only
    // now is the level back to 0.
    ws.CommitTrans();
    EXPECT_EQ(ws.transactionLevel(), 0);
    EXPECT_EQ(customers(), (QStringList{QStringLiteral("Outer"), QStringLiteral("Second")}));

    ws.BeginTrans();
    db->Execute(QStringLiteral("DELETE FROM Shipments"));
    EXPECT_EQ(db->RecordsAffected(), 2);
    EXPECT_TRUE(customers().isEmpty());
    ws.Rollback();
    EXPECT_EQ(customers(), (QStringList{QStringLiteral("Outer"), QStringLiteral("Second")}));
    // At level 0 there is nothing to end, so both calls must report an error instead of passing
    // silently.
    EXPECT_EQ(engineErrorOf([&] { ws.CommitTrans(); }), err::NoTransaction);
    EXPECT_EQ(engineErrorOf([&] { ws.Rollback(); }), err::NoTransaction);
}

TEST_P(TransactionTest, AFailureInTheMiddleCanBeRolledBackLeavingNothingHalfWritten)
{
    addShipment(QStringLiteral("A"), QStringLiteral("J-100"), 10);
    addShipment(QStringLiteral("B"), QStringLiteral("J-100"), 20);
    Workspace& ws = dbEngine.Workspaces(0);
    ws.BeginTrans();
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments ORDER BY Customer"));
    // A newly opened record set stands on its first row, so this edits A and turns 10 into 5.
    rs->Edit();
    rs->Fields(QStringLiteral("Quantity")).setValue(5);
    rs->Update();
    rs->MoveNext();
    rs->Edit();
    // The conversion is refused when the value is set, before any Update, so the rollback below
    // comes while the edit of B is still open.
    const int failure = engineErrorOf([&] { rs->Fields(QStringLiteral("Quantity")).setValue(QStringLiteral("lots")); });
    EXPECT_EQ(failure, err::ConversionError);
    ws.Rollback();
    // Had A kept its 5, only B would match and the count would be 1.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Quantity IN (10, 20)")), 2);
}

TEST_P(TransactionTest, DatabaseOpenedDuringATransactionJoinsIt)
{
    Workspace& ws = dbEngine.Workspaces(0);
    ws.BeginTrans();
    // Opened at level 1 and never committed by itself; its row is visible through db at once and
    // vanishes with the workspace's rollback.
    auto second = ws.OpenDatabase(path);
    second->Execute(QStringLiteral("INSERT INTO Shipments (Customer) VALUES ('Joined')"));
    EXPECT_EQ(customers(), QStringList{QStringLiteral("Joined")});
    ws.Rollback();
    EXPECT_TRUE(customers().isEmpty());
}

// A refused statement inside a transaction undoes only itself and the rest commits, also
// in a table another program made without the engine's own checks, where a statement is
// refused on its second row: its first row stays as it was.
TEST_P(TransactionTest, ARefusedStatementInsideATransactionUndoesOnlyItself)
{
    Workspace& ws = dbEngine.Workspaces(0);
    ws.BeginTrans();
    add(QStringLiteral("A"));
    // One refusal over a value and one over the design; A, added before them, and B, added after,
    // must both survive.
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("UPDATE Shipments SET Quantity = 'lots'")); }), err::ConversionError);
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("CREATE TABLE Shipments (N LONG)")); }), err::TableExists);
    add(QStringLiteral("B"));
    ws.CommitTrans();
    EXPECT_EQ(customers(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // The server spelling quotes its names to keep their case. Both forms number Id themselves,
    // which gives the three rows added below the Ids 1, 2 and 3.
    runAsAnotherProgram(GetParam() == Backend::File
                            ? QStringLiteral("CREATE TABLE Plain (Id INTEGER PRIMARY KEY, Q INTEGER, C TEXT(10))")
                            : QStringLiteral("CREATE TABLE \"Plain\" (\"Id\" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                                             "\"Q\" integer, \"C\" varchar(10))"));
    runAsAnotherProgram(QStringLiteral("INSERT INTO \"Plain\" (\"Q\", \"C\") VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
    // The UPDATE yields 'many' for Id 2 and the INSERT for Id 3. The other rows get a valid
    // number, so a statement undone only in part would leave an x or a y behind.
    for (const char* statement : {"UPDATE Plain SET C = 'x', Q = IIf(Id = 2, 'many', 5)",
                                  "INSERT INTO Plain (C, Q) SELECT 'y', IIf(Id = 3, 'many', Id) FROM Plain"}) {
        ws.BeginTrans();
        EXPECT_EQ(engineErrorOf([&] { db->Execute(QString::fromLatin1(statement)); }), err::ConversionError) << statement;
        // The commit has to succeed after the refusal, and it leaves the same three rows for the
        // next statement.
        ws.CommitTrans();
        // Id 1 with Q 1 and C a reads as 1:1a; a row left over from the INSERT would show up as a
        // fourth entry.
        EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Id & ':' & Q & C FROM Plain ORDER BY Id")).join(u','),
                  QStringLiteral("1:1a,2:2b,3:3c"))
            << statement;
    }
}

INSTANTIATE_BOTH_BACKENDS(TransactionTest);
