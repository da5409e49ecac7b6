// The frame's resize rule: a refresh that fell due while the frame was minimized happens
// once, when the frame is restored or resized again.

#include "ProgramTest.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "maint/frmCalendarForm.h"
#include "platform/runtime/Dates.h"
#include "shipments/frmShipments.h"

#include <QCalendarWidget>
#include <QSignalBlocker>

namespace {

// A date the shipments window has not been refreshed for, so a refresh shows in its caption.
void pickDateQuietly(const QDate& date)
{
    QCalendarWidget& calendar = *basGlobals::CalendarForm().calCalendar;
    const QSignalBlocker quiet(calendar);
    calendar.setSelectedDate(date);
}

} // namespace

class ResizeRuleTest : public ProgramTest {
protected:
    const QString todayCaption = QStringLiteral("Shipments for Wednesday, March 4, 2026");
    const QString tomorrowCaption = QStringLiteral("Shipments for Thursday, March 5, 2026");
};

TEST_F(ResizeRuleTest, APendingRefreshWaitsWhileMinimizedAndHappensOnRestore)
{
    frmMain& frame = startAs("shipping", "shipping");
    frame.setWindowState(Qt::WindowMinimized);
    basGlobals::RefreshPending = true;
    pickDateQuietly(today().addDays(1));

    frame.resize(frame.width() - 10, frame.height());
    EXPECT_EQ(shipments().windowTitle(), todayCaption);
    EXPECT_TRUE(basGlobals::RefreshPending);

    frame.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(shipments().windowTitle(), tomorrowCaption);
    EXPECT_FALSE(basGlobals::RefreshPending);
}

TEST_F(ResizeRuleTest, AResizeRefreshesOnlyWhenARefreshIsPending)
{
    frmMain& frame = startAs("shipping", "shipping");
    pickDateQuietly(today().addDays(1));

    frame.resize(frame.width() - 10, frame.height());
    EXPECT_EQ(shipments().windowTitle(), todayCaption);

    basGlobals::RefreshPending = true;
    frame.resize(frame.width() + 10, frame.height());
    EXPECT_EQ(shipments().windowTitle(), tomorrowCaption);
    EXPECT_FALSE(basGlobals::RefreshPending);
}

TEST_F(ResizeRuleTest, TheLoginClearsARefreshPendingFromBefore)
{
    basGlobals::RefreshPending = true;
    startAs("shipping", "shipping");
    EXPECT_FALSE(basGlobals::RefreshPending);
}
