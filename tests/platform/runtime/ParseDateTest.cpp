#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"
#include "platform/runtime/RuntimeError.h"

#include "WithLocale.h"

#include <gtest/gtest.h>

namespace {

struct AcceptedCase {
    const char* locale;
    const char* text;
    QDateTime expected;
};

QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

class ParseDateAccepts : public testing::TestWithParam<AcceptedCase> {};

TEST_P(ParseDateAccepts, TypedDate)
{
    const AcceptedCase& c = GetParam();
    const WithLocale locale(c.locale);
    const std::optional<QDateTime> value = runtime::ParseDate(QString::fromUtf8(c.text));
    ASSERT_TRUE(value.has_value()) << c.locale << " " << c.text;
    EXPECT_EQ(*value, c.expected) << c.locale << " " << c.text;
    EXPECT_TRUE(runtime::IsDate(QString::fromUtf8(c.text)));
    EXPECT_EQ(runtime::CDate(QString::fromUtf8(c.text)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseDateAccepts, testing::Values(
    AcceptedCase{"en_US", "7/4/2026", at(2026, 7, 4)},
    AcceptedCase{"en_US", "07/04/26", at(2026, 7, 4)},
    AcceptedCase{"en_US", "1/1/00", at(2000, 1, 1)},
    AcceptedCase{"en_US", "12/31/29", at(2029, 12, 31)},
    AcceptedCase{"en_US", "1/1/30", at(1930, 1, 1)},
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
    try {
        runtime::CDate(text);
        ADD_FAILURE() << "CDate accepted " << c.text;
    } catch (const runtime::RuntimeError& error) {
        EXPECT_EQ(error.number(), 13);
        EXPECT_EQ(error.text(), QStringLiteral("Type mismatch"));
    }
}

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
    RejectedCase{"de_DE", "31.2.2026"}));

// A day and month alone are of the Clock's year; months may be named in words.
TEST(ParseDateShortAndWordForms, ReadAsTheirDates)
{
    runtime::Clock::fix(QDateTime(QDate(2026, 12, 18), QTime(9, 30)));
    for (const AcceptedCase& c : {AcceptedCase{"en_US", "3/9", at(2026, 3, 9)},
                                  AcceptedCase{"en_US", "7-4", at(2026, 7, 4)},
                                  AcceptedCase{"en_GB", "9/3", at(2026, 3, 9)},
                                  AcceptedCase{"de_DE", "9.3", at(2026, 3, 9)},
                                  AcceptedCase{"en_US", "March 9, 2026", at(2026, 3, 9)},
                                  AcceptedCase{"en_US", "mar 9 2026", at(2026, 3, 9)},
                                  AcceptedCase{"en_US", "9 Mar 2026", at(2026, 3, 9)},
                                  AcceptedCase{"en_US", "9-March-26", at(2026, 3, 9)},
                                  AcceptedCase{"en_US", "Sept. 30, 2027 8:15", at(2027, 9, 30, 8, 15)},
                                  AcceptedCase{"de_DE", "9. März 2026", at(2026, 3, 9)}}) {
        const WithLocale locale(c.locale);
        EXPECT_EQ(runtime::ParseDate(QString::fromUtf8(c.text)), c.expected) << c.locale << " " << c.text;
    }
    runtime::Clock::release();
}

TEST(UserDateTexts, FollowTheUserLocale)
{
    const QDate date(2026, 7, 4);
    {
        const WithLocale locale("en_US");
        EXPECT_EQ(runtime::ShortDate(date), QStringLiteral("7/4/26"));
        EXPECT_EQ(runtime::LongDate(date), QStringLiteral("Saturday, July 4, 2026"));
    }
    const WithLocale locale("de_DE");
    EXPECT_EQ(runtime::ShortDate(date), QStringLiteral("04.07.26"));
    EXPECT_EQ(runtime::LongDate(date), QStringLiteral("Samstag, 4. Juli 2026"));
}

TEST(UserDateTexts, ShortDateReadsBack)
{
    for (const char* name : {"en_US", "en_GB", "de_DE", "ja_JP", "ko_KR", "hu_HU", "sv_SE"}) {
        const WithLocale locale(name);
        const QDate date(2026, 11, 28);
        EXPECT_EQ(runtime::ParseDate(runtime::ShortDate(date)), QDateTime(date, QTime(0, 0))) << name;
    }
}

} // namespace
