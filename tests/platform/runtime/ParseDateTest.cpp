/*
 * Checks how typed text becomes a date and how dates are written for the user, under one locale at
 * a time. A WithLocale object sets the locale for a case, and tests whose result depends on today
 * fix the Clock first, since it fills in missing years and places two-digit ones. The accept and
 * reject tables run ParseDate, IsDate and CDate on the same text to keep them in step: where
 * ParseDate gives an empty optional, CDate throws. The Clock is shared by the whole program, so
 * each test that fixes it must release it.
 */
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"
#include "platform/runtime/RuntimeError.h"

#include "WithLocale.h"

#include <gtest/gtest.h>

namespace {

struct AcceptedCase {
    const char* locale;
    // Held as UTF-8 because some cases use Arabic, Persian or Cyrillic text, so it has to be read
    // with fromUtf8, not fromLatin1.
    const char* text;
    QDateTime expected;
};

// The defaults give midnight, which is the time a date typed without one must have.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return runtime::WallClock(QDate(year, month, day), QTime(hour, minute, second));
}

// Two-digit years are read around today: the 50 years before and the 49 after.
class ParseDateAccepts : public testing::TestWithParam<AcceptedCase> {
protected:
    // With today in 2026 the two-digit years run from 76, read as 1976, up to 75, read as 2075. On
    // the real clock these expectations would go stale as the years pass.
    void SetUp() override { runtime::Clock::fix(runtime::WallClock(QDate(2026, 7, 4), QTime(9, 30))); }
    // Runs even when an ASSERT has cut the test body short, so the fixed moment doesn't leak into
    // later tests.
    void TearDown() override { runtime::Clock::release(); }
};

TEST_P(ParseDateAccepts, TypedDate)
{
    const AcceptedCase& c = GetParam();
    const WithLocale locale(c.locale);
    const std::optional<QDateTime> value = runtime::ParseDate(QString::fromUtf8(c.text));
    // Has to stop the test on failure, because reading *value from an empty optional is undefined.
    ASSERT_TRUE(value.has_value()) << c.locale << " " << c.text;
    EXPECT_EQ(*value, c.expected) << c.locale << " " << c.text;
    EXPECT_TRUE(runtime::IsDate(QString::fromUtf8(c.text)));
    EXPECT_EQ(runtime::CDate(QString::fromUtf8(c.text)), c.expected);
}

// The separator matters as well as the locale: under de_DE 4.7.2026 is day first, yet 7/4/2026 is
// July 4, while en_GB reads slashes day first. In en_GB 2/13/2026 can't be day first, as there is
// no month 13, so it falls back to February 13. With am and pm, 12:30:15 am is hour 0 and 12:00PM
// is hour 12. Right-to-left and left-to-right marks are ignored, as are outer spaces, and digits
// may be Arabic or Persian.
INSTANTIATE_TEST_SUITE_P(Cases, ParseDateAccepts, testing::Values(
    AcceptedCase{"en_US", "7/4/2026", at(2026, 7, 4)},
    AcceptedCase{"en_US", "07/04/26", at(2026, 7, 4)},
    AcceptedCase{"en_US", "1/1/00", at(2000, 1, 1)},
    AcceptedCase{"en_US", "12/31/29", at(2029, 12, 31)},
    AcceptedCase{"en_US", "1/1/30", at(2030, 1, 1)},
    AcceptedCase{"en_US", "12/31/75", at(2075, 12, 31)},
    AcceptedCase{"en_US", "1/1/76", at(1976, 1, 1)},
    AcceptedCase{"en_US", "1/1/99", at(1999, 1, 1)},
    AcceptedCase{"en_US", "7-4-2026", at(2026, 7, 4)},
    AcceptedCase{"en_US", "2026-07-04", at(2026, 7, 4)},
    AcceptedCase{"en_US", "2/28/2026", at(2026, 2, 28)},
    AcceptedCase{"en_US", "2/29/2024", at(2024, 2, 29)},
    AcceptedCase{"en_US", " 7/4/2026 ", at(2026, 7, 4)},
    AcceptedCase{"en_US", "7/4/2026 13:05", at(2026, 7, 4, 13, 5)},
    AcceptedCase{"en_US", "7/4/2026 9:05:30", at(2026, 7, 4, 9, 5, 30)},
    AcceptedCase{"en_US", "7/4/2026 1:05 PM", at(2026, 7, 4, 13, 5)},
    AcceptedCase{"en_US", "7/4/2026 12:30:15 am", at(2026, 7, 4, 0, 30, 15)},
    AcceptedCase{"en_US", "7/4/2026 12:00PM", at(2026, 7, 4, 12, 0)},
    AcceptedCase{"en_US", "2026-07-04 23:59:59", at(2026, 7, 4, 23, 59, 59)},
    AcceptedCase{"de_DE", "4.7.2026", at(2026, 7, 4)},
    AcceptedCase{"de_DE", "04.07.26 8:15", at(2026, 7, 4, 8, 15)},
    AcceptedCase{"de_DE", "7/4/2026", at(2026, 7, 4)},
    AcceptedCase{"en_GB", "4/7/2026", at(2026, 7, 4)},
    AcceptedCase{"en_GB", "4/7/26", at(2026, 7, 4)},
    AcceptedCase{"en_GB", "2/13/2026", at(2026, 2, 13)},
    AcceptedCase{"ko_KR", "26. 7. 4.", at(2026, 7, 4)},
    AcceptedCase{"ar_EG", "18/12/2026", at(2026, 12, 18)},
    AcceptedCase{"ar_EG", "\u0664\u200F/\u0667\u200F/\u0662\u0660\u0662\u0666", at(2026, 7, 4)},
    AcceptedCase{"ar_EG", "\u0664/\u0667/\u0662\u0660\u0662\u0666 \u0661\u0663:\u0660\u0665", at(2026, 7, 4, 13, 5)},
    AcceptedCase{"fa_IR", "\u06F2\u06F0\u06F2\u06F6/\u06F7/\u06F4", at(2026, 7, 4)},
    AcceptedCase{"fa_IR", "2026/7/4", at(2026, 7, 4)},
    AcceptedCase{"he_IL", "\u200F4.7.2026\u200E", at(2026, 7, 4)},
    AcceptedCase{"en_US", "Saturday, July 4, 2026", at(2026, 7, 4)},
    AcceptedCase{"en_US", "saturday, JULY 4, 2026 1:05 PM", at(2026, 7, 4, 13, 5)},
    AcceptedCase{"en_US", "04-Jul-26", at(2026, 7, 4)},
    AcceptedCase{"de_DE", "Samstag, 4. Juli 2026", at(2026, 7, 4)},
    AcceptedCase{"de_DE", "04-Juli-26", at(2026, 7, 4)},
    AcceptedCase{"C", "4 Jul 2026", at(2026, 7, 4)},
    AcceptedCase{"ru_RU", "\u0441\u0443\u0431\u0431\u043E\u0442\u0430, 4 \u0438\u044E\u043B\u044F 2026 \u0433.", at(2026, 7, 4)},
    AcceptedCase{"bg_BG", "4.07.26 г.", at(2026, 7, 4)}));

struct RejectedCase {
    const char* locale;
    const char* text;
};

class ParseDateRejects : public testing::TestWithParam<RejectedCase> {};

TEST_P(ParseDateRejects, NonDate)
{
    const RejectedCase& c = GetParam();
    const WithLocale locale(c.locale);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_FALSE(runtime::ParseDate(text).has_value()) << c.locale << " " << c.text;
    EXPECT_FALSE(runtime::IsDate(text));
    // Caught by hand rather than with EXPECT_THROW so that the number and text of the error can be
    // checked too. ADD_FAILURE is reached only if CDate returns normally.
    try {
        runtime::CDate(text);
        ADD_FAILURE() << "CDate accepted " << c.text;
    } catch (const runtime::RuntimeError& error) {
        EXPECT_EQ(error.number(), 13);
        EXPECT_EQ(error.text(), QStringLiteral("Type mismatch"));
    }
}

// The fallback seen for en_GB has no counterpart here: en_US refuses 13/1/2026 instead of trying
// day first. Other entries fail on form: 7/4/202 has a three-digit year, 7/4-2026 mixes
// separators, 26-07-04 puts a two-digit year first, and 13:05 PM joins a 24-hour time to a marker.
// "Ma" fits both March and May. 2/29/2026 fails because 2026 is no leap year, though 2/29/2024 is
// accepted.
INSTANTIATE_TEST_SUITE_P(Cases, ParseDateRejects, testing::Values(
    RejectedCase{"en_US", "2/30/2026"},
    RejectedCase{"en_US", "13/1/2026"},
    RejectedCase{"en_US", "2/29/2026"},
    RejectedCase{"en_US", ""},
    RejectedCase{"en_US", "abc"},
    RejectedCase{"en_US", "12"},
    RejectedCase{"en_US", "7/4/"},
    RejectedCase{"en_US", "March"},
    RejectedCase{"en_US", "9 Foo 2026"},
    RejectedCase{"en_US", "Ma 9, 2026"},
    RejectedCase{"en_US", "February 30, 2026"},
    RejectedCase{"en_US", "7/4/202"},
    RejectedCase{"en_US", "7/4-2026"},
    RejectedCase{"en_US", "26-07-04"},
    RejectedCase{"en_US", "7/4/2026 25:00"},
    RejectedCase{"en_US", "7/4/2026 10:60"},
    RejectedCase{"en_US", "7/4/2026 13:05 PM"},
    RejectedCase{"en_US", "7/4/2026 noon"},
    RejectedCase{"de_DE", "31.2.2026"},
    RejectedCase{"en_US", "Saturday, Jully 4, 2026"},
    RejectedCase{"en_US", "04-Jul"},
    RejectedCase{"en_US", "31-Feb-26"}));

// A day and month alone are of the Clock's year; months may be named in words.
TEST(ParseDateShortAndWordForms, ReadAsTheirDates)
{
    // December is chosen late in the year on purpose of the check below: 3/9 must give March 9,
    // 2026, the Clock's own year, even though that day is already past.
    runtime::Clock::fix(QDateTime(QDate(2026, 12, 18), QTime(9, 30)));
    for (const AcceptedCase& c : {AcceptedCase{"en_US", "3/9", at(2026, 3, 9)},
                                  AcceptedCase{"en_US", "7-4", at(2026, 7, 4)},
                                  AcceptedCase{"en_GB", "9/3", at(2026, 3, 9)},
                                  AcceptedCase{"de_DE", "9.3", at(2026, 3, 9)},
                                  AcceptedCase{"en_US", "March 9, 2026", at(2026, 3, 9)},
                                  AcceptedCase{"en_US", "mar 9 2026", at(2026, 3, 9)},
                                  AcceptedCase{"en_US", "9 Mar 2026", at(2026, 3, 9)},
                                  AcceptedCase{"en_US", "9-March-26", at(2026, 3, 9)},
                                  AcceptedCase{"en_US", "Sep 30, 2027 8:15", at(2027, 9, 30, 8, 15)},
                                  AcceptedCase{"de_DE", "9. März 2026", at(2026, 3, 9)}}) {
        const WithLocale locale(c.locale);
        // An empty optional is unequal to any date, so a failed parse fails here without a
        // separate has_value check.
        EXPECT_EQ(runtime::ParseDate(QString::fromUtf8(c.text)), c.expected) << c.locale << " " << c.text;
    }
    // Reached even after a failed case, because EXPECT, unlike ASSERT, doesn't leave the function.
    runtime::Clock::release();
}

TEST(UserDateTexts, FollowTheUserLocale)
{
    const QDate date(2026, 7, 4);
    {
        // The inner block ends this object's life before the German one is made, so the two never
        // overlap.
        const WithLocale locale("en_US");
        EXPECT_EQ(runtime::ShortDate(date), QStringLiteral("7/4/26"));
        EXPECT_EQ(runtime::LongDate(date), QStringLiteral("Saturday, July 4, 2026"));
    }
    const WithLocale locale("de_DE");
    EXPECT_EQ(runtime::ShortDate(date), QStringLiteral("04.07.26"));
    EXPECT_EQ(runtime::LongDate(date), QStringLiteral("Samstag, 4. Juli 2026"));
}

TEST(UserDateTexts, ShortLongAndMediumDatesReadBack)
{
    runtime::Clock::fix(runtime::WallClock(QDate(2026, 12, 18))); // two-digit years read around it
    for (const char* name : {"en_US", "en_GB", "de_DE", "ja_JP", "ko_KR", "hu_HU", "sv_SE", "ar_EG", "fa_IR",
                             "he_IL", "hi_IN", "th_TH", "ml_IN", "ru_RU", "zh_CN", "el_GR", "C"}) {
        const WithLocale locale(name);
        // Day 28 can't pass for a month, so a swapped order can't go unnoticed as another valid
        // date. Seen from December 2026, a short year of 26 reads as 2026 again.
        const QDate date(2026, 11, 28);
        EXPECT_EQ(runtime::ParseDate(runtime::ShortDate(date)), runtime::WallClock(date)) << name;
        EXPECT_EQ(runtime::ParseDate(runtime::LongDate(date)), runtime::WallClock(date)) << name;
        EXPECT_EQ(runtime::ParseDate(runtime::MediumDate(date)), runtime::WallClock(date)) << name;
    }
    runtime::Clock::release();
}

// The text the program prefills for the user to edit and reads back names the same day in
// any century, though the locale writes two-digit years.
TEST(UserDateTexts, EntryDateCarriesTheWholeYearAndReadsBack)
{
    struct Case {
        const char* locale;
        QDate date;
        const char* text;
    };
    // Two digits would lose some of these years: with today in 2026, the 26 of 2126 would come
    // back as 2026 and the 25 of 1925 as 2025. Four digits read the same whatever today is, so no
    // Clock is fixed here.
    const Case cases[] = {
        {"en_US", QDate(2030, 3, 1), "3/1/2030"},
        {"en_US", QDate(2126, 7, 4), "7/4/2126"},
        {"de_DE", QDate(1925, 12, 31), "31.12.1925"},
        {"en_GB", QDate(2030, 3, 1), "01/03/2030"},
        {"ja_JP", QDate(2030, 3, 1), "2030/03/01"},
        {"ar_EG", QDate(2030, 3, 1), "\u0661\u200F/\u0663\u200F/\u0662\u0660\u0663\u0660"},
    };
    for (const Case& c : cases) {
        const WithLocale locale(c.locale);
        EXPECT_EQ(runtime::EntryDate(c.date), QString::fromUtf8(c.text)) << c.locale;
        EXPECT_EQ(runtime::ParseDate(runtime::EntryDate(c.date)), runtime::WallClock(c.date)) << c.locale;
    }
}

struct YearCase {
    QDate today;
    int twoDigits;
    int year;
};

class FullYear : public testing::TestWithParam<YearCase> {};

// The parameter carries its own today, so the Clock is fixed in the body for each case instead of
// in a SetUp.
TEST_P(FullYear, LiesWithinFiftyYearsBeforeAndFortyNineAfterToday)
{
    const YearCase& c = GetParam();
    runtime::Clock::fix(runtime::WallClock(c.today));
    EXPECT_EQ(runtime::FullYear(c.twoDigits), c.year) << c.today.toString(Qt::ISODate).toStdString() << " " << c.twoDigits;
    runtime::Clock::release();
}

// The hundred years move with today's year. In 2026 they are 1976 to 2075, so 75 gives 2075 and 76
// gives 1976. In 2000 they are 1950 to 2049, so 50 falls back to 1950. In 2080 they are 2030 to
// 2129, so 29 goes on into the next century as 2129 while 30 stays at 2030.
INSTANTIATE_TEST_SUITE_P(Cases, FullYear, testing::Values(
    YearCase{QDate(2026, 12, 18), 29, 2029}, YearCase{QDate(2026, 12, 18), 30, 2030},
    YearCase{QDate(2026, 12, 18), 49, 2049}, YearCase{QDate(2026, 12, 18), 50, 2050},
    YearCase{QDate(2026, 12, 18), 75, 2075}, YearCase{QDate(2026, 12, 18), 76, 1976},
    YearCase{QDate(2026, 12, 18), 0, 2000}, YearCase{QDate(2026, 12, 18), 99, 1999},
    YearCase{QDate(2000, 1, 1), 49, 2049}, YearCase{QDate(2000, 1, 1), 50, 1950},
    YearCase{QDate(2000, 1, 1), 0, 2000}, YearCase{QDate(2080, 6, 1), 29, 2129},
    YearCase{QDate(2080, 6, 1), 30, 2030}, YearCase{QDate(2080, 6, 1), 80, 2080}));

} // namespace
