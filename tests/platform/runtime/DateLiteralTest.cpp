/*
 * Pins two text forms of a date and time: the month/day/year literal between # marks and the
 * year-first stored form. Each form has a table whose values are written out, compared with fixed
 * text and parsed again, so writer and parser must agree with each other as well as with the
 * table. Separate tests cover malformed text, invalid values and a foreign locale. The parsers
 * report failure as an empty optional, while an invalid value makes DateLiteral throw and
 * CanonicalDateText return empty text.
 */
#include "platform/runtime/Dates.h"
#include "platform/runtime/RuntimeError.h"

#include "WithLocale.h"

#include <gtest/gtest.h>

namespace {

struct LiteralCase {
    QDateTime value;
    const char* literal;
};

class DateLiterals : public testing::TestWithParam<LiteralCase> {};

TEST_P(DateLiterals, AreMonthDayYearAndReadBack)
{
    const LiteralCase& c = GetParam();
    const QString literal = QString::fromLatin1(c.literal);
    EXPECT_EQ(runtime::DateLiteral(c.value), literal);
    EXPECT_EQ(runtime::ParseDateLiteral(literal), c.value);
    // Dropping the first and last character leaves 7/4/2006, which must read the same: the # marks
    // are optional, but only as a pair, as the rejected "#7/4/2006" and "7/4/2006#" show.
    EXPECT_EQ(runtime::ParseDateLiteral(literal.mid(1, literal.size() - 2)), c.value);
}

// Midnight is written with no time at all; one second later the whole time appears as 0:00:01.
// Month, day and hour take no leading zero, minutes and seconds do.
INSTANTIATE_TEST_SUITE_P(Cases, DateLiterals, testing::Values(
    LiteralCase{runtime::WallClock(QDate(2006, 7, 4), QTime(0, 0)), "#7/4/2006#"},
    LiteralCase{runtime::WallClock(QDate(2006, 7, 4), QTime(13, 5)), "#7/4/2006 13:05:00#"},
    LiteralCase{runtime::WallClock(QDate(2026, 12, 31), QTime(9, 0, 7)), "#12/31/2026 9:00:07#"},
    LiteralCase{runtime::WallClock(QDate(1999, 1, 2), QTime(0, 0, 1)), "#1/2/1999 0:00:01#"}));

TEST(DateLiteral, OfADateHasNoTime)
{
    EXPECT_EQ(runtime::DateLiteral(QDate(2026, 11, 28)), QStringLiteral("#11/28/2026#"));
}

TEST(DateLiteral, IgnoresTheUserLocale)
{
    // German dates are day first with dots, so a writer or parser that followed the locale would
    // use 4.7.2006 here.
    const WithLocale locale("de_DE");
    const QDateTime july4 = runtime::WallClock(QDate(2006, 7, 4));
    EXPECT_EQ(runtime::DateLiteral(july4), QStringLiteral("#7/4/2006#"));
    EXPECT_EQ(runtime::ParseDateLiteral(QStringLiteral("#7/4/2006#")), july4);
    EXPECT_FALSE(runtime::ParseDateLiteral(QStringLiteral("#4.7.2006#")).has_value());
}

TEST(DateLiteral, OfAnInvalidValueIsATypeMismatch)
{
    EXPECT_THROW(runtime::DateLiteral(QDateTime()), runtime::RuntimeError);
    EXPECT_THROW(runtime::DateLiteral(QDate()), runtime::RuntimeError);
}

TEST(ParseDateLiteral, RejectsMalformedLiterals)
{
    // Shape alone is not enough: 2/30/2026 is no real day and 24:00 is past the last hour.
    for (const char* text : {"", "#", "##", "#7/4/2006", "7/4/2006#", "#2/30/2026#", "#2006-07-04#",
                             "#7/4/2006 24:00#", "#abc#"})
        EXPECT_FALSE(runtime::ParseDateLiteral(QString::fromLatin1(text)).has_value()) << text;
}

struct CanonicalCase {
    QDateTime value;
    const char* text;
};

class CanonicalDateText : public testing::TestWithParam<CanonicalCase> {};

TEST_P(CanonicalDateText, IsTheStoredFormAndReadsBack)
{
    const CanonicalCase& c = GetParam();
    EXPECT_EQ(runtime::CanonicalDateText(c.value), QString::fromLatin1(c.text));
    EXPECT_EQ(runtime::FromCanonicalDateText(QString::fromLatin1(c.text)), c.value);
}

// Fields are padded to a fixed width, so the year 100 becomes 0100, and midnight keeps its
// 00:00:00, unlike in the literal form.
INSTANTIATE_TEST_SUITE_P(Cases, CanonicalDateText, testing::Values(
    CanonicalCase{runtime::WallClock(QDate(2006, 7, 4), QTime(0, 0)), "2006-07-04 00:00:00"},
    CanonicalCase{runtime::WallClock(QDate(2026, 12, 31), QTime(23, 59, 58)), "2026-12-31 23:59:58"},
    CanonicalCase{runtime::WallClock(QDate(1930, 1, 2), QTime(9, 5, 1)), "1930-01-02 09:05:01"},
    CanonicalCase{runtime::WallClock(QDate(100, 1, 1), QTime(0, 0)), "0100-01-01 00:00:00"},
    CanonicalCase{runtime::WallClock(QDate(9999, 12, 31), QTime(23, 59, 59)), "9999-12-31 23:59:59"}));

TEST(FromCanonicalDateText, ReadsABareDateAsMidnight)
{
    EXPECT_EQ(runtime::FromCanonicalDateText(QStringLiteral("2026-07-04")),
              runtime::WallClock(QDate(2026, 7, 4), QTime(0, 0)));
}

TEST(FromCanonicalDateText, RejectsOtherForms)
{
    // Padding is required on reading too, so 2026-7-4 is refused.
    for (const char* text : {"", "7/4/2006", "2026-02-30", "2026-07-04 25:00:00", "2026-7-4", "x"})
        EXPECT_FALSE(runtime::FromCanonicalDateText(QString::fromLatin1(text)).has_value()) << text;
}

TEST(CanonicalDateText, OfAnInvalidValueIsEmpty)
{
    EXPECT_TRUE(runtime::CanonicalDateText(QDateTime()).isEmpty());
}

} // namespace
