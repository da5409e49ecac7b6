// The dialect's answers through Database::OpenRecordset on a real database of either
// backend: tables of expressions with their values or error numbers, then the statements
// whose answer is a set of rows (text without regard to case, text against dates, TOP,
// DISTINCTROW, crosstabs, joined updates, SELECT ... INTO).

#include "EngineErrors.h"
#include "ShipmentFixture.h"

#include "platform/engine/Recordset.h"
#include "platform/runtime/Dates.h"

#include <QDate>
#include <QDateTime>

namespace {

using namespace engine;

struct Case {
    const char* expression;
    // In an error case this is nullptr as well, which does not mean Null there, because
    // expectAnswers looks at error first.
    const char* expected;   // the value as text (dates as yyyy-MM-dd [hh:mm:ss]); nullptr for Null
    int error = 0;          // the error number expected instead of a value
};

QString shown(const QVariant& value)
{
    // A QDate prints without a time and a QDateTime with one, so the expected text also fixes
    // which of the two types an expression gives.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Booleans read from a Yes/No column come out as true or false here, while the comparisons in
    // the expression tables give -1 or 0.
    return value.toString();
}

class DialectTest : public ShipmentCase {
protected:
    void SetUp() override
    {
        ShipmentCase::SetUp();
    }

    // Each expression's value in a row of a table, or its error.
    void expectAnswers(std::initializer_list<Case> cases)
    {
        // The WHERE picks out one record, so the expression is worked out once, inside a statement
        // that reads a table. A failed case does not stop the loop, and the later ones are still
        // checked.
        for (const Case& c : cases) {
            const QString select =
                QStringLiteral("SELECT %1 AS v FROM [Packaging Table] WHERE PackageID = 1").arg(QString::fromUtf8(c.expression));
            QVariant value;
            // Opening and reading both happen inside the guarded call, so an error counts
            // whichever of the two raises it. value is declared outside so that the failure
            // messages can show it.
            const int error = engineErrorOf([&] { value = db->OpenRecordset(select, dbOpenSnapshot)->Fields(QStringLiteral("v")).Value(); });
            if (c.error) {
                EXPECT_EQ(error, c.error) << c.expression << " gave " << shown(value).toStdString();
            } else if (error != 0) {
                // Reported apart from a wrong value, as value was never set and would otherwise
                // pass for the Null that the next branch accepts.
                ADD_FAILURE() << c.expression << " failed with " << error;
            } else if (!c.expected) {
                EXPECT_TRUE(value.isNull()) << c.expression << " gave " << shown(value).toStdString();
            } else {
                EXPECT_EQ(shown(value), QString::fromUtf8(c.expected)) << c.expression;
            }
        }
    }
};

TEST_P(DialectTest, TextComparesWithoutRegardToCase)
{
    // True is -1. The 0 as third argument of StrComp asks for a comparison by character codes,
    // where "abc" comes after "ABC" and gives 1; without it the two are equal. A Null argument
    // makes the result Null instead of an error.
    expectAnswers({
    Case{"\"abc\" = \"ABC\"", "-1"},
    Case{"\"a\" In (\"A\", \"b\")", "-1"},
    Case{"\"B\" Between \"a\" And \"c\"", "-1"},
    Case{"\"Société Générale\" = \"SOCIÉTÉ GÉNÉRALE\"", "-1"},
    Case{"\"ÉCLAIR\" = \"éclair\"", "-1"},
    Case{"\"b\" > \"A\"", "-1"},
    Case{"\"abc\" <> \"ABD\"", "-1"},
    Case{"StrComp(\"abc\", \"ABC\")", "0"},
    Case{"StrComp(\"abc\", \"ABC\", 0)", "1"},
    Case{"StrComp(\"a\", \"B\")", "-1"},
    Case{"StrComp(Null, \"B\")", nullptr}});
    // The file folds text before it compares it, the letters whose capitals are longer as
    // those; the server's text collation (ICU's, without regard to case) keeps them apart.
    if (GetParam() == Backend::File)
        expectAnswers({Case{"\"straße\" = \"STRASSE\"", "-1"}});
}

// The number of an error depends on the cause: 1/0 gives 11 but 0/0 gives 6, as does a result too
// large to hold, and text that is no number gives 13. Text that is a number is converted, so "3" *
// 2 is 6. Nz(Null) counts as 0 in arithmetic, which makes 10 / Nz(Null) a division by zero.
TEST_P(DialectTest, NumbersAreCarriedWholeAndRefusedWithTheirNumbers)
{
    // 2147483647 + 1 has to widen past 32 bits instead of wrapping. Round takes a half to the even
    // digit, so 1.25 becomes 1.2. Str keeps a place for the sign, hence the space before 5.
    expectAnswers({
    Case{"2147483647 * 1000", "2147483647000"},
    Case{"DateDiff(\"s\", #1/1/1990#, #1/1/2100#)", "3471292800"},
    Case{"2147483647 + 1", "2147483648"},
    Case{"9223372036854775807 * 2", nullptr, 6},
    Case{"1/0", nullptr, 11},
    Case{"0/0", nullptr, 6},
    Case{"7 \\ 0", nullptr, 11},
    Case{"\"abc\" * 2", nullptr, 13},
    Case{"\"abc\" / 2", nullptr, 13},
    Case{"\"abc\" - 2", nullptr, 13},
    Case{"\"3\" * 2", "6"},
    Case{"-\"abc\"", nullptr, 13},
    Case{"-\"3\"", "-3"},
    Case{"Nz(Null) * 2", "0"},
    Case{"Nz(Null) / 2", "0"},
    Case{"10 / Nz(Null)", nullptr, 11},
    Case{"7 / 2", "3.5"},
    Case{"10 ^ 400", nullptr, 6},
    Case{"Round(1.25, 1)", "1.2"},
    Case{"Round(1.5, 30)", nullptr, 5},
    Case{"Round(1E300, 20)", "1e+300"},
    Case{"Hex(255)", "FF"},
    Case{"Hex(-1)", "FFFFFFFF"},
    Case{"Str(5)", " 5"},
    Case{"Str(-5.5)", "-5.5"},
    Case{"IsNumeric(\"12.5\")", "-1"},
    Case{"IsNumeric(\"12a\")", "0"},
    Case{"IsNumeric(Null)", "0"}});
}

// Parts out of range roll over: month 14 of 2024 is February 2025, day 0 of March is the last of
// February, and 25 hours less 30 minutes is 00:30 on the day after 1899-12-30, the day that bare
// times carry. Adding months stops at the month's end, so 3/31 less one month is 2/29. Past
// 12/31/9999 the functions give error 5 and the + operator gives 6.
TEST_P(DialectTest, TextAndDatesAreReadAsDates)
{
    // 1/5/2024 is a Friday: day 6 counted from Sunday, day 5 when the argument 2 starts the week
    // on Monday. 1/7/2024 is a Sunday, so it opens week 2 in the first count and still closes week
    // 1 in the second. With 3 as the last argument week 1 is the first full week, which leaves
    // 1/1/2021 in week 52 and starts week 1 on 1/3/2021.
    expectAnswers({
    Case{"#1/5/2024# + \"1\"", "2024-01-06"},
    Case{"\"2\" + #1/5/2024#", "2024-01-07"},
    Case{"#1/5/2024# = \"1/5/2024\"", "-1"},
    Case{"#1/5/2024# > \"12/1/2023\"", "-1"},
    Case{"\"12/1/2023\" < #1/5/2024#", "-1"},
    Case{"#1/5/2024# Between \"1/1/2024\" And \"1/31/2024\"", "-1"},
    Case{"#1/5/2024# In (\"1/4/2024\", \"1/5/2024\")", "-1"},
    Case{"DateValue(\"1/5/2024\") = \"1/5/2024\"", "-1"},
    Case{"#Jan 5, 2024#", "2024-01-05"},
    Case{"#January 5 2024 1:30 PM#", "2024-01-05 13:30:00"},
    Case{"#5 Jan 2024#", "2024-01-05"},
    Case{"#2024-01-05#", "2024-01-05"},
    Case{"IsDate(\"1/5/2024\")", "-1"},
    Case{"IsDate(\"abc\")", "0"},
    Case{"IsDate(Null)", "0"},
    Case{"DateSerial(2024, 14, 1)", "2025-02-01"},
    Case{"DateSerial(2024, 3, 0)", "2024-02-29"},
    Case{"DateSerial(99999, 1, 1)", nullptr, 5},
    Case{"DateSerial(9999, 12, 32)", nullptr, 5},
    Case{"TimeSerial(13, 5, 0)", "1899-12-30 13:05:00"},
    Case{"TimeSerial(25, -30, 0)", "1899-12-31 00:30:00"},
    Case{"DateAdd(\"yyyy\", 9000, #1/1/2024#)", nullptr, 5},
    Case{"DateAdd(\"d\", 1E15, #1/1/2024#)", nullptr, 5},
    Case{"DateAdd(\"m\", -1, #3/31/2024#)", "2024-02-29"},
    Case{"#12/31/9999# + 1", nullptr, 6},
    Case{"DatePart(\"w\", #1/5/2024#)", "6"},
    Case{"DatePart(\"w\", #1/5/2024#, 2)", "5"},
    Case{"DatePart(\"ww\", #1/7/2024#)", "2"},
    Case{"DatePart(\"ww\", #1/7/2024#, 2)", "1"},
    Case{"DatePart(\"ww\", #1/1/2021#, 1, 3)", "52"},
    Case{"DatePart(\"ww\", #1/3/2021#, 1, 3)", "1"},
    Case{"DateDiff(\"ww\", #1/7/2024#, #1/8/2024#)", "0"},
    Case{"DateDiff(\"ww\", #1/7/2024#, #1/8/2024#, 2)", "1"},
    Case{"DatePart(\"d\", #1/7/2024#, 9)", nullptr, 5}});
}

TEST_P(DialectTest, FunctionsGiveTheDialectsAnswers)
{
    // Switch without a true condition and Choose with an index past its list give Null, not an
    // error. Choose drops the fraction, so 2.9 picks the second item. InStrRev counts positions
    // from 1 and searches backwards: from position 3 of "a-b-c" it finds the dash at 2. Chr
    // refuses 1114112, one past the last Unicode code point, and 55296, the first surrogate, which
    // is no character by itself.
    expectAnswers({
    Case{"Switch(1 = 2, \"a\", 2 = 2, \"b\")", "b"},
    Case{"Switch(1 = 2, \"a\")", nullptr},
    Case{"Choose(2, \"a\", \"b\", \"c\")", "b"},
    Case{"Choose(2.9, \"a\", \"b\", \"c\")", "b"},
    Case{"Choose(4, \"a\", \"b\")", nullptr},
    Case{"String(3, \"xy\")", "xxx"},
    Case{"String(2, 65)", "AA"},
    Case{"InStrRev(\"a-b-c\", \"-\")", "4"},
    Case{"InStrRev(\"a-b-c\", \"-\", 3)", "2"},
    Case{"InStrRev(\"a-B-c\", \"b\")", "3"},
    Case{"InStrRev(\"abc\", \"x\")", "0"},
    Case{"Chr(233)", "é"},
    Case{"Chr(-1)", nullptr, 5},
    Case{"Chr(1114112)", nullptr, 5},
    Case{"Chr(55296)", nullptr, 5}});
}

// Format rounds a half away from zero, 0.125 to 0.13, unlike Round, which goes to the even digit.
// A negative number that rounds to zero loses its sign. @ pads with spaces on the left, or on the
// right after !, while & adds none.
TEST_P(DialectTest, FormatGivesTheDialectsText)
{
    // A number under a date format is read as days from 1899-12-30, so 5 is 1900-01-04. Text that
    // is no date passes through a date format unchanged, but "General Number" refuses text that is
    // no number with error 13. The dollar sign and the month-first dates are those of a US English
    // locale.
    expectAnswers({
    Case{"Format(#5/15/2024#, \"q\")", "2"},
    Case{"Format(#5/15/2024#, 'yyyy\"-Q\"q')", "2024-Q2"},
    Case{"Format(#1/5/2024#, \"w\")", "6"},
    Case{"Format(#1/7/2024#, \"ww\")", "2"},
    Case{"Format(-5, \"0;(0)\")", "(5)"},
    Case{"Format(5, '0;(0);\"zero\"')", "5"},
    Case{"Format(0, '0;(0);\"zero\"')", "zero"},
    Case{"Format(-1234.5, \"#,##0.00;(#,##0.00)\")", "(1,234.50)"},
    Case{"Format(\"abc\", \">\")", "ABC"},
    Case{"Format(\"ABC\", \"<\")", "abc"},
    Case{"Format(\"12345\", \"@@@-@@\")", "123-45"},
    Case{"Format(\"ab\", \"@@@@\")", "  ab"},
    Case{"Format(\"ab\", \"!@@@@\")", "ab  "},
    Case{"Format(\"ab\", \"&&&&\")", "ab"},
    Case{"Format(\"ÄBC\", \"<\")", "äbc"},
    Case{"Format(-5, \"0%\")", "-500%"},
    Case{"Format(0.125, \"0.00\")", "0.13"},
    Case{"Format(-0.001, \"0.00\")", "0.00"},
    Case{"Format(5, \"yyyy-mm-dd\")", "1900-01-04"},
    Case{"Format(\"abc\", \"yyyy\")", "abc"},
    Case{"Format(#1/5/2024 1:02:03 PM#, \"h:mm AM/PM\")", "1:02 PM"},
    Case{"Format(#1/5/2024 1:02:03 PM#, \"General Date\")", "1/5/24 1:02:03 PM"},
    Case{"Format(#1/5/2024 1:02:03 PM#, \"Medium Date\")", "05-Jan-24"},
    Case{"Format(#1/5/2024 1:02:03 PM#, \"Long Date\")", "Friday, January 5, 2024"},
    Case{"Format(#1/5/2024 1:02:03 PM#, \"Medium Time\")", "01:02 PM"},
    Case{"Format(-1234.5, \"Currency\")", "($1,234.50)"},
    Case{"Format(1234.5678, \"Standard\")", "1,234.57"},
    Case{"Format(12345.6, \"General Number\")", "12345.6"},
    Case{"Format(3, \"Yes/No\")", "Yes"},
    Case{"Format(\"abc\", \"General Number\")", nullptr, 13}});
}

// A parameter declared Currency is held to the currency range like other numbers to theirs.
TEST_P(DialectTest, CurrencyParametersAreRangeChecked)
{
    auto query = db->CreateQueryDef(QString(), QStringLiteral("PARAMETERS [Amount] Currency; SELECT [Amount] AS v"));
    query->Parameters(QStringLiteral("Amount")).setValue(1.0e20);
    // The value was set outside the guarded call, so the range is expected to be checked when the
    // query is opened, not when the parameter is set.
    EXPECT_EQ(engineErrorOf([&] { query->OpenRecordset(dbOpenSnapshot); }), err::ConversionError);
    // Just under the top of the currency range, and a whole number that a double holds exactly, so
    // comparing doubles for equality below is sound. The same query must still work after its
    // failed opening.
    query->Parameters(QStringLiteral("Amount")).setValue(922337203685477.0);
    EXPECT_EQ(query->OpenRecordset(dbOpenSnapshot)->Fields(QStringLiteral("v")).Value().toDouble(), 922337203685477.0);
}

// --- sets of rows ------------------------------------------------------------------------

INSTANTIATE_BOTH_BACKENDS(DialectTest);

class DialectRowsTest : public ShipmentCase {
protected:
    void SetUp() override
    {
        ShipmentCase::SetUp();
        // The expected results name these records 1 to 6 in the order they are added, so new ones
        // belong at the end. Records 1 and 2 differ only in case, 2, 3 and 4 tie at 40, and 6
        // holds the largest 32-bit number under a job that the job table does not list.
        addShipment(QStringLiteral("Société Générale"), QStringLiteral("J-100"), 50, QStringLiteral("11/20/2026"));
        addShipment(QStringLiteral("SOCIÉTÉ GÉNÉRALE"), QStringLiteral("J-100"), 40, QStringLiteral("12/1/2026"));
        addShipment(QStringLiteral("alpha"), QStringLiteral("J-200"), 40, QStringLiteral("12/2/2026"));
        addShipment(QStringLiteral("Beta"), QStringLiteral("J-200"), 40, QStringLiteral("12/15/2026"));
        addShipment(QStringLiteral("ÉCOLE"), QStringLiteral("J-100"), 10, QStringLiteral("1/5/2027"));
        addShipment(QStringLiteral("zeta"), QStringLiteral("J-999"), 2147483647, QStringLiteral("1/6/2027"));
    }

    // The rows of a statement as "a|b;c|d".
    QString rows(const QString& select)
    {
        auto rs = db->OpenRecordset(select, dbOpenSnapshot);
        QStringList lines;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            QStringList cells;
            // NULL is spelled out so that it can be told from empty text, which shown() would
            // print the same way.
            for (int f = 0; f < rs->FieldCount(); ++f)
                cells << (rs->Fields(f).Value().isNull() ? QStringLiteral("NULL") : shown(rs->Fields(f).Value()));
            lines << cells.join(u'|');
        }
        return lines.join(u';');
    }

    QStringList fieldNames(const QString& select)
    {
        auto rs = db->OpenRecordset(select, dbOpenSnapshot);
        QStringList names;
        for (int f = 0; f < rs->FieldCount(); ++f)
            names << rs->Fields(f).Name();
        return names;
    }
};

TEST_P(DialectRowsTest, TextComparesWithoutRegardToCaseEverywhere)
{
    EXPECT_EQ(count("SELECT * FROM Shipments WHERE Customer = 'SOCIÉTÉ GÉNÉRALE'"), 2);
    EXPECT_EQ(count("SELECT * FROM Shipments WHERE Customer In ('société générale', 'école')"), 3);
    EXPECT_EQ(count("SELECT * FROM Shipments WHERE Customer Between 'A' And 'C'"), 2);
    EXPECT_EQ(count("SELECT * FROM Shipments WHERE Customer Like 'soc*'"), 2);
    // Appending '' turns the column into a computed text, so this and the later statements like it
    // check that expressions ignore case as the plain column does.
    EXPECT_EQ(count("SELECT * FROM Shipments WHERE Customer & '' = 'école'"), 1);
    EXPECT_EQ(count("SELECT DISTINCT Customer FROM Shipments"), 5);
    EXPECT_EQ(count("SELECT DISTINCT Customer & '' AS c FROM Shipments"), 5);
    // A constant beside the customer must not change the count of 5, and on its own, in the next
    // check, it folds all rows into one.
    EXPECT_EQ(count("SELECT DISTINCT 5 AS five, Customer FROM Shipments"), 5);
    EXPECT_EQ(count("SELECT DISTINCT 5 AS five FROM Shipments"), 1);
    // Folded text orders by its characters: accented letters after the plain ones.
    EXPECT_EQ(rows("SELECT Count(*) FROM Shipments GROUP BY Customer & '' ORDER BY Customer & ''"), "1;1;2;1;1");
    EXPECT_EQ(rows("SELECT ShipmentID FROM Shipments ORDER BY Customer & '', ShipmentID"), "3;4;1;2;6;5");
    // Only the customer runs backwards; records 1 and 2 are equal there and stay in ascending
    // order of their number.
    EXPECT_EQ(rows("SELECT ShipmentID FROM Shipments ORDER BY Customer & '' DESC, ShipmentID"), "5;6;1;2;4;3");
    // The condition leaves out ÉCOLE with its quantity of 10, which would otherwise sort after
    // zeta and be the maximum.
    EXPECT_EQ(rows("SELECT Min(Customer & ''), Max(Customer & '') FROM Shipments WHERE Quantity > 10"), "alpha|zeta");
    // Quantity < 100 leaves out zeta, so there are four customers regardless of case, plus the
    // JobNum column.
    const QStringList headings = fieldNames("TRANSFORM Count(*) AS n SELECT JobNum FROM Shipments WHERE Quantity < 100 "
                                            "GROUP BY JobNum PIVOT Customer");
    EXPECT_EQ(headings.size(), 5) << headings.join(u',').toStdString();
    // Case is ignored in choosing the maximum, but the value comes back as it was entered, Beta.
    EXPECT_EQ(rows("TRANSFORM Max(Customer & '') SELECT JobNum FROM Shipments WHERE JobNum = 'J-200' GROUP BY JobNum "
                   "PIVOT JobNum"), "J-200|Beta");
}

TEST_P(DialectRowsTest, TextAndParametersComparedWithADateAreReadAsDates)
{
    EXPECT_EQ(count("SELECT * FROM Shipments WHERE ReqShipDate >= #12/1/2026#"), 5);
    // Compared character by character, 1/5/2027 would come before 12/1/2026; read as dates, both
    // January records count.
    EXPECT_EQ(count("SELECT * FROM Shipments WHERE ReqShipDate >= '12/1/2026'"), 5);
    EXPECT_EQ(count("SELECT * FROM Shipments WHERE ReqShipDate Between '12/1/2026' And '12/31/2026'"), 3);
    EXPECT_EQ(count("SELECT * FROM Shipments WHERE ReqShipDate In ('12/1/2026', '1/5/2027')"), 2);
    // [From] has no PARAMETERS declaration, so only the comparison with a date column tells that
    // its text is a date. The US form, a QDate and the ISO form must all work on the same query.
    auto query = db->CreateQueryDef(QString(), QStringLiteral("SELECT * FROM Shipments WHERE ReqShipDate >= [From]"));
    query->Parameters(QStringLiteral("From")).setValue(QStringLiteral("12/1/2026"));
    EXPECT_EQ(query->OpenRecordset(dbOpenSnapshot)->RecordCount(), 5);
    query->Parameters(QStringLiteral("From")).setValue(QDate(2026, 12, 1));
    EXPECT_EQ(query->OpenRecordset(dbOpenSnapshot)->RecordCount(), 5);
    query->Parameters(QStringLiteral("From")).setValue(QStringLiteral("2026-12-15"));
    EXPECT_EQ(query->OpenRecordset(dbOpenSnapshot)->RecordCount(), 3);
    auto exact = db->CreateQueryDef(QString(), QStringLiteral("SELECT * FROM Shipments WHERE ReqShipDate = [Day]"));
    exact->Parameters(QStringLiteral("Day")).setValue(QStringLiteral("2026-12-15"));
    EXPECT_EQ(exact->OpenRecordset(dbOpenSnapshot)->RecordCount(), 1);
}

TEST_P(DialectRowsTest, WholeNumbersBeyond32BitsAreCarriedWhole)
{
    // The quantities add up to 2147483647 + 180 = 2147483827, already past 32 bits before the
    // multiplication.
    EXPECT_EQ(rows("SELECT Sum(Quantity) * 1000 FROM Shipments"), "2147483827000");
    EXPECT_EQ(rows("SELECT Quantity * 2 FROM Shipments WHERE Customer = 'zeta'"), "4294967294");
    // For zeta the first product, (2^31 - 1) * 2^32, still fits in 64 bits, and it is the second
    // one that overflows.
    EXPECT_EQ(engineErrorOf([&] { rows("SELECT Quantity * 4294967296 * 4294967296 FROM Shipments"); }), 6);
    // Here each product fits, and the overflow comes from adding them up, so Sum has to detect it
    // itself.
    EXPECT_EQ(engineErrorOf([&] { rows("SELECT Sum(Quantity * 4294967296) FROM Shipments"); }), 6);
}

TEST_P(DialectRowsTest, TopTakesTiesAndPercents)
{
    // The second place is a quantity of 40, which three records share, so TOP 2 gives 1 + 3 = 4
    // rows. Adding ShipmentID to the order, as the next check does, breaks the ties and leaves
    // exactly 2.
    EXPECT_EQ(count("SELECT TOP 2 ShipmentID FROM Shipments WHERE Quantity < 100 ORDER BY Quantity DESC"), 4);
    EXPECT_EQ(rows("SELECT TOP 2 ShipmentID FROM Shipments WHERE Quantity < 100 ORDER BY Quantity DESC, ShipmentID"), "1;2");
    EXPECT_EQ(rows("SELECT TOP 1 ShipmentID FROM Shipments ORDER BY Quantity"), "5");
    EXPECT_EQ(rows("SELECT TOP 50 PERCENT ShipmentID FROM Shipments ORDER BY ShipmentID"), "1;2;3");
    // 40 percent of five records is 2, and the ties at 40 then extend it to 4 as they do for a
    // plain number.
    EXPECT_EQ(count("SELECT TOP 40 PERCENT ShipmentID FROM Shipments WHERE Quantity < 100 ORDER BY Quantity DESC"), 4);
    // 10 percent of six records is 0.6, which is rounded up to one row.
    EXPECT_EQ(count("SELECT TOP 10 PERCENT * FROM Shipments"), 1);
    EXPECT_EQ(rows("SELECT TOP 1 JobNum, Sum(Quantity) AS Total FROM Shipments WHERE Quantity < 100 GROUP BY JobNum "
                   "ORDER BY Sum(Quantity) DESC"), "J-100|100");
}

TEST_P(DialectRowsTest, DistinctRowGivesOneRowPerRecordOfTheSelectedTables)
{
    // The inner join drops record 6, whose job is not in the job table, and leaves five rows over
    // two jobs.
    const QString join = QStringLiteral(" FROM [Job Lookup Table] INNER JOIN Shipments ON [Job Lookup Table].[Job Number] = Shipments.JobNum");
    EXPECT_EQ(rows("SELECT DISTINCTROW [Job Lookup Table].[Job Number]" + join + " ORDER BY [Job Lookup Table].[Job Number]"),
              "J-100;J-200");
    // With a Shipments field selected, each shipment counts as a record of its own. Records 3 and
    // 4 show the same job and quantity, so DISTINCT would give 4 rows here.
    EXPECT_EQ(count("SELECT DISTINCTROW [Job Lookup Table].*, Shipments.Quantity" + join), 5);
    EXPECT_EQ(count("SELECT [Job Lookup Table].[Job Number]" + join), 5);
}

TEST_P(DialectRowsTest, CrosstabsTakeFixedHeadingsAndHeadDatesInTheShortForm)
{
    const QString fixed = QStringLiteral("TRANSFORM Sum(Quantity) SELECT JobNum FROM Shipments WHERE JobNum <> 'J-999' "
                                         "GROUP BY JobNum ORDER BY JobNum PIVOT Customer IN ('ALPHA', 'beta', 'nobody')");
    // Fixed headings keep the spelling and order of the IN list, not those of the data, and
    // 'nobody' gets a column although no customer matches it.
    EXPECT_EQ(fieldNames(fixed), (QStringList{"JobNum", "ALPHA", "beta", "nobody"}));
    // J-100 keeps its row with no customer under any heading, and a Sum over no rows is NULL. The
    // Count further down gives 0 in the same situation.
    EXPECT_EQ(rows(fixed), "J-100|NULL|NULL|NULL;J-200|40|40|NULL");
    const QStringList dated = fieldNames("TRANSFORM Count(*) SELECT JobNum FROM Shipments WHERE Customer = 'alpha' "
                                         "GROUP BY JobNum PIVOT ReqShipDate");
    EXPECT_EQ(dated, (QStringList{"JobNum", runtime::ShortDate(QDate(2026, 12, 2))}));
    // Text and date literals may be mixed in the list; each is read as a date and headed in the
    // short form.
    const QString fixedDates = QStringLiteral("TRANSFORM Count(*) SELECT JobNum FROM Shipments WHERE JobNum = 'J-200' "
                                              "GROUP BY JobNum PIVOT ReqShipDate IN ('12/2/2026', #12/15/2026#, '1/1/2000')");
    EXPECT_EQ(fieldNames(fixedDates), (QStringList{"JobNum", runtime::ShortDate(QDate(2026, 12, 2)),
                                                   runtime::ShortDate(QDate(2026, 12, 15)), runtime::ShortDate(QDate(2000, 1, 1))}));
    EXPECT_EQ(rows(fixedDates), "J-200|1|1|0");
}

TEST_P(DialectRowsTest, StandardDeviationAndVarianceOfAGroup)
{
    // The mean is 30 and the squared deviations add up to 400 + 400 = 800. Var divides that by n -
    // 1 = 1 and VarP by n = 2, giving 800 and 400.
    EXPECT_EQ(rows("SELECT StDev(Quantity), Var(Quantity), VarP(Quantity), StDevP(Quantity) FROM Shipments "
                   "WHERE Quantity In (10, 50)"), "28.284271247461902|800|400|20");
    // With a single row n - 1 is 0, so the sample figure is NULL while the population variance is
    // 0.
    EXPECT_EQ(rows("SELECT StDev(Quantity), VarP(Quantity) FROM Shipments WHERE Quantity = 10"), "NULL|0");
}

TEST_P(DialectRowsTest, UpdateThroughALeftJoinChangesTheOneTable)
{
    db->Execute(QStringLiteral("UPDATE Shipments LEFT JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number] "
                               "SET Shipments.Comments = [Job Description] & '!', Late = [Job Description] Is Null "
                               "WHERE Customer <> 'Beta'"));
    EXPECT_EQ(db->RecordsAffected(), 5);
    // Record 6 has no job, so its description is Null: & treats that as empty text and leaves "!",
    // and Is Null sets Late. Record 4 is Beta, which the WHERE passes over.
    EXPECT_EQ(rows("SELECT ShipmentID, Comments, Late FROM Shipments ORDER BY ShipmentID"),
              "1|Bracket!|false;2|Bracket!|false;3|Housing!|false;4|NULL|false;5|Bracket!|false;6|!|true");
    // The joined table is only read, so its descriptions must be as they were.
    EXPECT_EQ(rows("SELECT [Job Number], [Job Description] FROM [Job Lookup Table] ORDER BY [Job Number]"),
              "J-100|Bracket;J-200|Housing");
    // The same through a RIGHT JOIN, with aliases.
    db->Execute(QStringLiteral("UPDATE [Job Lookup Table] AS j RIGHT JOIN Shipments AS s ON s.JobNum = j.[Job Number] "
                               "SET s.Comments = Nz(j.[Parts Per Box], 0) WHERE s.Quantity < 45"));
    EXPECT_EQ(db->RecordsAffected(), 4);
    // Records 1 and 6 have quantities of 45 or more and keep their text from the first update.
    EXPECT_EQ(rows("SELECT Comments FROM Shipments ORDER BY ShipmentID"), "Bracket!;50;10;10;50;!");
}

TEST_P(DialectRowsTest, SelectIntoKeepsAComputedDateADate)
{
    db->Execute(QStringLiteral("SELECT ShipmentID, ReqShipDate + 7 AS NextWeek, DateAdd('m', 1, ReqShipDate) AS NextMonth "
                               "INTO Later FROM Shipments"));
    const TableDef later = db->TableDefs(QStringLiteral("Later"));
    // The types are checked on the new table itself, because a sum of a date and a number could
    // also have been stored as a plain number.
    EXPECT_EQ(later.Fields(QStringLiteral("NextWeek")).Type(), dbDate);
    EXPECT_EQ(later.Fields(QStringLiteral("NextMonth")).Type(), dbDate);
    // Only the record shipping on 11/20/2026 lands on 11/27 after seven days, and the new column
    // has to compare with a date literal as a stored date does.
    EXPECT_EQ(count("SELECT * FROM Later WHERE NextWeek = #11/27/2026#"), 1);
}

INSTANTIATE_BOTH_BACKENDS(DialectRowsTest);

} // namespace
