/*
 * Checks the dialect's built-in functions by evaluating one call or a short expression per case
 * against a table of one row. The fixture fixes the clock and the locale first, so that the
 * current date and the printed formats give the same text on every machine. Two further tests look
 * at failing calls, where the message matters, and at function names written in different case.
 */
#include "TestDatabase.h"

#include "platform/runtime/Clock.h"

#include "WithLocale.h"


#include <gtest/gtest.h>

namespace {

struct Case {
    const char* expression;
    QVariant expected;   // compared as text; a null QVariant expects Null
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.expression; }

// Dates print in the user's locale in a few functions; these cases run in US English.
class FunctionsTest : public ::testing::TestWithParam<Case> {
protected:
    // Holds the current moment at the same date and time as the Day column, which gives Date(),
    // Now() and Time() a known answer.
    void SetUp() override { runtime::Clock::fix(QDateTime(QDate(2006, 7, 4), QTime(13, 5, 9))); }
    // The framework also calls this after a failed check, so the fixed time does not leak into
    // later tests of the same program.
    void TearDown() override { runtime::Clock::release(); }

    // Declared before db, so the locale is set before the database is built and goes away after
    // it.
    const WithLocale locale_{"en_US"};

    // Name has two spaces on each side of its seven letters, which makes its length 11 and puts
    // the first letter at position 3.
    TestDatabase db{QStringLiteral(
        "CREATE TABLE T (Name TEXT, Qty INTEGER, Weight DOUBLE, Blank TEXT, Day DATETIME);"
        "INSERT INTO T VALUES ('  Bracket  ', 7, 12.5, NULL, '2006-07-04 13:05:09');")};
};

TEST_P(FunctionsTest, ComputesAsTheDialectDoes)
{
    const Case& c = GetParam();
    const Rows rows = db.query(QStringLiteral("SELECT %1 AS v FROM T").arg(QString::fromUtf8(c.expression)));
    ASSERT_EQ(rows.size(), 1u);
    if (c.expected.isNull())
        EXPECT_TRUE(rows[0][0].isNull()) << rows[0][0].toString().toStdString();
    else
        EXPECT_EQ(rows[0][0].toString(), c.expected.toString());
}

// Weekday counts from Sunday as 1, so Tuesday 7/4/2006 is 3, or 2 when the week starts on Monday.
// DateSerial carries over: month 13 is January of the next year and day 0 the last day of the
// month before. DateAdd shortens to the end of the month, from 1/31 to 2/28. DateDiff counts
// boundaries crossed, not time passed, so two hours across midnight make one day. In Format, mm
// means minutes after hh and months elsewhere.
INSTANTIATE_TEST_SUITE_P(Dates, FunctionsTest, ::testing::Values(
    Case{"Date()", "2006-07-04 00:00:00"},
    Case{"Now()", "2006-07-04 13:05:09"},
    Case{"Time()", "1899-12-30 13:05:09"},
    Case{"Year(Day)", 2006}, Case{"Month(Day)", 7}, Case{"Day(Day)", 4},
    Case{"Hour(Day)", 13}, Case{"Minute(Day)", 5}, Case{"Second(Day)", 9},
    Case{"Weekday(#7/4/2006#)", 3}, Case{"Weekday(#7/2/2006#)", 1}, Case{"Weekday(#7/4/2006#, 2)", 2},
    Case{"Year(Blank)", QVariant()},
    Case{"DateValue(Day)", "2006-07-04 00:00:00"},
    Case{"DateValue('7/4/2006')", "2006-07-04 00:00:00"},
    Case{"TimeValue(Day)", "1899-12-30 13:05:09"},
    Case{"CDate('7/4/2006 1:05 PM')", "2006-07-04 13:05:00"},
    Case{"DateSerial(2006, 13, 1)", "2007-01-01 00:00:00"},
    Case{"DateSerial(2006, 3, 0)", "2006-02-28 00:00:00"},
    Case{"DateAdd(\"d\", 30, #7/4/2006#)", "2006-08-03 00:00:00"},
    Case{"DateAdd('m', 1, #1/31/2006#)", "2006-02-28 00:00:00"},
    Case{"DateAdd('yyyy', -1, #2/29/2004#)", "2003-02-28 00:00:00"},
    Case{"DateAdd('ww', 2, #7/4/2006#)", "2006-07-18 00:00:00"},
    Case{"DateAdd('h', 12, Day)", "2006-07-05 01:05:09"},
    Case{"DateAdd('d', 1, Date()) > Now()", -1},
    Case{"DateDiff('d', #7/4/2006#, #8/3/2006#)", 30},
    Case{"DateDiff('d', #7/4/2006 11:00 PM#, #7/5/2006 1:00 AM#)", 1},
    Case{"DateDiff('m', #12/31/2005#, #1/1/2006#)", 1},
    Case{"DateDiff('yyyy', #12/31/2005#, #1/1/2006#)", 1},
    Case{"DateDiff('ww', #7/1/2006#, #7/2/2006#)", 1},
    Case{"DateDiff('d', #7/5/2006#, #7/4/2006#)", -1},
    Case{"DatePart('q', Day)", 3},
    Case{"DatePart('y', #2/1/2006#)", 32},
    Case{"Format(Day, 'Short Date')", "7/4/06"},
    Case{"Format(Day, 'mm/dd/yyyy')", "07/04/2006"},
    Case{"Format(Day, 'm/d/yy h:nn AM/PM')", "7/4/06 1:05 PM"},
    Case{"Format(Day, 'hh:mm:ss')", "13:05:09"},
    Case{"Format(Day, 'dddd, mmmm d')", "Tuesday, July 4"},
    Case{"Format(Day, 'yyyy\"-Q\"q')", "2006-Q3"},
    Case{"Format(Blank, 'Short Date')", QVariant()}));

// Comparing Null with 'x' gives Null, and IIf then takes the second choice. Nz without a
// replacement serves as empty text on its own and as 0 in a sum.
INSTANTIATE_TEST_SUITE_P(Choices, FunctionsTest, ::testing::Values(
    Case{"IIf(Qty > 5, 'many', 'few')", "many"},
    Case{"IIf(Blank = 'x', 'yes', 'no')", "no"},
    Case{"IIf(Qty, 1, 0)", 1},
    Case{"Nz(Blank, 'none')", "none"},
    Case{"Nz(Blank)", ""},
    Case{"Nz(Blank) + 1", 1},
    Case{"Nz(Qty, 0)", 7},
    Case{"IsNull(Blank)", -1},
    Case{"IsNull(Qty)", 0}));

// Positions count from 1 and include the leading spaces, so ACK is found at 5. A start of 7 still
// gives 7, since the result counts from the beginning of the text. The last argument 0 makes the
// search respect case, and 'ACK' is no longer found.
INSTANTIATE_TEST_SUITE_P(Text, FunctionsTest, ::testing::Values(
    Case{"Len(Name)", 11}, Case{"Len(Qty * 100)", 3}, Case{"Len(Blank)", QVariant()},
    Case{"Left(Trim(Name), 3)", "Bra"}, Case{"Right(Trim(Name), 3)", "ket"}, Case{"Left$('ab', 5)", "ab"},
    Case{"Mid(Trim(Name), 2, 3)", "rac"}, Case{"Mid(Trim(Name), 5)", "ket"},
    Case{"InStr(Name, 'ACK')", 5}, Case{"InStr(7, Name, 'k')", 7}, Case{"InStr(Name, 'zz')", 0},
    Case{"InStr(1, Name, 'ACK', 0)", 0},
    Case{"UCase('straße')", "STRASSE"}, Case{"LCase('ÉCOLE')", "école"},
    Case{"'[' & Trim(Name) & ']'", "[Bracket]"}, Case{"'[' & LTrim(Name) & ']'", "[Bracket  ]"},
    Case{"'[' & RTrim(Name) & ']'", "[  Bracket]"},
    Case{"Replace('a-b-c', '-', '+')", "a+b+c"}, Case{"Chr(65) & Asc('a')", "A97"},
    Case{"Space(3) & '|'", "   |"}));

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Int goes down and Fix toward
// zero, so -2.5 becomes -3 or -2. Val skips spaces and stops at the first character that fits no
// number, reading ' - 1 2.5x' as -12.5.
INSTANTIATE_TEST_SUITE_P(Numbers, FunctionsTest, ::testing::Values(
    Case{"Val('12 apples')", 12.0}, Case{"Val(' - 1 2.5x')", -12.5}, Case{"Val('abc')", 0.0},
    Case{"CStr(Weight)", "12.5"}, Case{"CStr(15.0)", "15"}, Case{"CStr(Day)", "7/4/06 1:05:09 PM"},
    Case{"CLng(2.5)", 2}, Case{"CLng(3.5)", 4}, Case{"CInt(-2.5)", -2}, Case{"CLng('12.5')", 12},
    Case{"CDbl('1.25') * 2", 2.5},
    Case{"Int(-2.5)", -3}, Case{"Fix(-2.5)", -2}, Case{"Int(Weight)", 12},
    Case{"Abs(-3)", 3}, Case{"Round(2.5)", 2.0}, Case{"Round(3.5)", 4.0}, Case{"Round(1.2345, 2)", 1.23},
    Case{"Round(7)", 7},
    Case{"Sgn(-4)", -1}, Case{"Sgn(0)", 0}, Case{"Sgn(Weight)", 1}, Case{"Sqr(16)", 4.0},
    Case{"Format(1234.5, '#,##0.00')", "1,234.50"}, Case{"Format(0.5, '0%')", "50%"},
    Case{"Format(3, '000')", "003"}, Case{"Format(-1.5, 'Fixed')", "-1.50"}, Case{"Format(Qty, 'Yes/No')", "Yes"}));

TEST(FunctionErrors, UnfitValuesFailTheStatementWithAClearMessage)
{
    TestDatabase db;
    // Among them are a value too large for the 16 bits of CInt, an unknown DateAdd interval and a
    // pattern whose bracket is not closed.
    for (const char* expression : {"CInt(40000)", "CLng('abc')", "Year('not a date')", "7 \\ 0", "Left('abc', -1)",
                                   "DateAdd('x', 1, #1/1/2006#)", "'a' Like '[a'"}) {
        try {
            db.value(QString::fromLatin1(expression));
            // Records the failure without leaving the loop, so the remaining expressions are still
            // tried.
            ADD_FAILURE() << "accepted: " << expression;
        } catch (const std::exception& error) {
            const QString message = QString::fromUtf8(error.what());
            // Any one of the four texts passes; which of them belongs to which expression is not
            // checked.
            EXPECT_TRUE(message.contains(QLatin1String("Overflow")) || message.contains(QLatin1String("Type mismatch"))
                        || message.contains(QLatin1String("Division by zero")) || message.contains(QLatin1String("Invalid")))
                << expression << ": " << error.what();
        }
    }
}

TEST(FunctionNames, AreMatchedWithoutRegardToCase)
{
    TestDatabase db;
    // Three spellings of one function stand in a single expression, so ABC comes out when each of
    // them is recognised.
    EXPECT_EQ(db.value("ucase('a') & UCASE('b') & UCase('c')").toString(), QStringLiteral("ABC"));
    EXPECT_EQ(db.value("iif(1 = 1, 'y', 'n')").toString(), QStringLiteral("y"));
}

} // namespace
