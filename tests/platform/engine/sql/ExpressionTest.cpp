/*
 * Evaluates single expressions of the dialect and compares the results with the expected values.
 * Each case is placed in a SELECT over a table of one row, translated and run by db.query, and its
 * one value is compared as text. The groups cover literals, arithmetic, joining of text,
 * comparisons and Like patterns, and they share the fixture's table and the one test body.
 */
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* expression;
    // Comparing as text hides the number type: 15.0 prints as 15 and matches an integer 15 as
    // well.
    QVariant expected;   // compared as text; a null QVariant expects Null
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.expression; }

class ExpressionTest : public ::testing::TestWithParam<Case> {
protected:
    // One row makes every expression give exactly one value. Name ignores case through its
    // collation, and Blank is the Null of the cases.
    TestDatabase db{QStringLiteral(
        "CREATE TABLE T (Id INTEGER, Name TEXT COLLATE NOCASE, [Box Weight] DOUBLE, Blank TEXT, Day DATETIME);"
        "INSERT INTO T VALUES (1, 'Bracket', 12.5, NULL, '2006-07-04 00:00:00');")};
};

TEST_P(ExpressionTest, EvaluatesAsTheDialectDoes)
{
    const Case& c = GetParam();
    const Rows rows = db.query(QStringLiteral("SELECT %1 AS v FROM T").arg(QString::fromUtf8(c.expression)));
    // Stops the test here if there is no row, since the next line reads the first one.
    ASSERT_EQ(rows.size(), 1u);
    const QVariant actual = rows[0][0];
    // A null variant also prints as empty text, so Null needs a check of its own to be told apart
    // from an empty string.
    if (c.expected.isNull())
        EXPECT_TRUE(actual.isNull()) << actual.toString().toStdString();
    else
        EXPECT_EQ(actual.toString(), c.expected.toString());
}

// True values are -1. A doubled quote inside a string stands for one, and brackets inside quotes
// stay text. A year of two digits such as 06 becomes 2006, and a time without a date falls on
// 1899-12-30.
INSTANTIATE_TEST_SUITE_P(Literals, ExpressionTest, ::testing::Values(
    Case{"[Name]", "Bracket"},
    Case{"Name", "Bracket"},
    Case{"T.[Box Weight]", 12.5},
    Case{"[T].[Name]", "Bracket"},
    Case{"\"double quoted\"", "double quoted"},
    Case{"'single quoted'", "single quoted"},
    Case{"\"b\"\"c\"", "b\"c"},
    Case{"'it''s'", "it's"},
    Case{"\"it's\"", "it's"},
    Case{"'say \"hi\"'", "say \"hi\""},
    Case{"\"[Name]\"", "[Name]"},
    Case{"#7/4/2006#", "2006-07-04 00:00:00"},
    Case{"#7/4/2006 1:05:00 PM#", "2006-07-04 13:05:00"},
    Case{"#12/31/1999 23:59:59#", "1999-12-31 23:59:59"},
    Case{"#7/4/06#", "2006-07-04 00:00:00"},
    Case{"#2006-07-04#", "2006-07-04 00:00:00"},
    Case{"#2006-07-04 13:05:00#", "2006-07-04 13:05:00"},
    Case{"#1:05 PM#", "1899-12-30 13:05:00"},
    Case{"#13:05:30#", "1899-12-30 13:05:30"},
    Case{"Yes", -1}, Case{"True", -1}, Case{"No", 0}, Case{"False", 0},
    Case{"Null", QVariant()},
    Case{"12.5", 12.5}, Case{".5", 0.5}, Case{"1e3", 1000.0}, Case{"-7", -7}));

INSTANTIATE_TEST_SUITE_P(Arithmetic, ExpressionTest, ::testing::Values(
    Case{"1440/1728 < 1", -1},
    Case{"7/2", 3.5},
    Case{"[Box Weight]/(12*12*10/1728)", 15.0},
    Case{"7\\2", 3},
    Case{"-7\\2", -3},
    Case{"7.6\\2", 4},
    Case{"7 Mod 3", 1},
    Case{"-7 Mod 3", -1},
    Case{"5.5 Mod 2", 0},
    Case{"2^10", 1024.0},
    Case{"-2^2", -4.0},
    Case{"2+3*4", 14},
    Case{"(2+3)*4", 20},
    Case{"10-2-3", 5},
    Case{"Id + Null", QVariant()},
    Case{"'1' + '2'", "12"},
    Case{"#7/4/2006# + 1", "2006-07-05 00:00:00"},
    Case{"Day - 3", "2006-07-01 00:00:00"},
    Case{"#7/10/2006# - Day", 6},
    Case{"#7/4/2006 6:00:00 AM# + 0.25", "2006-07-04 12:00:00"}));

// A Null counts as empty text unless both sides are Null. The plus sign binds tighter than &, so
// 'a' & 1 + 2 joins 'a' with 3.
INSTANTIATE_TEST_SUITE_P(Concatenation, ExpressionTest, ::testing::Values(
    Case{"'a' & 'b'", "ab"},
    Case{"Name & Blank", "Bracket"},
    Case{"Blank & '!'", "!"},
    Case{"Blank & Blank", QVariant()},
    Case{"'n=' & Id", "n=1"},
    Case{"'w=' & [Box Weight]", "w=12.5"},
    Case{"'a' & 1 + 2", "a3"}));

// And binds tighter than Or: the case without parentheses is true through Id = 1 alone, while the
// one with them also needs Id = 3. Not takes in the whole comparison after it, so Not Id = 2 means
// Not (Id = 2).
INSTANTIATE_TEST_SUITE_P(Comparisons, ExpressionTest, ::testing::Values(
    Case{"Name = 'bracket'", -1},
    Case{"Name <> 'Bracket'", 0},
    Case{"Id Between 0 And 2", -1},
    Case{"Id Not Between 2 And 3", -1},
    Case{"Name In ('x', \"Bracket\")", -1},
    Case{"Name In (\"a\",\"b\"\"c\")", 0},
    Case{"'b\"c' In (\"a\",\"b\"\"c\")", -1},
    Case{"Name Not In ('x')", -1},
    Case{"Blank Is Null", -1},
    Case{"Name Is Not Null", -1},
    Case{"Not (Id = 1)", 0},
    Case{"Not Id = 2", -1},
    Case{"Id = 1 Or Id = 2 And Id = 3", -1},
    Case{"(Id = 1 Or Id = 2) And Id = 3", 0},
    Case{"Id = 1 Xor Id = 1", 0},
    Case{"Day = #7/4/2006#", -1},
    Case{"Day < #7/5/2006#", -1},
    Case{"Day > #12/31/2005#", -1},
    Case{"Day Between #7/1/2006# And #7/31/2006#", -1}));

// The percent sign and the underscore are plain characters here, unlike in SQLite's own LIKE, and
// a wildcard in brackets stands for itself. Matching '*abd' against 'abcabd' has to go back: the
// first ab is followed by c, so the star must take in abc. Case is ignored beyond ASCII, as É and
// é show, but ß does not equal SS.
INSTANTIATE_TEST_SUITE_P(Like, ExpressionTest, ::testing::Values(
    Case{"Name Like 'Br*'", -1},
    Case{"Name Like 'br*'", -1},
    Case{"Name Like '*ck*'", -1},
    Case{"Name Like 'Br?cket'", -1},
    Case{"Name Like 'Br??cket'", 0},
    Case{"'J-100' Like 'J-###'", -1},
    Case{"'J-10x' Like 'J-###'", 0},
    Case{"Name Like '[a-c]racket'", -1},
    Case{"Name Like '[!b]racket'", 0},
    Case{"Name Like '[!x]racket'", -1},
    Case{"'a*b' Like 'a[*]b'", -1},
    Case{"'axb' Like 'a[*]b'", 0},
    Case{"Name Not Like 'B*'", 0},
    Case{"Blank Like '*'", QVariant()},
    Case{"'50%' Like '50%'", -1},
    Case{"'5_0' Like '5_0'", -1},
    Case{"'5x0' Like '5_0'", 0},
    Case{"'abcabd' Like '*abd'", -1},
    Case{"'ab' Like 'a*b*'", -1},
    Case{"'' Like '*'", -1},
    Case{"'' Like '?'", 0},
    Case{"'Straße' Like 'STRASSE'", 0},
    Case{"'Éclair' Like 'é*'", -1}));

} // namespace
