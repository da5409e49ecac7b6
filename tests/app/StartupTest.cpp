// Start-up after the login: the late-shipment flags, the view settings, the windows on the
// Today view for today's date, and what an account that may only read or open nothing gets.

#include "ProgramRun.h"
#include "ProgramTest.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "settings/SettingsStore.h"
#include "maint/frmCalendarForm.h"
#include "platform/forms/DataGrid.h"
#include "platform/runtime/Dates.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QCalendarWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>

namespace {

// In the grid's order.
const QString SalesHiddenColumns = QStringLiteral("Parts/Box, Boxes/Skid, Box Weight, Box Type, PCF Code");

// Gives the captions of the hidden columns from left to right, joined by a comma and a space, or
// an empty string when every column is visible. The order matters, as the result is compared with
// one fixed text.
QString hiddenColumns(const forms::DataGrid& grid)
{
    QStringList hidden;
    for (int column = 0; column < grid.columnCount(); ++column)
        if (!grid.Columns(column).Visible())
            hidden << grid.Columns(column).Caption();
    return hidden.join(QStringLiteral(", "));
}

// Has to be called before startAs, because the view settings are read during start-up.
void writeView(const char* key, const QString& value)
{
    settings::WriteSetting("Tarvelo", "View", QString::fromLatin1(key), value);
}

} // namespace

using StartupTest = ProgramTest;

TEST_F(StartupTest, ShowsTheFrameTheCalendarAtTodayAndTheShipmentsOfToday)
{
    frmMain& frame = startAs("shipping", "shipping");

    // No answers were prepared for this start, and none must be needed. The texts are printed on
    // failure to show what was asked.
    EXPECT_TRUE(prompter.prompts().empty()) << prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.windowTitle(), "Tarvelo");
    EXPECT_TRUE(frame.tlbrToolbar->isVisible());
    EXPECT_TRUE(frame.sbStatus->isVisible());

    ASSERT_TRUE(basGlobals::CalendarFormLoaded());
    frmCalendarForm& calendar = basGlobals::CalendarForm();
    EXPECT_TRUE(calendar.isVisible());
    EXPECT_EQ(calendar.calCalendar->selectedDate(), today());
    // The parent is the window that holds the form inside the frame's MDI area, so this is a
    // position within that area and not on the screen.
    EXPECT_EQ(calendar.parentWidget()->pos(), QPoint(0, 0));

    frmShipments& form = shipments();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.SelectedTab(), 1);
    EXPECT_EQ(form.windowTitle(), "Shipments for Wednesday, March 4, 2026");
    EXPECT_EQ(frame.mdiArea()->activeSubWindow(), form.parentWidget());
    // With the calendar at x = 0, its width is the first free position to its right, so the two
    // windows stand side by side without overlapping.
    EXPECT_EQ(form.parentWidget()->x(), calendar.parentWidget()->width());

    shell_test::saveScreenshot(frame, QStringLiteral("frame-at-start-up"));
}

TEST_F(StartupTest, FlagsTheShipmentsThatAreLateNow)
{
    // The two rows differ only in order number and date. Both start as not late, so a flag that is
    // set afterwards comes from the start-up.
    demo->execute("INSERT INTO Shipments (WorkOrder, Customer, ReqShipDate, Late, Canceled, OKToShip)"
                  " VALUES ('W-LATE', 'Test', #3/2/2026#, No, No, Yes)");
    demo->execute("INSERT INTO Shipments (WorkOrder, Customer, ReqShipDate, Late, Canceled, OKToShip)"
                  " VALUES ('W-DUE', 'Test', #3/4/2026#, No, No, Yes)");

    startAs("shipping", "shipping");

    // Today is March 4 in these tests: a shipment required on March 2 is late, while one required
    // today is still on time.
    EXPECT_EQ(demo->lookUp("SELECT Late FROM Shipments WHERE WorkOrder = 'W-LATE'"), QVariant(true));
    EXPECT_EQ(demo->lookUp("SELECT Late FROM Shipments WHERE WorkOrder = 'W-DUE'"), QVariant(false));
}

TEST_F(StartupTest, HidesTheToolbarAndStatusBarOnlyForTheWordFalseInAnyCase)
{
    struct Case {
        QString stored;
        bool shown;
    };
    // An empty value and "no" leave the bars shown: the setting is compared with the one word and
    // is not read as a general yes or no.
    const Case cases[] = {{"False", false}, {"FALSE", false}, {"fAlSe", false},
                          {"True", true},   {"", true},       {"no", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        writeView("ToolBar", c.stored);
        writeView("StatusBar", c.stored);
        frmMain& frame = startAs("shipping", "shipping");
        // The bar and the check mark of its menu item are tested together, so that the menu cannot
        // claim something other than what the frame shows.
        EXPECT_EQ(frame.tlbrToolbar->isVisible(), c.shown);
        EXPECT_EQ(frame.mnuViewToolbar->isChecked(), c.shown);
        EXPECT_EQ(frame.sbStatus->isVisible(), c.shown);
        EXPECT_EQ(frame.mnuViewStatusBar->isChecked(), c.shown);
        // Each stored value needs a start of its own, so the program is closed before the next one
        // is written.
        shell_test::closeProgram();
    }
}

TEST_F(StartupTest, TheWordSalesInAnyCaseStartsWithTheSalesColumns)
{
    struct Case {
        QString stored;
        bool sales;
    };
    // Values other than the word Sales lead to the shipping columns, the empty one included.
    const Case cases[] = {{"Sales", true}, {"sALES", true}, {"Shipping", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        writeView("Columns", c.stored);
        frmMain& frame = startAs("shipping", "shipping");
        EXPECT_EQ(frame.mnuViewSalesColumns->isChecked(), c.sales);
        // One of the two items is checked and the other is not, like a pair of option buttons.
        EXPECT_EQ(frame.mnuViewShippingColumns->isChecked(), !c.sales);
        // The shipping view hides no column, so its expected text is empty.
        EXPECT_EQ(hiddenColumns(*shipments().TDBGrid1), c.sales ? SalesHiddenColumns : QString());
        // Reading the setting does not write it.
        EXPECT_EQ(settings::ReadSetting("Tarvelo", "View", "Columns", "absent"), c.stored);
        shell_test::closeProgram();
    }
}

TEST_F(StartupTest, OnlyAnAccountThatMayChangeShipmentsFlagsTheLateOnes)
{
    const QString overdue = "SELECT Late FROM Shipments WHERE WorkOrder = 'OVERDUE'";
    demo->execute("INSERT INTO Shipments (WorkOrder, ReqShipDate, Late, Canceled, OKToShip)"
                  " VALUES ('OVERDUE', #3/2/2026#, No, No, Yes)");
    // The row is overdue just as W-LATE is above, but this account opens the shipments read only.
    // Start-up must then pass over the flagging without a message.
    frmMain& frame = startAs("sales", "sales");
    EXPECT_TRUE(prompter.prompts().empty()) << prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(shipments().windowTitle(), "Shipments for Wednesday, March 4, 2026 (Read Only)");
    EXPECT_FALSE(demo->lookUp(overdue).toBool());

    shell_test::closeProgram();
    // The same row is flagged once an account with the right to change it starts the program. This
    // shows that the first check held because of the account and not because of the row.
    startAs("shipping", "shipping");
    EXPECT_TRUE(prompter.prompts().empty());
    EXPECT_TRUE(demo->lookUp(overdue).toBool());
}

class StartupDeathTest : public ProgramTest {
protected:
    // In this style the child process runs the test program afresh up to the statement under test,
    // instead of going on from a fork of a process that may already have threads. The constructor
    // runs before the test body, so the flag is set in time.
    StartupDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartupDeathTest, AnAccountThatMayOpenNothingIsToldOnceAndTheProgramEnds)
{
    // The block runs in the child process, so the prompter used there is the child's own. The
    // pattern is matched against what the child writes to its error output, and the brackets close
    // right around the one message.
    EXPECT_EXIT(
        {
            shell_test::reportPromptsAtExit(prompter);
            prompter.answer(forms::Answer::OK);
            startAs("visitor", "visitor");
        },
        testing::ExitedWithCode(0),
        "\\[prompts: You do not have permission to access this database\\.  This program will now terminate\\.\\]");
}
