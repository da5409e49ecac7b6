// What SQL writes store in the shipments file: each value converted to its column's type
// as a record set converts it, or the statement refused with nothing changed; and the file
// itself refusing what the engine refuses when another program writes to it.

#include "RawFile.h"
#include "ShipmentsDatabase.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDate>

using namespace engine;

namespace {

// Gives the engine's error number, or 0 when the action throws nothing. Other kinds of exception
// pass through and fail the test, so they are not mistaken for a refusal.
int engineErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EngineError& error) {
        return error.number();
    }
    return 0;
}

// Starts each test with two shipments, which the statements below address as ShipmentID 1 and 2.
// Writes go through the engine, while the results are read from the file through a RawFile, so the
// tests see what is stored and not what the engine makes of it on reading.
class TypedWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        shipments.addShipment({{"Customer", "Acme"}, {"Quantity", 10}, {"ReqShipDate", QDate(2026, 12, 1)}});
        shipments.addShipment({{"Customer", "Bolt"}, {"Quantity", 20}, {"Late", true}});
    }

    // Runs a statement of the dialect; with a value, as a temporary query whose parameter
    // [V] has that value.
    void run(const QString& statement, const std::optional<QVariant>& parameter = std::nullopt)
    {
        // Tests whether a value was passed at all. An optional that holds a null QVariant still
        // takes the query path below, which is how Null gets bound to [V].
        if (!parameter) {
            database().Execute(statement);
            return;
        }
        auto query = database().CreateQueryDef(QString(), statement);
        query->Parameters(QStringLiteral("V")).setValue(*parameter);
        query->Execute();
    }

    Database& database() { return shipments.database(); }
    // Opened on first use and then kept for the rest of the test.
    RawFile& raw()
    {
        if (!raw_)
            raw_ = std::make_unique<RawFile>(database().filePath());
        return *raw_;
    }
    // The storage class and value of a column of the shipment written last.
    QString lastStored(const QString& column)
    {
        // Gives text such as integer:-1, so that a right value in the wrong storage class is
        // caught too. The highest ShipmentID is taken as the shipment written last.
        return raw().rows(QStringLiteral("SELECT typeof(\"%1\") || ':' || \"%1\" FROM Shipments ORDER BY ShipmentID DESC LIMIT 1")
                              .arg(column));
    }

    ShipmentsDatabase shipments;
    // Declared after shipments so that it is destroyed first, before the database and its folder.
    std::unique_ptr<RawFile> raw_;
};

// The write forms, with %1 the column and %2 the value (a literal, or [V] bound to it).
struct WriteForm {
    const char* statement;
    bool bound;
    bool textParameter = false;   // [V] declared as Text
};

// Each form reaches the column by another route: a plain update, an update through a join,
// inserted values or an inserted select. Several write more than one row, and the second also sets
// Comments, so a refusal halfway through would leave traces.
const std::vector<WriteForm> writeForms = {
    {"UPDATE Shipments SET %1 = %2 WHERE ShipmentID = 2", false},
    {"UPDATE Shipments SET Comments = 'changed', %1 = %2", false},
    {"INSERT INTO Shipments (WorkOrder, %1) VALUES ('New', %2)", false},
    {"INSERT INTO Shipments (WorkOrder, %1) SELECT WorkOrder, %2 FROM Shipments WHERE ShipmentID <= 2", false},
    {"UPDATE Shipments SET %1 = %2 WHERE ShipmentID = 2", true},
    {"UPDATE Shipments INNER JOIN Shipments AS S ON Shipments.ShipmentID = S.ShipmentID SET Shipments.%1 = %2", true},
    {"UPDATE Shipments LEFT JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number] "
     "SET Shipments.%1 = %2 WHERE Shipments.ShipmentID = 2", true},
    {"INSERT INTO Shipments (WorkOrder, %1) VALUES ('New', %2)", true},
    {"PARAMETERS [V] Text(255); INSERT INTO Shipments (WorkOrder, %1) SELECT 'New', %2 FROM Shipments WHERE ShipmentID = 1", true, true},
};

// One value in two spellings, since bound and unbound forms must end in the same result.
struct Value {
    const char* column;
    const char* literal;   // as the dialect writes it
    QVariant bound;        // as a program binds it
};

TEST_F(TypedWrites, AValueTheColumnCannotHoldIsRefusedThroughEveryFormAndChangesNothing)
{
    struct Refused {
        Value value;
        int error;
    };
    // 3000000000 is past 2147483647, the largest 32-bit whole number. February 30 and 25:00 have
    // the shape of a date and a time but do not exist. 'W' & Space(300) makes 301 characters, more
    // than the 255 that Customer is shown to take further down.
    const std::vector<Refused> cases = {
        {{"Quantity", "'many'", "many"}, err::ConversionError},
        {{"Quantity", "3000000000", 3000000000LL}, err::ConversionError},
        {{"LateReasonID", "'1/2/2026'", "1/2/2026"}, err::ConversionError},
        {{"Late", "'abc'", "abc"}, err::ConversionError},
        {{"OKToShip", "'maybe'", "maybe"}, err::ConversionError},
        {{"ReqShipDate", "'soon'", "soon"}, err::ConversionError},
        {{"ReqShipDate", "'2/30/2026'", "2/30/2026"}, err::ConversionError},
        {{"ActShipDate", "'12/18/2026 25:00'", "12/18/2026 25:00"}, err::ConversionError},
        {{"Customer", "'W' & Space(300)", QStringLiteral("W") + QString(300, u' ')}, err::FieldTooSmall},
        {{"Carrier", "Space(256)", QString(256, u' ')}, err::FieldTooSmall},
    };
    // Taken once for all cases: as nothing may change, each refusal is measured against the same
    // contents.
    const QString before = raw().contents();
    for (const Refused& refused : cases) {
        for (const WriteForm& form : writeForms) {
            const QString statement = QString::fromLatin1(form.statement)
                                          .arg(QString::fromLatin1(refused.value.column),
                                               form.bound ? QStringLiteral("[V]") : QString::fromLatin1(refused.value.literal));
            SCOPED_TRACE(statement.toStdString() + (form.bound ? " with V = " + refused.value.bound.toString().left(20).toStdString() : ""));
            EXPECT_EQ(engineErrorOf([&] { run(statement, form.bound ? std::optional(refused.value.bound) : std::nullopt); }),
                      refused.error);
            // The whole contents are compared, not just the column, which also catches a changed
            // Comments or a first row inserted before the second was refused.
            EXPECT_EQ(raw().contents(), before);
        }
    }
    // SELECT ... INTO types a computed column by its first value; a later row of another
    // kind is refused, and no table is left behind.
    EXPECT_EQ(engineErrorOf([&] {
                  // Shipment 1 gives 5, which makes the column numeric, and shipment 2 then gives
                  // 'many'. The ORDER BY settles which of them comes first.
                  run(QStringLiteral("SELECT IIf(ShipmentID = 1, 5, 'many') AS Q INTO Copy FROM Shipments ORDER BY ShipmentID"));
              }),
              err::ConversionError);
    EXPECT_EQ(raw().contents(), before);
}

TEST_F(TypedWrites, SelectIntoKeepsAWholeNumberBeyond32BitsWhole)
{
    // The quantities 10 and 20 add up to 30, and 30 times 1000000000 is 30000000000, too large for
    // 32 bits, so the column has to be a real.
    run(QStringLiteral("SELECT Sum(Quantity) * 1000000000 AS Big INTO Totals FROM Shipments"));
    EXPECT_EQ(raw().rows(QStringLiteral("SELECT typeof(Big) || ':' || Big FROM Totals")), QStringLiteral("real:30000000000.0"));
}

TEST_F(TypedWrites, AValueTheColumnCanHoldIsStoredInTheColumnsType)
{
    // A null stored means that the text is expected back unchanged, which spares writing out 255
    // blanks.
    struct Converted {
        Value value;
        const char* stored;   // storage class and value in the file
    };
    // Dates end up as text with a time, midnight if none was given. Day number 46000 counts from
    // December 30, 1899 and gives December 9, 2025. Any true value is stored as -1, whether
    // written as 1, 'Yes' or True, and 12.5 becomes 12 in a whole-number column.
    const std::vector<Converted> cases = {
        {{"ReqShipDate", "'12/18/2026'", "12/18/2026"}, "text:2026-12-18 00:00:00"},
        {{"ReqShipDate", "'9/6/2026'", "9/6/2026"}, "text:2026-09-06 00:00:00"},
        {{"ActShipDate", "46000", 46000}, "text:2025-12-09 00:00:00"},
        {{"ActShipDate", "#1/5/2024 13:30#", QDateTime(QDate(2024, 1, 5), QTime(13, 30))}, "text:2024-01-05 13:30:00"},
        {{"Late", "1", 1}, "integer:-1"},
        {{"Late", "'Yes'", "Yes"}, "integer:-1"},
        {{"Canceled", "'0'", "0"}, "integer:0"},
        {{"Canceled", "True", true}, "integer:-1"},
        {{"Quantity", "'12'", "12"}, "integer:12"},
        {{"Quantity", "12.5", 12.5}, "integer:12"},
        {{"Quantity", "' 7 '", " 7 "}, "integer:7"},
        {{"Customer", "42", 42}, "text:42"},
        {{"Comments", "1.5", 1.5}, "text:1.5"},
        {{"Customer", "Space(255)", QString(255, u' ')}, nullptr},
        // A Yes/No column never holds Null: written Null it takes its default.
        {{"OKToShip", "Null", QVariant()}, "integer:-1"},
        {{"Late", "Null", QVariant()}, "integer:0"},
    };
    for (const Converted& converted : cases) {
        // The data is not reset between forms or cases, so the insert forms keep adding shipments.
        // That is why the check reads the newest row after an insert and row 2 after an update.
        for (const WriteForm& form : writeForms) {
            const QString statement = QString::fromLatin1(form.statement)
                                          .arg(QString::fromLatin1(converted.value.column),
                                               form.bound ? QStringLiteral("[V]") : QString::fromLatin1(converted.value.literal));
            const bool inserts = statement.contains(QLatin1String("INSERT"));
            SCOPED_TRACE(statement.toStdString() + (form.bound ? " with V = " + converted.value.bound.toString().toStdString() : ""));
            // A null value has no string type either, so it is skipped for this form as well.
            if (form.textParameter && converted.value.bound.typeId() != QMetaType::QString)
                continue;   // a Text parameter turns the value into text first
            ASSERT_EQ(engineErrorOf([&] { run(statement, form.bound ? std::optional(converted.value.bound) : std::nullopt); }), 0);
            const QString column = QString::fromLatin1(converted.value.column);
            const QString written = inserts ? lastStored(column)
                                            : raw().rows(QStringLiteral("SELECT typeof(\"%1\") || ':' || \"%1\" FROM Shipments "
                                                                        "WHERE ShipmentID = 2").arg(column));
            if (converted.stored)
                EXPECT_EQ(written, QString::fromLatin1(converted.stored));
            else
                EXPECT_EQ(written, QStringLiteral("text:") + converted.value.bound.toString());
        }
    }
}

// Writes a date as text and a flag as 1, then looks for the row with a date literal and Yes. The
// row is found only if the stored forms are the ones the dialect compares with.
TEST_F(TypedWrites, AConvertedDateAndFlagMeanWhatTheDialectMeans)
{
    run(QStringLiteral("UPDATE Shipments SET ReqShipDate = '12/18/2026', Late = 1 WHERE ShipmentID = 1"));
    auto found = database().OpenRecordset(
        QStringLiteral("SELECT ShipmentID FROM Shipments WHERE ReqShipDate = #12/18/2026# AND Late = Yes"), dbOpenSnapshot);
    // Stops the test here if there is no match, as the next line reads a field of the row.
    ASSERT_EQ(found->RecordCount(), 1);
    EXPECT_EQ(found->Fields(0).Value().toInt(), 1);
    auto row = database().OpenRecordset(QStringLiteral("SELECT ReqShipDate, Late FROM Shipments WHERE ShipmentID = 1"));
    EXPECT_EQ(row->Fields(0).Value(), QVariant(QDate(2026, 12, 18)));
    EXPECT_EQ(row->Fields(1).Value(), QVariant(true));
}

TEST_F(TypedWrites, YesNoFieldsLeftOutTakeTheirDefaults)
{
    // In the order Late, Canceled, OKToShip: no, no, yes.
    const QString defaults = QStringLiteral("integer:0|integer:0|integer:-1");
    const auto flags = [&] {
        return raw().rows(QStringLiteral("SELECT typeof(Late) || ':' || Late, typeof(Canceled) || ':' || Canceled, "
                                         "typeof(OKToShip) || ':' || OKToShip FROM Shipments ORDER BY ShipmentID DESC LIMIT 1"));
    };
    run(QStringLiteral("INSERT INTO Shipments (Customer) VALUES ('Through SQL')"));
    EXPECT_EQ(flags(), defaults);
    auto rows = database().OpenRecordset(QStringLiteral("Shipments"));
    rows->AddNew();
    rows->Fields(QStringLiteral("Customer")).setValue(QStringLiteral("Through AddNew"));
    rows->Update();
    EXPECT_EQ(flags(), defaults);
    ASSERT_EQ(raw().run(QStringLiteral("INSERT INTO Shipments (Customer) VALUES ('Another program')")), SQLITE_OK);
    EXPECT_EQ(flags(), defaults);
    // A column default covers only a column left out of an insert. Here Null is written outright,
    // past the engine, and the file itself must still put the default in its place.
    ASSERT_EQ(raw().run(QStringLiteral("INSERT INTO Shipments (Customer, Late, OKToShip) VALUES ('Nulls', NULL, NULL)")), SQLITE_OK);
    EXPECT_EQ(flags(), defaults);
}

// Writes past the engine must already be in the stored form, as the file checks values but does
// not convert them. Late = 1 is therefore refused here, although the engine accepts it and stores
// -1. The last statement shows that values in that form, among them a Customer of exactly 255
// characters, are let in.
TEST_F(TypedWrites, TheFileRefusesWhatTheEngineRefusesWhenAnotherProgramWrites)
{
    const std::vector<const char*> refused = {
        "UPDATE Shipments SET Quantity = 'many' WHERE ShipmentID = 1",
        "UPDATE Shipments SET Quantity = 3000000000",
        "UPDATE Shipments SET Quantity = 1.5",
        "UPDATE Shipments SET Late = 1",
        "UPDATE Shipments SET OKToShip = 'Yes'",
        "UPDATE Shipments SET ReqShipDate = '12/18/2026'",
        "UPDATE Shipments SET ReqShipDate = '2026-02-30 00:00:00'",
        "UPDATE Shipments SET ReqShipDate = 46000",
        "UPDATE Shipments SET Customer = 'W' || printf('%300s', '')",
        "UPDATE Shipments SET Comments = x'00ff'",
        "INSERT INTO Shipments (Customer, Quantity) VALUES ('x', 'many')",
        "UPDATE [Job Lookup Table] SET [Box Weight] = 'heavy'",
        "INSERT INTO [Job Lookup Table] ([Job Number], Active) VALUES ('J-9', 2)",
        "INSERT INTO POTable (PONumber, PODate) VALUES ('PO-1', 'tomorrow')",
    };
    // Gives the Box Weight update a row to work on: a check runs only for rows that are written,
    // so on an empty table the statement would succeed.
    shipments.addRow(QStringLiteral("Job Lookup Table"), {{"Job Number", "J-1"}, {"Box Weight", 2.5}});
    const QString before = raw().contents();
    for (const char* statement : refused) {
        SCOPED_TRACE(statement);
        // The exact code matters: a statement that failed for another reason, such as a misspelt
        // column, would not count as refused by a check.
        EXPECT_EQ(raw().run(QString::fromLatin1(statement)), SQLITE_CONSTRAINT_CHECK);
        EXPECT_EQ(raw().contents(), before);
    }
    // What the engine stores passes the file's checks.
    ASSERT_EQ(raw().run(QStringLiteral("UPDATE Shipments SET Quantity = 7, Late = -1, ReqShipDate = '2026-12-18 00:00:00', "
                                       "Customer = printf('%255s', 'x') WHERE ShipmentID = 1")), SQLITE_OK);
}

} // namespace
