// The calendar window without the frame: the day the user picks, or today again, is told
// through dayChosen. The test program links the maintenance windows' library alone.

#include "maint/frmCalendarForm.h"
#include "platform/runtime/Clock.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

TEST(CalendarAloneTest, TellsTheDayPickedAndTodayAgain)
{
    const QDate wednesday(2026, 3, 4);
    runtime::Clock::fix(QDateTime(wednesday, QTime(9, 30)));
    frmCalendarForm calendar;
    calendar.show();
    QSignalSpy chosen(&calendar, &frmCalendarForm::dayChosen);
    QTableView* days = calendar.calCalendar->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);

    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Down);
    QTest::mouseClick(calendar.cmdShowToday, Qt::LeftButton);

    const QList<QDate> told = {wednesday.addDays(1), wednesday.addDays(8), wednesday};
    ASSERT_EQ(chosen.count(), told.size());
    for (qsizetype i = 0; i < told.size(); ++i)
        EXPECT_EQ(chosen.at(i).at(0).toDate(), told.at(i)) << i;
    EXPECT_EQ(calendar.calCalendar->selectedDate(), wednesday);
    runtime::Clock::release();
}
