// What a database does with action statements, saved queries, SELECT ... INTO, table
// definitions and workspace transactions: the same on a file and on the server. Rows are
// read back through the database's own connection (StatementRows.h).

#include "EngineErrors.h"
#include "ShipmentFixture.h"
#include "StatementRows.h"

#include "platform/engine/QueryDef.h"
#include "platform/engine/TableDef.h"
#include "platform/engine/Workspace.h"

#include <QDate>

using namespace engine;

namespace {

// Tests count on these values. Quantities 40, 3 and 25 fall on either side of the limits 10, 30
// and 100, Acme has two rows of different jobs, and the due dates are a day apart, so a lower date
// limit can cut off one row at a time.
void addShipments(Database& db)
{
    db.Execute(QStringLiteral("INSERT INTO Shipments (Customer, JobNum, Quantity, ReqShipDate) VALUES ('Acme', 'J-100', 40, #12/1/2026#)"));
    db.Execute(QStringLiteral("INSERT INTO Shipments (Customer, JobNum, Quantity, ReqShipDate) VALUES ('Orvanta', 'J-200', 3, #12/2/2026#)"));
    db.Execute(QStringLiteral("INSERT INTO Shipments (Customer, JobNum, Quantity, ReqShipDate) VALUES ('Acme', 'J-200', 25, #12/3/2026#)"));
}

// Sorted by name, so a comparison does not depend on the order in which rows were added.
QStringList customers(const Database& db)
{
    return rowsOf(db, QStringLiteral("SELECT Customer FROM Shipments ORDER BY Customer"));
}

} // namespace

class ExecuteTest : public ShipmentCase {};

// The steps build on one another: each UPDATE picks out rows the earlier statements wrote, and the
// refused ones are checked against the list in `written`.
TEST_P(ExecuteTest, ActionStatementsChangeRowsAndCountThem)
{
    // The doubled apostrophe is SQL's way to put one inside a single-quoted text. The date is what
    // the Comments update below finds this row by.
    db->Execute(QStringLiteral("INSERT INTO Shipments (Customer, JobNum, Quantity, ReqShipDate) "
                               "VALUES ('O''Brien \"Parts\"', 'J-100', 40, #7/4/2006#)"));
    EXPECT_EQ(db->RecordsAffected(), 1);
    // One row is added for each row of the job table, hence 2. ReqShipDate is not given and stays
    // Null, so the update by date passes these copies over.
    db->Execute(QStringLiteral("INSERT INTO Shipments (Customer, JobNum, Quantity) "
                               "SELECT 'Copy ' & [Job Number], [Job Number], [Parts Per Box] FROM [Job Lookup Table]"));
    EXPECT_EQ(db->RecordsAffected(), 2);
    // Without the C++ escapes the text is "said ""hi""", a double-quoted literal in which a
    // doubled quote stands for one. Joined to a blank and the customer it gives: said "hi" O'Brien
    // "Parts".
    db->Execute(QStringLiteral("UPDATE Shipments SET Comments = \"said \"\"hi\"\"\" & ' ' & Customer WHERE ReqShipDate = #7/4/2006#"));
    EXPECT_EQ(db->RecordsAffected(), 1);
    // The pattern ignores case and * stands for any run of characters, so both "Copy ..." rows
    // match. Their quantities of 50 and 10 become the 100 and 20 expected below.
    db->Execute(QStringLiteral("UPDATE Shipments SET Quantity = Quantity * 2 WHERE Customer Like 'copy*'"));
    EXPECT_EQ(db->RecordsAffected(), 2);
    const QStringList written = {QStringLiteral("Copy J-100|100|Null"), QStringLiteral("Copy J-200|20|Null"),
                                 QStringLiteral("O'Brien \"Parts\"|40|said \"hi\" O'Brien \"Parts\"")};
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Customer, Quantity, Comments FROM Shipments ORDER BY Customer")), written);

    // A refused statement changes nothing and says why in the file's numbers.
    const struct {
        // Each statement fails for a different reason: a text that is no number, an unknown name
        // taken for a parameter without a value, a key already present, a SELECT given to Execute,
        // and a missing table.
        const char* statement;
        int number;
    } refused[] = {
        {"UPDATE Shipments SET Quantity = 'lots'", err::ConversionError},
        {"UPDATE Shipments SET Quantity = [Nothing]", err::TooFewParameters},
        {"INSERT INTO [Packaging Table] (PackageID) VALUES (1)", err::DuplicateKey},
        {"SELECT * FROM Shipments", err::CannotExecuteSelect},
        {"UPDATE Nowhere SET A = 1", err::InputNotFound},
    };
    for (const auto& r : refused)
        EXPECT_EQ(engineErrorOf([&] { db->Execute(QString::fromUtf8(r.statement)); }), r.number) << r.statement;
    // The first refused UPDATE has no WHERE and so aims at all three rows; a half-done change
    // would show up here.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Customer, Quantity, Comments FROM Shipments ORDER BY Customer")), written);

    db->Execute(QStringLiteral("Delete * from Shipments WHERE Customer Like 'o*'"));
    EXPECT_EQ(db->RecordsAffected(), 1);
    // Matching no row is a success, and the count drops to 0 instead of keeping the 1 of the
    // statement before.
    db->Execute(QStringLiteral("DELETE FROM Shipments WHERE Quantity > 1000"));
    EXPECT_EQ(db->RecordsAffected(), 0);
    EXPECT_EQ(customers(*db), (QStringList{QStringLiteral("Copy J-100"), QStringLiteral("Copy J-200")}));
}

// Three queries work on the same rows: one adds them, one flags those due before a date, one
// clears the flags. The counts depend on that order.
TEST_P(ExecuteTest, SavedActionQueriesTakeTypedParametersAndRunAgain)
{
    db->CreateQueryDef(QStringLiteral("Add Shipment"),
                       QStringLiteral("PARAMETERS Who Text(255), Qty Long, Due DateTime; "
                                      "INSERT INTO Shipments (Customer, Quantity, ReqShipDate, Late) VALUES ([Who], [Qty], [Due], No)"));
    db->CreateQueryDef(QStringLiteral("Flag Late"),
                       QStringLiteral("PARAMETERS Before DateTime; UPDATE Shipments SET Late = Yes WHERE ReqShipDate < [Before]"));
    db->CreateQueryDef(QStringLiteral("Clear Late"), QStringLiteral("UPDATE Shipments SET Late = No WHERE Late = Yes"));
    // The names come back in alphabetical order, not in the order of creation: "Clear Late" was
    // made last but is listed second.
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
    // One query object serves all the rows, so each pass replaces the values and runs it again.
    // The query's name and its parameters' names are found whatever their case.
    const auto add = db->QueryDefs(QStringLiteral("add shipment"));
    for (const auto& row : added) {
        add->Parameters(QStringLiteral("who")).setValue(QString::fromUtf8(row.who));
        add->Parameters(QStringLiteral("Qty")).setValue(row.quantity);
        add->Parameters(QStringLiteral("Due")).setValue(row.due);
        add->Execute();
        EXPECT_EQ(add->RecordsAffected(), 1) << row.who;
    }
    // Only Qty is replaced; Who and Due still hold the values of row C. The conversion fails
    // before a row is written, as the list of three rows further down confirms.
    add->Parameters(QStringLiteral("Qty")).setValue(QStringLiteral("many"));
    EXPECT_EQ(engineErrorOf([&] { add->Execute(); }), err::ConversionError);

    const auto flag = db->QueryDefs(QStringLiteral("Flag Late"));
    // Before has no value yet. Running the query by name through the database fails in the same
    // way, since that call has no place to give one.
    EXPECT_EQ(engineErrorOf([&] { flag->Execute(); }), err::TooFewParameters);
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("Flag Late")); }), err::TooFewParameters);
    // The comparison is strict: A (12/1) and B (12/17) are before 12/18 and get flagged, while C,
    // due on that very day, does not. Hence 2.
    flag->Parameters(QStringLiteral("Before")).setValue(QStringLiteral("12/18/2026"));
    flag->Execute();
    EXPECT_EQ(flag->RecordsAffected(), 2);
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Customer, Quantity, ReqShipDate, Late FROM Shipments ORDER BY Customer")),
              (QStringList{QStringLiteral("A|12|2026-12-01 00:00:00|-1"), QStringLiteral("B|7|2026-12-17 00:00:00|-1"),
                           QStringLiteral("C|3|2026-12-18 00:00:00|0")}));

    // Execute takes the name of a saved query as well as a statement, in any case, and the count
    // is then read from the database and not from a query object.
    db->Execute(QStringLiteral("clear late"));
    EXPECT_EQ(db->RecordsAffected(), 2);
    // The prepared statement kept by the query runs again with the values it is given now.
    flag->Parameters(QStringLiteral("Before")).setValue(QDate(2026, 12, 2));
    // With the limit now 12/2 only A, due 12/1, is flagged again.
    flag->Execute();
    EXPECT_EQ(flag->RecordsAffected(), 1);
}

TEST_P(ExecuteTest, SavedQueriesKeepTheirNamesTextAndPlaceUntilDeleted)
{
    addShipments(*db);
    db->CreateQueryDef(QStringLiteral("Big Orders"), QStringLiteral("SELECT Customer, Quantity FROM Shipments WHERE Quantity > 10"));
    // Query names are compared without regard to case, and a query may not take the name of a
    // table either.
    EXPECT_EQ(engineErrorOf([&] { db->CreateQueryDef(QStringLiteral("big orders"), QStringLiteral("SELECT 1")); }), err::NameTaken);
    EXPECT_EQ(engineErrorOf([&] { db->CreateQueryDef(QStringLiteral("Shipments"), QStringLiteral("SELECT 1")); }), err::NameTaken);
    // The text is checked when the query is created. The test asks for some error, not a certain
    // number, and the next line shows that no query was left behind.
    EXPECT_NE(engineErrorOf([&] { db->CreateQueryDef(QStringLiteral("Bad"), QStringLiteral("SELECT FROM WHERE")); }), 0);
    EXPECT_EQ(db->QueryDefNames(), QStringList{QStringLiteral("Big Orders")});
    // A saved query can be read from like a table. Orvanta's quantity of 3 is under its limit of
    // 10 and is left out.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Quantity FROM [Big Orders] ORDER BY Quantity")),
              (QStringList{QStringLiteral("25"), QStringLiteral("40")}));

    // The new text is stored at once, with no separate save: the database returns it, and a
    // statement reading the query now loses the row of 25.
    db->QueryDefs(QStringLiteral("BIG ORDERS"))->setSQL(QStringLiteral("SELECT Customer, Quantity FROM Shipments WHERE Quantity > 30"));
    EXPECT_EQ(db->savedQueryText(QStringLiteral("Big Orders")), QStringLiteral("SELECT Customer, Quantity FROM Shipments WHERE Quantity > 30"));
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Quantity FROM [Big Orders]")), QStringList{QStringLiteral("40")});

    db->DeleteQueryDef(QStringLiteral("big orders"));
    EXPECT_TRUE(db->QueryDefNames().isEmpty());
    // The error depends on how the missing name is used: deleting it reports a missing item,
    // reading from it a missing input.
    EXPECT_EQ(engineErrorOf([&] { db->DeleteQueryDef(QStringLiteral("Big Orders")); }), err::ItemNotFound);
    EXPECT_EQ(engineErrorOf([&] { rowsOf(*db, QStringLiteral("SELECT * FROM [Big Orders]")); }), err::InputNotFound);
    // The name is free again.
    db->CreateQueryDef(QStringLiteral("Big Orders"), QStringLiteral("SELECT Customer FROM Shipments WHERE Quantity > 100"));
    // No shipment has a quantity over 100, so an empty result, and not an error, shows that the
    // name leads to the new query.
    EXPECT_TRUE(rowsOf(*db, QStringLiteral("SELECT * FROM [Big Orders]")).isEmpty());
}

// Googletest runs a TEST_P only for the parameters its suite is instantiated with; a new suite
// here needs this line too.
INSTANTIATE_BOTH_BACKENDS(ExecuteTest);

class SelectIntoTest : public ShipmentCase {
protected:
    // The fields of a table: "name type size" each.
    QStringList fieldsOf(const Database& database, const QString& table)
    {
        QStringList fields;
        // Held in a variable so that the definition outlives the loop over its fields. The type is
        // written as its number, which is why expectedFields() builds its text from int(dbText)
        // and the like.
        const TableDef definition = database.TableDefs(table);
        for (const Field& field : definition.FieldList())
            fields << QStringLiteral("%1 %2 %3").arg(field.Name()).arg(int(field.Type())).arg(field.Size());
        return fields;
    }

    // Plain columns keep the type and size of their source. Computed ones get theirs from the
    // expression: Quantity * 2 stays a Long of 4 bytes, while joined text becomes a memo, whose
    // size is 0.
    static QString expectedFields()
    {
        return QStringList{QStringLiteral("JobNum %1 255").arg(int(dbText)), QStringLiteral("Job Description %1 255").arg(int(dbText)),
                           QStringLiteral("Quantity %1 4").arg(int(dbLong)), QStringLiteral("ReqShipDate %1 8").arg(int(dbDate)),
                           QStringLiteral("Twice %1 4").arg(int(dbLong)), QStringLiteral("Shout %1 0").arg(int(dbMemo))}
            .join(u',');
    }

    // `into` is put in as it stands, so it can be a table name or a name with an IN clause for
    // another file. The LEFT JOIN would keep a shipment whose job is not in the job table.
    static QString scheduleSql(const QString& into)
    {
        return QStringLiteral("PARAMETERS LowDate DateTime; "
                              "SELECT Shipments.JobNum, [Job Lookup Table].[Job Description], Shipments.Quantity, Shipments.ReqShipDate, "
                              "Shipments.Quantity * 2 AS Twice, Shipments.Customer & '!' AS Shout INTO %1 "
                              "FROM Shipments LEFT JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number] "
                              "WHERE Shipments.Customer = 'Acme' AND Shipments.ReqShipDate >= [LowDate]")
            .arg(into);
    }
};

TEST_P(SelectIntoTest, ATableMadeFromASelectIsTypedAsItsSourceAndHoldsItsRows)
{
    addShipments(*db);
    const auto schedule = db->CreateQueryDef(QString(), scheduleSql(QStringLiteral("Report")));
    // The limit is inclusive, so the Acme shipment due on 12/1 itself counts along with the one of
    // 12/3; Orvanta's is dropped by its customer.
    schedule->Parameters(QStringLiteral("LowDate")).setValue(QStringLiteral("12/1/2026"));
    schedule->Execute();
    EXPECT_EQ(schedule->RecordsAffected(), 2);
    // SELECT ... INTO makes its table and neither replaces nor adds to one already there, so a
    // second run is refused until the table is deleted.
    EXPECT_EQ(engineErrorOf([&] { schedule->Execute(); }), err::TableExists);
    EXPECT_TRUE(db->TableDefNames().contains(QStringLiteral("Report")));
    EXPECT_EQ(fieldsOf(*db, QStringLiteral("Report")).join(u','), expectedFields());
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT * FROM Report ORDER BY Quantity")),
              (QStringList{QStringLiteral("J-200|Housing|25|2026-12-03 00:00:00|50|Acme!"),
                           QStringLiteral("J-100|Bracket|40|2026-12-01 00:00:00|80|Acme!")}));
    // The new table is an ordinary table of the database.
    db->Execute(QStringLiteral("UPDATE Report SET Twice = Twice + 1"));
    EXPECT_EQ(db->RecordsAffected(), 2);
    db->DeleteTableDef(QStringLiteral("report"));
    EXPECT_FALSE(db->TableDefNames().contains(QStringLiteral("Report")));
}

// As the program's reports do: rows of the shipments database into the report cache file.
TEST_P(SelectIntoTest, RowsGoIntoATableOfAnotherFileThatTheFilesOwnRightsJudge)
{
    addShipments(*db);
    const QString cachePath = folder.file(QStringLiteral("REPORTS.MDB"));
    // The new database comes back open; closing it at once leaves an empty file for the IN clause
    // to name.
    dbEngine.CreateDatabase(cachePath)->Close();
    db->CreateQueryDef(QStringLiteral("Schedule"), scheduleSql(QStringLiteral("Report IN '%1'").arg(cachePath)));
    const auto schedule = db->QueryDefs(QStringLiteral("Schedule"));
    // From 12/2 on only Acme's shipment of 12/3 is left, so one row is written.
    schedule->Parameters(QStringLiteral("LowDate")).setValue(QStringLiteral("12/2/2026"));
    schedule->Execute();
    EXPECT_EQ(schedule->RecordsAffected(), 1);
    // It is the other file that is searched for an existing Report: the shipments database has
    // none, yet the run is refused.
    EXPECT_EQ(engineErrorOf([&] { schedule->Execute(); }), err::TableExists);
    EXPECT_FALSE(db->TableDefNames().contains(QStringLiteral("Report")));

    const auto cache = dbEngine.OpenDatabase(cachePath);
    EXPECT_EQ(fieldsOf(*cache, QStringLiteral("Report")).join(u','), expectedFields());
    EXPECT_EQ(rowsOf(*cache, QStringLiteral("SELECT * FROM Report")),
              QStringList{QStringLiteral("J-200|Housing|25|2026-12-03 00:00:00|50|Acme!")});
    // Deleted so that the runs below cannot fail because the table exists; the refusal inside the
    // transaction then has the transaction as its only cause.
    cache->DeleteTableDef(QStringLiteral("Report"));
    cache->Close();

    // Writing into another file is work of its own, never part of a transaction.
    Workspace& workspace = dbEngine.Workspaces(0);
    workspace.BeginTrans();
    EXPECT_EQ(engineErrorOf([&] { schedule->Execute(); }), err::OperationNotSupported);
    workspace.Rollback();
    // The same query succeeds once the transaction is over, which also shows that the refused run
    // left no Report behind in the cache file.
    schedule->Execute();
    EXPECT_EQ(schedule->RecordsAffected(), 1);
}

INSTANTIATE_BOTH_BACKENDS(SelectIntoTest);

class TransactionLevelsTest : public ShipmentCase {
protected:
    // The name goes straight into a quoted literal, so it must not contain an apostrophe.
    void add(const QString& customer)
    {
        db->Execute(QStringLiteral("INSERT INTO Shipments (Customer) VALUES ('%1')").arg(customer));
    }
};

TEST_P(TransactionLevelsTest, NestedLevelsKeepOrUndoTheirOwnRowsAndDesign)
{
    Workspace& ws = dbEngine.Workspaces(0);
    // Level 1 holds Outer. Level 2 holds Inner and the Scratch table, and is rolled back; a new
    // level 2 holds Second and is committed into level 1. The last commit ends level 1, leaving
    // Outer and Second.
    ws.BeginTrans();
    add(QStringLiteral("Outer"));
    ws.BeginTrans();
    add(QStringLiteral("Inner"));
    db->Execute(QStringLiteral("CREATE TABLE Scratch (N LONG)"));
    EXPECT_TRUE(db->TableDefNames().contains(QStringLiteral("Scratch")));
    EXPECT_EQ(ws.transactionLevel(), 2);
    ws.Rollback();
    // A table made inside a level goes with it, just as rows do.
    EXPECT_FALSE(db->TableDefNames().contains(QStringLiteral("Scratch")));
    ws.BeginTrans();
    add(QStringLiteral("Second"));
    ws.CommitTrans();
    ws.CommitTrans();
    EXPECT_EQ(ws.transactionLevel(), 0);
    EXPECT_EQ(customers(*db), (QStringList{QStringLiteral("Outer"), QStringLiteral("Second")}));

    ws.BeginTrans();
    // Inside the transaction the connection already sees its own deletion, and the rollback brings
    // both rows back.
    db->Execute(QStringLiteral("DELETE FROM Shipments"));
    EXPECT_EQ(db->RecordsAffected(), 2);
    EXPECT_TRUE(customers(*db).isEmpty());
    ws.Rollback();
    EXPECT_EQ(customers(*db), (QStringList{QStringLiteral("Outer"), QStringLiteral("Second")}));
    // With no level open, commit and rollback are both errors, not calls without effect.
    EXPECT_EQ(engineErrorOf([&] { ws.CommitTrans(); }), err::NoTransaction);
    EXPECT_EQ(engineErrorOf([&] { ws.Rollback(); }), err::NoTransaction);
}

// Two statements fail between the adding of A and B, one on data and one on design. If either
// failure ended or spoilt the transaction, A would be lost, or adding B or committing would fail.
TEST_P(TransactionLevelsTest, AFailedStatementUndoesOnlyItselfAndTheRestCommits)
{
    Workspace& ws = dbEngine.Workspaces(0);
    ws.BeginTrans();
    add(QStringLiteral("A"));
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("UPDATE Shipments SET Quantity = 'lots'")); }), err::ConversionError);
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("CREATE TABLE Shipments (N LONG)")); }), err::TableExists);
    add(QStringLiteral("B"));
    ws.CommitTrans();
    EXPECT_EQ(customers(*db), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

INSTANTIATE_BOTH_BACKENDS(TransactionLevelsTest);

class TableDefinitionTest : public ShipmentCase {};

TEST_P(TableDefinitionTest, AnAppendedTableReadsBackAsDefinedAndIsDroppedOnlyWhenUnused)
{
    // The definition is only built up here; the database has no such table until AppendTableDef,
    // which is why the first append succeeds and the second finds the name taken.
    TableDef carriers = db->CreateTableDef(QStringLiteral("Carriers"));
    Field id = carriers.CreateField(QStringLiteral("ID"), dbLong);
    // The auto-increment flag makes this a counter: the INSERT below leaves ID out and the row
    // gets 1.
    id.setAttributes(dbFixedField | dbAutoIncrField);
    carriers.Append(id);
    Field name = carriers.CreateField(QStringLiteral("Name"), dbText, 50);
    name.setRequired(true);
    carriers.Append(name);
    // Only the first element names std::pair. The bare braces after it have no type of their own
    // and are converted to the type the first one sets.
    for (const auto& [field, type] : {std::pair{"Since", dbDate}, {"Active", dbBoolean}, {"Rate", dbCurrency},
                                      {"Weight", dbSingle}, {"Notes", dbMemo}})
        carriers.Append(carriers.CreateField(QString::fromUtf8(field), type));
    db->AppendTableDef(carriers);
    EXPECT_EQ(engineErrorOf([&] { db->AppendTableDef(carriers); }), err::TableExists);

    const TableDef read = db->TableDefs(QStringLiteral("carriers"));
    // An ASSERT, because the loop reads both definitions by the same index and must not run on
    // when their lengths differ.
    ASSERT_EQ(read.FieldCount(), carriers.FieldCount());
    for (int i = 0; i < read.FieldCount(); ++i) {
        const Field& defined = carriers.Fields(i);
        const Field& back = read.Fields(i);
        EXPECT_EQ(back.Name(), defined.Name());
        EXPECT_EQ(back.Type(), defined.Type()) << defined.Name().toStdString();
        EXPECT_EQ(back.Size(), defined.Size()) << defined.Name().toStdString();
        // Of the attributes only the auto-increment bit has to survive the round trip; other bits
        // are not compared.
        EXPECT_EQ(bool(back.Attributes() & dbAutoIncrField), bool(defined.Attributes() & dbAutoIncrField)) << defined.Name().toStdString();
        EXPECT_EQ(back.Required(), defined.Required()) << defined.Name().toStdString();
    }
    db->Execute(QStringLiteral("INSERT INTO Carriers (Name, Active) VALUES ('ABF', Yes)"));
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("INSERT INTO Carriers (Active) VALUES (No)")); }), err::RequiredValue);
    // The text is 60 characters long, the field takes 50. It is refused, not cut short.
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("INSERT INTO Carriers (Name) VALUES ('a name too long for fifty "
                                                             "characters of the field it goes to')")); }),
              err::FieldTooSmall);
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT ID, Name, Active FROM Carriers")), QStringList{QStringLiteral("1|ABF|-1")});

    // A record set reading the table holds it (the connection's table bookkeeping).
    db->backend().useTables(this, {QStringLiteral("CARRIERS")});
    // The test object itself stands in as the holder of the table, and the name matches in
    // capitals. The method and the SQL statement must both respect the hold.
    EXPECT_EQ(engineErrorOf([&] { db->DeleteTableDef(QStringLiteral("Carriers")); }), err::TableInUse);
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("DROP TABLE Carriers")); }), err::TableInUse);
    // Released under the same holder that took it; until then the deletion below would still be
    // refused.
    db->backend().releaseTables(this);
    db->DeleteTableDef(QStringLiteral("Carriers"));
    EXPECT_EQ(engineErrorOf([&] { db->DeleteTableDef(QStringLiteral("Carriers")); }), err::ItemNotFound);
    EXPECT_FALSE(db->TableDefNames().contains(QStringLiteral("Carriers")));
}

INSTANTIATE_BOTH_BACKENDS(TableDefinitionTest);
