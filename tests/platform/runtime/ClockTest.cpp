#include "platform/runtime/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, FixedMomentStandsStillUntilReleased)
{
    const QDateTime moment(QDate(2006, 7, 4), QTime(13, 5));
    runtime::Clock::fix(moment);
    EXPECT_EQ(runtime::Clock::now(), moment);
    EXPECT_EQ(runtime::Clock::now(), moment);
    EXPECT_EQ(runtime::Clock::today(), QDate(2006, 7, 4));

    runtime::Clock::release();
    EXPECT_GT(runtime::Clock::today(), QDate(2006, 7, 4));
    EXPECT_NE(runtime::Clock::now(), moment);
}

TEST(Clock, FollowsTheSystemClockWhenNotFixed)
{
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = runtime::Clock::now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, QDateTime::currentDateTime());
    EXPECT_EQ(now.timeSpec(), Qt::LocalTime);
}

} // namespace
