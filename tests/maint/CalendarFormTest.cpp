// The calendar window: a small fixed window at the frame's top left whose date the
// shipments views are built for.

#include "ProgramRun.h"
#include "ProgramTest.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "maint/frmCalendarForm.h"
#include "platform/engine/Database.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Twips.h"
#include "shipments/frmShipments.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

using forms::twipsToPixels;

namespace {

// The captions are written out, not worked out from today(), so they hold only while the test's
// clock stands at March 4, 2026.
const QString TodayCaption = QStringLiteral("Shipments for Wednesday, March 4, 2026");
const QString TomorrowCaption = QStringLiteral("Shipments for Thursday, March 5, 2026");

// Position and size are each converted on their own, so a width doesn't depend on where the
// control lies. At 15 twips to a pixel, a width of 2400 gives 160.
QRect twipsRect(double left, double top, double width, double height)
{
    return {twipsToPixels(left, Qt::Horizontal), twipsToPixels(top, Qt::Vertical),
            twipsToPixels(width, Qt::Horizontal), twipsToPixels(height, Qt::Vertical)};
}

// What a user does to pick the next day: the arrow key in the month's days.
void pickNextDay(frmCalendarForm& calendar)
{
    // The key goes to the table view inside the calendar widget, which is the part that holds the
    // days and handles the arrows.
    QTest::keyClick(calendar.calCalendar->findChild<QTableView*>(), Qt::Key_Right);
}

} // namespace

using CalendarFormTest = ProgramTest;

TEST_F(CalendarFormTest, IsASmallFixedWindowWithACloseButtonAtTheFrameTopLeft)
{
    startAs("shipping", "shipping");
    frmCalendarForm& calendar = basGlobals::CalendarForm();
    // The form sits inside an MDI child window. Title, buttons, fixed size and position belong to
    // that child, while the designed size further down is the form's own.
    auto* child = qobject_cast<QMdiSubWindow*>(calendar.parentWidget());
    ASSERT_NE(child, nullptr);

    EXPECT_EQ(child->windowTitle(), "Calendar");
    EXPECT_TRUE(child->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(child->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(child->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(child->minimumSize(), child->maximumSize());
    // The position counts from the frame's MDI area, not from the screen.
    EXPECT_EQ(child->pos(), QPoint(0, 0));
    EXPECT_EQ(calendar.size(), QSize(twipsToPixels(2625, Qt::Horizontal), twipsToPixels(2550, Qt::Vertical)));
    EXPECT_EQ(calendar.calCalendar->geometry(), twipsRect(120, 0, 2400, 2175));
    EXPECT_EQ(calendar.cmdShowToday->geometry(), twipsRect(120, 2160, 2415, 375));
    EXPECT_EQ(calendar.cmdShowToday->text(), "Show Today");

    shell_test::saveScreenshot(*child, QStringLiteral("calendar"));
}

TEST_F(CalendarFormTest, OpensOnTodayOfTheClock)
{
    startAs("shipping", "shipping");
    EXPECT_EQ(basGlobals::CalendarForm().calCalendar->selectedDate(), today());
    EXPECT_EQ(shipments().windowTitle(), TodayCaption);
}

TEST_F(CalendarFormTest, PickingADayReloadsTheShipmentsForThatDay)
{
    startAs("shipping", "shipping");
    frmCalendarForm& calendar = basGlobals::CalendarForm();

    pickNextDay(calendar);

    EXPECT_EQ(calendar.calCalendar->selectedDate(), today().addDays(1));
    // No refresh was clicked, so the new title shows that picking the day alone reloads the view.
    EXPECT_EQ(shipments().windowTitle(), TomorrowCaption);
}

TEST_F(CalendarFormTest, ShowTodayReturnsTheCalendarAndTheShipmentsToToday)
{
    startAs("shipping", "shipping");
    frmCalendarForm& calendar = basGlobals::CalendarForm();
    pickNextDay(calendar);
    // Without this check the test could pass on a view that had never left today.
    ASSERT_EQ(shipments().windowTitle(), TomorrowCaption);

    QTest::mouseClick(calendar.cmdShowToday, Qt::LeftButton);

    EXPECT_EQ(calendar.calCalendar->selectedDate(), today());
    EXPECT_EQ(shipments().windowTitle(), TodayCaption);
}

TEST_F(CalendarFormTest, AClosedCalendarIsLoadedAfreshOnTodayWhenTheViewReloads)
{
    startAs("shipping", "shipping");
    pickNextDay(basGlobals::CalendarForm());
    basGlobals::CalendarForm().parentWidget()->close();
    // Closing only schedules the deletion, and no event loop runs here to carry it out. Sending
    // the deferred deletes now makes the calendar really gone, which the next check needs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(basGlobals::CalendarFormLoaded());

    QTest::mouseClick(shipments().cmdRefresh, Qt::LeftButton);

    // Asked before CalendarForm() is used, so that it is the refresh which is seen to have loaded
    // the calendar.
    ASSERT_TRUE(basGlobals::CalendarFormLoaded());
    // The closed calendar stood on March 5; the new one must start on March 4 and not take over
    // the old choice.
    EXPECT_EQ(basGlobals::CalendarForm().calCalendar->selectedDate(), today());
    EXPECT_EQ(shipments().windowTitle(), TodayCaption);
}

TEST_F(CalendarFormTest, ADayWhoseViewCannotBeReadIsReportedAndTheCalendarGoesOn)
{
    startAs("shipping", "shipping");
    frmCalendarForm& calendar = basGlobals::CalendarForm();
    // The connection to the shipments file is lost: every view after it fails to open.
    shipments().Data1->Database()->Close();
    // One answer is queued for each of the two picks below, and both must be waiting before the
    // first pick brings up its message.
    prompter.answer(forms::Answer::OK);
    prompter.answer(forms::Answer::OK);

    pickNextDay(calendar);
    pickNextDay(calendar);

    // Two messages for two picks: the first failure neither silences the second nor stops the
    // calendar from handling it.
    ASSERT_EQ(prompter.prompts().size(), 2u);
    for (const ScriptedPrompter::Prompt& shown : prompter.prompts()) {
        EXPECT_TRUE(shown.text.startsWith("Error 3420 - ")) << shown.text.toStdString();
        EXPECT_EQ(shown.title, "Tarvelo");
    }
    // The calendar has moved on to March 6 although neither day's view could be opened, so its
    // date and the shipments title now differ.
    EXPECT_EQ(calendar.calCalendar->selectedDate(), today().addDays(2));
    EXPECT_EQ(shipments().windowTitle(), TodayCaption);   // the view it last could show
}
