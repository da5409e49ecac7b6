#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, FixedMomentStandsStillUntilReleased)
{
    const QDateTime moment = runtime::WallClock(QDate(2006, 7, 4), QTime(13, 5));
    runtime::Clock::fix(QDateTime(QDate(2006, 7, 4), QTime(13, 5))); // a local time reads as its day and time
    EXPECT_EQ(runtime::Clock::now(), moment);
    EXPECT_EQ(runtime::Clock::now(), moment);
    EXPECT_EQ(runtime::Clock::today(), QDate(2006, 7, 4));

    runtime::Clock::release();
    EXPECT_GT(runtime::Clock::today(), QDate(2006, 7, 4));
    EXPECT_NE(runtime::Clock::now(), moment);
}

// "Now" is the day and time the local wall clock shows, held with no time zone.
TEST(Clock, FollowsTheLocalWallClockWhenNotFixed)
{
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = runtime::Clock::now();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(runtime::WallClock(before), now);
    EXPECT_LE(now, runtime::WallClock(after));
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
}

} // namespace
