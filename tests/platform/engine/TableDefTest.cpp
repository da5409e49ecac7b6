/*
 * Checks how a database reports, makes and deletes its tables, with the tests run on both
 * backends. Definitions are built from TableDef and Field objects, appended to the database and
 * compared with what it reads back. The fixture's tables serve as known input, while the test of
 * an empty database makes its own. Some tests write to the same database from a second engine or a
 * raw connection, to see that db notices changes made past it and that a table itself refuses
 * wrong values.
 */
#include "EngineErrors.h"
#include "ShipmentFixture.h"
#include "StatementRows.h"

#include "platform/engine/Recordset.h"
#include "platform/engine/postgres/Connection.h"

#include <sqlite3.h>

using namespace engine;

class TableDefTest : public ShipmentCase {};

// Does without ShipmentFixture, whose SetUp would already have made three tables.
class NewDatabaseTest : public ::testing::TestWithParam<Backend> {};

// The engine's own tables (saved queries, rights) are never among a database's tables.
TEST_P(NewDatabaseTest, ANewDatabaseHasNoTablesAndNoSavedQueries)
{
    const TempFolder folder;
    const EmptyDatabase empty(GetParam(), folder);
    DBEngine dbEngine;
    const auto db = empty.open(dbEngine);
    EXPECT_EQ(db->TableDefNames(), QStringList());
    EXPECT_EQ(db->QueryDefNames(), QStringList());
    // Asking by name must fail too, so that the table is out of reach here and not merely left off
    // the list.
    EXPECT_EQ(engineErrorOf([&] { db->TableDefs(QStringLiteral("tv_querydefs")); }), err::ItemNotFound);
    db->Close();
}

INSTANTIATE_BOTH_BACKENDS(NewDatabaseTest);

TEST_P(TableDefTest, TableDefinitionsReportFieldsWithTypesAndAttributes)
{
    const QStringList names = db->TableDefNames();
    // Sorted by name, not in the order SetUp created them, which has Shipments first.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Job Lookup Table"), QStringLiteral("Packaging Table"), QStringLiteral("Shipments")}));
    const TableDef shipments = db->TableDefs(QStringLiteral("shipments"));
    EXPECT_EQ(shipments.FieldCount(), 15);
    // A COUNTER column has no type of its own: it reads as a Long with the auto-increment
    // attribute.
    EXPECT_EQ(shipments.Fields(QStringLiteral("ShipmentID")).Type(), dbLong);
    EXPECT_TRUE(shipments.Fields(QStringLiteral("ShipmentID")).Attributes() & dbAutoIncrField);
    EXPECT_EQ(shipments.Fields(QStringLiteral("Customer")).Type(), dbText);
    EXPECT_EQ(shipments.Fields(QStringLiteral("Customer")).Size(), 255);
    EXPECT_EQ(shipments.Fields(QStringLiteral("ReqShipDate")).Type(), dbDate);
    EXPECT_EQ(shipments.Fields(QStringLiteral("Late")).Type(), dbBoolean);
    EXPECT_EQ(shipments.Fields(QStringLiteral("Comments")).Type(), dbMemo);
    EXPECT_EQ(db->TableDefs(QStringLiteral("Packaging Table")).Fields(QStringLiteral("L")).Type(), dbDouble);
}

TEST_P(TableDefTest, AnAppendedTableReadsBackAsDefinedAndHoldsItsValuesToTheirFields)
{
    // CreateTableDef and CreateField just build a definition; the table exists in the database
    // once AppendTableDef has run. Attributes and Required are set before a field is appended, so
    // that they go in with it.
    TableDef carriers = db->CreateTableDef(QStringLiteral("Carriers"));
    Field id = carriers.CreateField(QStringLiteral("ID"), dbLong);
    id.setAttributes(dbFixedField | dbAutoIncrField);
    carriers.Append(id);
    Field name = carriers.CreateField(QStringLiteral("Name"), dbText, 50);
    name.setRequired(true);
    carriers.Append(name);
    // Naming std::pair in the first entry fixes the type of the list, so that the other entries
    // can be bare braces.
    for (const auto& [field, type] : {std::pair{"Since", dbDate}, {"Active", dbBoolean}, {"Rate", dbCurrency},
                                      {"Weight", dbSingle}, {"Notes", dbMemo}})
        carriers.Append(carriers.CreateField(QString::fromUtf8(field), type));
    db->AppendTableDef(carriers);
    EXPECT_EQ(engineErrorOf([&] { db->AppendTableDef(carriers); }), err::TableExists);

    const TableDef read = db->TableDefs(QStringLiteral("carriers"));
    ASSERT_EQ(read.FieldCount(), carriers.FieldCount());
    // Compared by position, so the order of the fields is checked as well. Of the attributes, the
    // auto-increment bit alone is compared.
    for (int i = 0; i < read.FieldCount(); ++i) {
        const Field& defined = carriers.Fields(i);
        const Field& back = read.Fields(i);
        EXPECT_EQ(back.Name(), defined.Name());
        EXPECT_EQ(back.Type(), defined.Type()) << defined.Name().toStdString();
        EXPECT_EQ(back.Size(), defined.Size()) << defined.Name().toStdString();
        EXPECT_EQ(bool(back.Attributes() & dbAutoIncrField), bool(defined.Attributes() & dbAutoIncrField)) << defined.Name().toStdString();
        EXPECT_EQ(back.Required(), defined.Required()) << defined.Name().toStdString();
    }
    // ID is left out and comes from the counter. The next two statements fail, one for a missing
    // Name and one for a name of 60 characters in a field of 50, so a single row is left.
    db->Execute(QStringLiteral("INSERT INTO Carriers (Name, Active) VALUES ('ABF', Yes)"));
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("INSERT INTO Carriers (Active) VALUES (No)")); }), err::RequiredValue);
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("INSERT INTO Carriers (Name) VALUES ('a name too long for fifty "
                                                             "characters of the field it goes to')")); }),
              err::FieldTooSmall);
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT ID, Name, Active FROM Carriers")), QStringList{QStringLiteral("1|ABF|-1")});
}

TEST_P(TableDefTest, TableShapedLikeARecordSetTakesItsFieldsAndRows)
{
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 500, QStringLiteral("3/1/2026"), true);
    auto view = db->OpenRecordset(ShipmentView);
    TableDef copy = db->CreateTableDef(QStringLiteral("ShipReportTable"));
    // The view's job columns and its computed PCF Code become plain columns of the new table,
    // because name, type and attributes are what is taken over from them.
    for (const Field& source : view->FieldList()) {
        Field field = copy.CreateField(source.Name(), source.Type());
        field.setAttributes(source.Attributes());
        copy.Append(field);
    }
    db->AppendTableDef(copy);
    EXPECT_EQ(engineErrorOf([&] { db->AppendTableDef(copy); }), err::TableExists);

    auto target = db->OpenRecordset(QStringLiteral("ShipReportTable"));
    ASSERT_EQ(target->FieldCount(), view->FieldCount());
    for (int i = 0; i < view->FieldCount(); ++i) {
        EXPECT_EQ(target->Fields(i).Name(), view->Fields(i).Name());
        EXPECT_EQ(target->Fields(i).Type(), view->Fields(i).Type()) << view->Fields(i).Name().toStdString();
    }
    target->AddNew();
    // Both record sets have the same fields in the same order, so one index serves for both;
    // fields that take no value are passed over.
    for (int i = 0; i < view->FieldCount(); ++i)
        if (target->Fields(i).DataUpdatable())
            target->Fields(i).setValue(view->Fields(i).Value());
    target->Update();
    // Reads the table again, so that the checks see the stored row.
    target->Requery();
    // For box type 1 the view computes 12.5 / (12 * 12 * 10 / 1728) = 15, stored here as a number.
    EXPECT_DOUBLE_EQ(target->Fields(QStringLiteral("PCF Code")).Value().toDouble(), 15.0);
    EXPECT_EQ(target->Fields(QStringLiteral("ReqShipDate")).Value(), view->Fields(QStringLiteral("ReqShipDate")).Value());
    EXPECT_EQ(target->Fields(QStringLiteral("Late")).Value(), QVariant(true));
}

TEST_P(TableDefTest, DeletingATableChecksThatItExistsAndIsNotInUse)
{
    db->Execute(QStringLiteral("CREATE TABLE Scratch (A LONG)"));
    db->Execute(QStringLiteral("INSERT INTO Scratch VALUES (1)"));
    db->Execute(QStringLiteral("INSERT INTO Scratch VALUES (2)"));
    // This forward-only record set stays open on Scratch, which is what makes both ways of
    // dropping the table fail until Close.
    auto reading = db->OpenRecordset(QStringLiteral("SELECT A FROM Scratch"), dbOpenSnapshot, dbForwardOnly);
    EXPECT_EQ(engineErrorOf([&] { db->DeleteTableDef(QStringLiteral("Scratch")); }), err::TableInUse);
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("DROP TABLE SCRATCH")); }), err::TableInUse);
    reading->Close();
    db->DeleteTableDef(QStringLiteral("scratch"));
    // The error depends on the route: a definition asked for by name is ItemNotFound, the source
    // of a statement InputNotFound.
    EXPECT_EQ(engineErrorOf([&] { db->DeleteTableDef(QStringLiteral("Scratch")); }), err::ItemNotFound);
    EXPECT_EQ(engineErrorOf([&] { db->OpenRecordset(QStringLiteral("SELECT * FROM Scratch")); }), err::InputNotFound);
    EXPECT_FALSE(db->TableDefNames().contains(QStringLiteral("Scratch")));
}

// Another program changes the design while the database is open here: the next use sees its
// tables, columns and saved queries, as the file's schema is seen once another program
// changed it.
TEST_P(TableDefTest, AnotherProgramsChangesOfTheDesignAreSeenAtOnce)
{
    // Read before the other program changes anything, so that whatever db may keep of the design
    // is out of date at the next look.
    EXPECT_EQ(db->TableDefs(QStringLiteral("Shipments")).FieldCount(), 15);
    EXPECT_TRUE(db->QueryDefNames().isEmpty());
    // A second engine on the same database plays the other program.
    DBEngine other;
    const auto theirs = other.OpenDatabase(path);
    theirs->Execute(QStringLiteral("CREATE TABLE Carriers (Name TEXT(20))"));
    theirs->Execute(QStringLiteral("INSERT INTO Carriers (Name) VALUES ('ABF')"));
    theirs->Execute(QStringLiteral("ALTER TABLE Shipments ADD COLUMN Pallets LONG"));
    theirs->CreateQueryDef(QStringLiteral("Carrier Names"), QStringLiteral("SELECT Name FROM Carriers"));

    EXPECT_TRUE(db->TableDefNames().contains(QStringLiteral("Carriers")));
    EXPECT_EQ(db->TableDefs(QStringLiteral("Shipments")).FieldCount(), 16);
    EXPECT_EQ(db->QueryDefNames(), QStringList{QStringLiteral("Carrier Names")});
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT * FROM [Carrier Names]")), QStringList{QStringLiteral("ABF")});
    // Shipments has no rows here, so the point is just that the new column is accepted.
    db->Execute(QStringLiteral("UPDATE Shipments SET Pallets = 2"));

    theirs->DeleteQueryDef(QStringLiteral("Carrier Names"));
    theirs->Execute(QStringLiteral("DROP TABLE Carriers"));
    EXPECT_TRUE(db->QueryDefNames().isEmpty());
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("DELETE FROM Carriers")); }), err::InputNotFound);
}

// A table the engine made holds each value to its field's type also against other
// programs writing it: the file through checks of its own, the server through its typed
// columns and the checks of the types it lacks (Yes/No).
TEST_P(TableDefTest, AnAppendedTableHoldsItsValuesToTheirTypesAgainstOtherPrograms)
{
    TableDef table = db->CreateTableDef(QStringLiteral("Checked"));
    table.Append(table.CreateField(QStringLiteral("N"), dbLong));
    table.Append(table.CreateField(QStringLiteral("S"), dbText, 5));
    table.Append(table.CreateField(QStringLiteral("F"), dbBoolean));
    table.Append(table.CreateField(QStringLiteral("D"), dbDate));
    db->AppendTableDef(table);
    EXPECT_FALSE(db->TableDefs(QStringLiteral("Checked")).Fields(QStringLiteral("F")).Required());

    // Refused by a check or the column's type, and by nothing else.
    const auto refused = [&](const char* statement) {
        // SQLSTATE class 22 is a data exception and class 23 an integrity violation. Another kind
        // of error, such as a table name that does not exist, counts as not refused, and so does a
        // statement that succeeds.
        if (GetParam() == Backend::Server) {
            try {
                postgres::Connection(path, {}, {}).exec(QString::fromUtf8(statement));
            } catch (const postgres::ServerError& error) {
                return error.sqlState().startsWith(QLatin1String("22")) || error.sqlState().startsWith(QLatin1String("23"));
            }
            return false;
        }
        sqlite3* raw = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // Without extended codes sqlite3_exec would return the plain SQLITE_CONSTRAINT, and a
        // failed check could not be told from a NOT NULL or unique violation.
        sqlite3_extended_result_codes(raw, 1);
        const int result = sqlite3_exec(raw, statement, nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        return result == SQLITE_CONSTRAINT_CHECK;
    };
    // A word for a Long, six characters for a text of 5, and 1 for a Yes/No field, where Yes is
    // kept as -1.
    std::vector<const char*> statements = {"INSERT INTO \"Checked\" (\"N\") VALUES ('many')",
                                           "INSERT INTO \"Checked\" (\"S\") VALUES ('sixsix')",
                                           "INSERT INTO \"Checked\" (\"F\") VALUES (1)"};
    // The file keeps dates as their canonical text; the server's column takes dates only.
    if (GetParam() == Backend::File)
        statements.push_back("INSERT INTO \"Checked\" (\"D\") VALUES ('1/2/2026')");
    for (const char* statement : statements)
        EXPECT_TRUE(refused(statement)) << statement;
    // Values that must pass: 'five!' fills its five characters exactly, and the date is in
    // canonical form. F is left out and has to read back as false.
    runAsAnotherProgram(QStringLiteral("INSERT INTO \"Checked\" (\"N\", \"S\", \"D\") VALUES (1, 'five!', '2026-01-02 00:00:00')"));
    auto rows = db->OpenRecordset(QStringLiteral("Checked"));
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->Fields(QStringLiteral("F")).Value(), QVariant(false));
    EXPECT_EQ(rows->Fields(QStringLiteral("D")).Value().toDate(), QDate(2026, 1, 2));
}

INSTANTIATE_BOTH_BACKENDS(TableDefTest);
