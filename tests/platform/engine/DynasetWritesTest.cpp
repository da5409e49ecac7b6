// What a dynaset writes and reads back on either backend: values as the database stores
// them, other users' changes, tables keyed by text or by nothing, and where fields come from.

#include "EngineErrors.h"
#include "ShipmentFixture.h"

#include "platform/engine/Connection.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"
#include "platform/runtime/Dates.h"

#include <QDate>

using namespace engine;

namespace {

struct Written {
    const char* field;
    QVariant value;
};

// Writes each value into the one record of the table through a set that holds the record:
// the values the set holds then are those the database stores, in the same form.
void expectHeldAsStored(Database& db, const QString& table, const std::vector<Written>& writes)
{
    for (const Written& w : writes) {
        SCOPED_TRACE(std::string(w.field) + " = " + w.value.toString().toStdString());
        auto rs = db.OpenRecordset(table);
        ASSERT_TRUE(rs->Fields(QStringLiteral("Word")).Value().isValid());   // the record is held
        rs->Edit();
        rs->Fields(QString::fromLatin1(w.field)).setValue(w.value);
        rs->Update();
        auto stored = db.OpenRecordset(table);
        for (int f = 0; f < rs->FieldCount(); ++f) {
            const QVariant held = rs->Fields(f).Value(), read = stored->Fields(f).Value();
            EXPECT_EQ(held, read) << rs->Fields(f).Name().toStdString();
            EXPECT_EQ(held.typeId(), read.typeId()) << rs->Fields(f).Name().toStdString();
        }
    }
}

} // namespace

class DynasetWritesTest : public ShipmentCase {};

// Also where the column converts what it is given (an amount of money keeps four decimals)
// or a Null takes the column's default.
TEST_P(DynasetWritesTest, AfterUpdateTheSetHoldsWhatTheDatabaseStores)
{
    db->Execute(QStringLiteral("CREATE TABLE Odd (ID COUNTER PRIMARY KEY, Note MEMO, Amount DOUBLE, Price CURRENCY, "
                               "Count LONG, Word TEXT(50), Day DATETIME, Flag YESNO DEFAULT Yes)"));
    db->Execute(QStringLiteral("INSERT INTO Odd (Note, Amount, Price, Count, Word, Flag) VALUES ('x', 1.5, 2.5, 3, 'w', No)"));
    expectHeldAsStored(*db, QStringLiteral("Odd"), {
        {"Note", QStringLiteral("123")},     {"Note", QStringLiteral("12:30")},
        {"Amount", 7},                       {"Amount", 2.25},
        {"Price", 1.23456},                  {"Price", 19.99},
        {"Count", 41},                       {"Word", 42},
        {"Day", QDate(2026, 3, 4)},          {"Day", runtime::WallClock(QDate(2026, 3, 4), QTime(13, 45, 10))},
        {"Flag", QVariant()},                {"Flag", false},
    });
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Odd"));
    EXPECT_EQ(rs->Fields(QStringLiteral("Price")).Value().toDouble(), 19.99);
}

class DynasetWritesInAFileTest : public ShipmentFixture {};

// A table another program made in the file: also where SQLite converts what it stores (a
// column's affinity) or a Null takes the default.
TEST_F(DynasetWritesInAFileTest, AfterUpdateTheSetHoldsWhatTheFileStoresInATableOfAnotherProgram)
{
    db->connection().exec(QStringLiteral(
        "CREATE TABLE Odd (ID INTEGER PRIMARY KEY, Note MEMO, Amount DOUBLE, Count LONG, Word TEXT, Day DATETIME,"
        " Flag BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT -1);"
        "INSERT INTO Odd VALUES (1, 'x', 1.5, 3, 'w', NULL, 0)"));
    expectHeldAsStored(*db, QStringLiteral("Odd"), {
        {"Note", QStringLiteral("123")},    {"Note", QStringLiteral("12:30")}, {"Note", QStringLiteral("1e3")},
        {"Amount", 7},                      {"Amount", 2.25},                  {"Count", 41},
        {"Word", 42},                       {"Day", QDate(2026, 3, 4)},        {"Flag", QVariant()},
        {"Flag", false},
    });
}

// An Update of a record another user changed since it was read writes nothing (3197) and
// one of a record another user deleted is 3167; the other user's change stands.
TEST_P(DynasetWritesTest, AnotherUsersChangeIsAConflictAndTheirDeleteADeletedRecord)
{
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 500);
    addShipment(QStringLiteral("Bolt"), QStringLiteral("J-200"), 7);
    auto mine = db->OpenRecordset(ShipmentView + QStringLiteral(" ORDER BY Customer"));
    DBEngine otherEngine;
    auto other = otherEngine.OpenDatabase(path);

    mine->Edit();
    other->Execute(QStringLiteral("UPDATE Shipments SET Quantity = 450 WHERE Customer = 'Acme'"));
    mine->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("mine"));
    EXPECT_EQ(engineErrorOf([&] { mine->Update(); }), err::WriteConflict);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Quantity = 450 AND Comments IS NULL")), 1);
    mine->CancelUpdate();
    EXPECT_EQ(mine->Fields(QStringLiteral("Quantity")).Value().toInt(), 450) << "the record is read again";
    mine->Edit();
    mine->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("mine"));
    mine->Update();
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Quantity = 450 AND Comments = 'mine'")), 1);

    mine->MoveNext();
    ASSERT_EQ(mine->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("Bolt"));
    mine->Edit();
    other->Execute(QStringLiteral("DELETE FROM Shipments WHERE Customer = 'Bolt'"));
    mine->Fields(QStringLiteral("Quantity")).setValue(8);
    EXPECT_EQ(engineErrorOf([&] { mine->Update(); }), err::RecordDeleted);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments")), 1);
}

// A table keyed by text is a dynaset: its records are found, written, added and deleted by
// their key, also once the set changed the key, and a bookmark names its record throughout.
TEST_P(DynasetWritesTest, ATableKeyedByTextIsWrittenByItsKey)
{
    auto jobs = db->OpenRecordset(QStringLiteral("SELECT * FROM [Job Lookup Table] ORDER BY [Job Description]"));
    ASSERT_EQ(jobs->Type(), dbOpenDynaset);
    EXPECT_TRUE(jobs->Updatable());
    ASSERT_TRUE(jobs->FindFirst(QStringLiteral("[Job Number] = 'j-200'")));
    const Bookmark housing = jobs->bookmark();
    const auto write = [&](const char* field, const QVariant& value) {
        jobs->Edit();
        jobs->Fields(QString::fromLatin1(field)).setValue(value);
        jobs->Update();
    };
    write("Job Description", QStringLiteral("Housing, large"));
    write("Job Number", QStringLiteral("J-250"));
    write("Parts Per Box", 12);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM [Job Lookup Table] WHERE [Job Number] = 'J-250' AND [Parts Per Box] = 12 "
                                   "AND [Job Description] = 'Housing, large'")), 1);
    auto clone = jobs->Clone();
    clone->setBookmark(housing);
    EXPECT_EQ(clone->Fields(QStringLiteral("Job Number")).Value().toString(), QStringLiteral("J-250"));

    jobs->AddNew();
    jobs->Fields(QStringLiteral("Job Number")).setValue(QStringLiteral("J-300"));
    jobs->Fields(QStringLiteral("Job Description")).setValue(QStringLiteral("Crate"));
    jobs->Update();
    jobs->setBookmark(jobs->LastModified());
    EXPECT_EQ(jobs->Fields(QStringLiteral("Job Description")).Value().toString(), QStringLiteral("Crate"));
    EXPECT_EQ(jobs->AbsolutePosition(), 2);
    jobs->MoveFirst();
    ASSERT_EQ(jobs->Fields(QStringLiteral("Job Number")).Value().toString(), QStringLiteral("J-100"));
    jobs->Delete();

    jobs->Requery();
    EXPECT_EQ(jobs->RecordCount(), 2);
    jobs->setBookmark(housing);
    EXPECT_EQ(jobs->Fields(QStringLiteral("Job Description")).Value().toString(), QStringLiteral("Housing, large"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM [Job Lookup Table]")), 2);
}

// A table keyed by several columns, read page after page by its keys: a walk, a record far
// away read alone, and writes by the whole key.
TEST_P(DynasetWritesTest, ATableKeyedBySeveralColumnsIsReadAndWrittenByItsKey)
{
    constexpr int Stops = 600;
    db->Execute(QStringLiteral("CREATE TABLE Stops (Route TEXT(10), Stop LONG, Place TEXT(50), PRIMARY KEY (Route, Stop))"));
    auto insert = db->CreateQueryDef(QString(), QStringLiteral("INSERT INTO Stops VALUES ([r], [s], [p])"));
    Workspace& ws = dbEngine.Workspaces(0);
    ws.BeginTrans();
    for (int i = 0; i < Stops; ++i) {
        insert->Parameters(QStringLiteral("r")).setValue(i % 2 ? QStringLiteral("North") : QStringLiteral("South"));
        insert->Parameters(QStringLiteral("s")).setValue(i / 2);
        insert->Parameters(QStringLiteral("p")).setValue(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')));
        insert->Execute();
    }
    ws.CommitTrans();
    const auto place = [](int i) { return QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')); };

    auto stops = db->OpenRecordset(QStringLiteral("SELECT * FROM Stops ORDER BY Place DESC"));
    ASSERT_TRUE(stops->Updatable());
    stops->setAbsolutePosition(Stops - 1 - 450);   // read alone
    EXPECT_EQ(stops->Fields(QStringLiteral("Place")).Value().toString(), place(450));
    int i = Stops - 1;
    for (stops->MoveFirst(); !stops->IsEOF(); stops->MoveNext(), --i)
        ASSERT_EQ(stops->Fields(QStringLiteral("Place")).Value().toString(), place(i));
    EXPECT_EQ(i, -1);

    ASSERT_TRUE(stops->FindFirst(QStringLiteral("Route = 'north' And Stop = 200")));
    const Bookmark far = stops->bookmark();
    stops->Edit();
    stops->Fields(QStringLiteral("Place")).setValue(QStringLiteral("Depot"));
    stops->Update();
    stops->MoveFirst();
    stops->Delete();
    stops->Requery();
    EXPECT_EQ(stops->RecordCount(), Stops - 1);
    stops->setBookmark(far);
    EXPECT_EQ(stops->Fields(QStringLiteral("Place")).Value().toString(), QStringLiteral("Depot"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Stops WHERE Route = 'North' AND Stop = 200 AND Place = 'Depot'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Stops WHERE Place = 'P0599'")), 0);
}

// The file keys the rows of a table without a primary key by its own row numbers; on the
// server nothing names such a row, so the set is a copy and cannot be written.
TEST_P(DynasetWritesTest, ATableWithoutAPrimaryKeyIsACopyOnTheServer)
{
    db->Execute(QStringLiteral("CREATE TABLE Notes (Line LONG, Said TEXT(50))"));
    db->Execute(QStringLiteral("INSERT INTO Notes VALUES (1, 'first')"));
    auto notes = db->OpenRecordset(QStringLiteral("Notes"));
    const bool server = GetParam() == Backend::Server;
    EXPECT_EQ(notes->Type(), server ? dbOpenSnapshot : dbOpenDynaset);
    EXPECT_EQ(notes->Updatable(), !server);
    EXPECT_EQ(notes->Fields(QStringLiteral("Said")).Value().toString(), QStringLiteral("first"));
    EXPECT_EQ(engineErrorOf([&] { notes->Edit(); }), server ? err::ReadOnly : 0);
}

// Each field names the table and column it comes from, whether a counter gives its values
// and whether its column takes no Null; joined and computed fields cannot be written.
TEST_P(DynasetWritesTest, FieldsNameWhereTheyComeFrom)
{
    db->Execute(QStringLiteral("CREATE TABLE Needs (NeedID COUNTER PRIMARY KEY, Must TEXT(10) NOT NULL, May LONG, Flag YESNO)"));
    auto rs = db->OpenRecordset(QStringLiteral(
        "SELECT N.*, J.[Job Description], N.May * 2 AS Twice FROM Needs AS N "
        "LEFT JOIN [Job Lookup Table] AS J ON N.Must = J.[Job Number]"));
    struct Case {
        const char* field;
        const char* table;
        const char* column;
        bool counter;
        bool required;
        bool updatable;
    };
    const Case cases[] = {
        {"NeedID", "Needs", "NeedID", true, false, false},
        {"Must", "Needs", "Must", false, true, true},
        {"May", "Needs", "May", false, false, true},
        {"Flag", "Needs", "Flag", false, false, true},
        {"Job Description", "Job Lookup Table", "Job Description", false, false, false},
        {"Twice", "", "", false, false, false},
    };
    for (const Case& c : cases) {
        const Field& field = rs->Fields(QString::fromLatin1(c.field));
        EXPECT_EQ(field.SourceTable(), QString::fromLatin1(c.table)) << c.field;
        EXPECT_EQ(field.SourceField(), QString::fromLatin1(c.column)) << c.field;
        EXPECT_EQ(bool(field.Attributes() & dbAutoIncrField), c.counter) << c.field;
        EXPECT_EQ(field.Required(), c.required) << c.field;
        EXPECT_EQ(field.DataUpdatable(), c.updatable) << c.field;
    }
}

INSTANTIATE_BOTH_BACKENDS(DynasetWritesTest);
