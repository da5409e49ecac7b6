// The frame's commands on a running program: showing the windows, the view options with
// the settings they write, and the grid layout reset.

#include "ProgramRun.h"
#include "ProgramTest.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "settings/SettingsStore.h"
#include "maint/frmCalendarForm.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Twips.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMap>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

namespace {

// ReadSetting hands this back when a key isn't stored, so a setting that was removed can be told
// from one stored as "False".
const QString Absent = QStringLiteral("(absent)");

// Reads what the program itself has written under its application name. The text is compared as
// stored, so "True" and "False" are checked as strings.
QString stored(const char* section, const char* key)
{
    return settings::ReadSetting("Tarvelo", QString::fromLatin1(section), QString::fromLatin1(key), Absent);
}

// Buttons are found by object name. findChild gives null for a name that no action below the
// toolbar has, so the key must match exactly.
QAction* toolbarButton(const frmMain& frame, const char* key)
{
    return frame.tlbrToolbar->findChild<QAction*>(QString::fromLatin1(key));
}

// The form sits inside an MDI subwindow, which is its parent widget. Closing the parent takes the
// whole child window away, frame included.
void closeChildWindow(QWidget& form)
{
    form.parentWidget()->close();
    // Deletions asked for with deleteLater wait for an event loop, and none runs here. Delivering
    // them now lets the callers test at once that the form is no longer loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

using ViewCommandsTest = ProgramTest;

TEST_F(ViewCommandsTest, ToolbarAndStatusBarToggleWithTheirCheckAndSetting)
{
    frmMain& frame = startAs("shipping", "shipping");
    struct Bar {
        QWidget* bar;
        QAction* item;
        const char* key;
    };
    for (const Bar& b : {Bar{frame.tlbrToolbar, frame.mnuViewToolbar, "ToolBar"},
                         Bar{frame.sbStatus, frame.mnuViewStatusBar, "StatusBar"}}) {
        SCOPED_TRACE(b.key);
        // No settings exist after the fixture's reset, so this relies on both bars starting out
        // visible and checked: the first trigger must hide, the second show.
        b.item->trigger();
        EXPECT_FALSE(b.bar->isVisible());
        EXPECT_FALSE(b.item->isChecked());
        EXPECT_EQ(stored("View", b.key), "False");
        b.item->trigger();
        EXPECT_TRUE(b.bar->isVisible());
        EXPECT_TRUE(b.item->isChecked());
        EXPECT_EQ(stored("View", b.key), "True");
    }
}

TEST_F(ViewCommandsTest, TheColumnSetsHideOrShowThePackagingColumnsAndAreStored)
{
    frmMain& frame = startAs("shipping", "shipping");
    const forms::DataGrid& grid = *shipments().TDBGrid1;
    const QStringList packaging = {"PCF Code", "Box Type", "Box Weight", "Boxes/Skid", "Parts/Box"};
    // Goes by caption and not by index, so the check holds wherever the packaging columns stand in
    // the grid.
    const auto packagingShown = [&](bool shown) {
        for (int column = 0; column < grid.columnCount(); ++column) {
            const forms::Column& shownColumn = grid.Columns(column);
            if (packaging.contains(shownColumn.Caption())) {
                EXPECT_EQ(shownColumn.Visible(), shown) << shownColumn.Caption().toStdString();
            }
        }
    };

    // Choosing the set in force again keeps it, check marks included.
    for (int time = 0; time < 2; ++time) {
        // A checkable action outside an exclusive group flips its mark on each trigger, so the
        // second pass would find Sales unchecked if nothing held the mark in place.
        frame.mnuViewSalesColumns->trigger();
        EXPECT_TRUE(frame.mnuViewSalesColumns->isChecked());
        EXPECT_FALSE(frame.mnuViewShippingColumns->isChecked());
        packagingShown(false);
        EXPECT_EQ(stored("View", "Columns"), "Sales");
    }
    // Runs after the Sales passes, so the packaging columns start hidden here and must really be
    // brought back.
    for (int time = 0; time < 2; ++time) {
        frame.mnuViewShippingColumns->trigger();
        EXPECT_TRUE(frame.mnuViewShippingColumns->isChecked());
        EXPECT_FALSE(frame.mnuViewSalesColumns->isChecked());
        packagingShown(true);
        EXPECT_EQ(stored("View", "Columns"), "Shipping");
    }
}

TEST_F(ViewCommandsTest, HighlightLineStoresTrueAndTurnedOffRemovesTheSection)
{
    frmMain& frame = startAs("shipping", "shipping");

    frame.mnuOptionsHighlightLine->trigger();
    EXPECT_TRUE(frame.mnuOptionsHighlightLine->isChecked());
    EXPECT_TRUE(basGlobals::HighlightLineOn);
    EXPECT_EQ(stored("Highlight Line", "Highlight"), "True");

    // Switching off leaves no "False" behind, unlike the toolbar and status bar: the key is gone,
    // and stored() falls back to Absent.
    frame.mnuOptionsHighlightLine->trigger();
    EXPECT_FALSE(frame.mnuOptionsHighlightLine->isChecked());
    EXPECT_FALSE(basGlobals::HighlightLineOn);
    EXPECT_EQ(stored("Highlight Line", "Highlight"), Absent);
}

TEST_F(ViewCommandsTest, AutoRefreshEnabledSwitchesTheRefreshTimer)
{
    // The fixture's constructor has removed the settings files, so the interval is written here,
    // ahead of start-up, for the command that must be enabled below.
    settings::WriteSetting("Tarvelo", "Refresh", "Interval", "5");
    frmMain& frame = startAs("shipping", "shipping");
    const QTimer& timer = *shipments().timRefreshTimer;
    // Qt ignores trigger() on an action that was explicitly disabled. Stopping here shows that
    // cause directly, instead of a row of failures about the timer and the setting.
    ASSERT_TRUE(frame.mnuOptionsAutoRefreshEnabled->isEnabled());

    frame.mnuOptionsAutoRefreshEnabled->trigger();
    EXPECT_TRUE(basGlobals::AutoRefreshOn);
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(frame.mnuOptionsAutoRefreshEnabled->isChecked());
    EXPECT_EQ(stored("Refresh", "Enabled"), "True");

    // Switching off stores "False" and keeps the key, where the highlight command removes its own.
    frame.mnuOptionsAutoRefreshEnabled->trigger();
    EXPECT_FALSE(basGlobals::AutoRefreshOn);
    EXPECT_FALSE(timer.isActive());
    EXPECT_FALSE(frame.mnuOptionsAutoRefreshEnabled->isChecked());
    EXPECT_EQ(stored("Refresh", "Enabled"), "False");
}

TEST_F(ViewCommandsTest, DefaultColumnWidthsSetsColumnsZeroToElevenAndLeavesTheRest)
{
    frmMain& frame = startAs("shipping", "shipping");
    forms::DataGrid& grid = *shipments().TDBGrid1;
    // Gives each column a width of its own, 2000 for column 0 and 2040 for column 4, so that a
    // column left alone or mixed up with its neighbour shows in the checks.
    for (int column = 0; column < grid.columnCount(); ++column)
        grid.Columns(column).setWidth(2000 + 10 * column);
    // Matches the width just given to column 4 (2000 + 10 * 4). The command has to drop the stored
    // width as well as change the grid, or the old one would outlive the reset.
    settings::WriteSetting("Tarvelo", "Column Widths", "Column4", "2040");

    frame.mnuWindowDefaultColumnWidths->trigger();

    // Indexed by column, 0 to 11, in twips. The tolerance of 0.001 takes up the rounding of these
    // decimals.
    const double defaults[] = {1154.835, 1769.953, 1289.764, 929.7639, 689.9528, 1080,
                               764.7874, 510.2362, 1649.764, 1454.74,  870.2363, 5850.142};
    for (int column = 0; column < 12; ++column)
        EXPECT_NEAR(grid.Columns(column).Width(), defaults[column], 0.001) << "column " << column;
    // Columns 12 to 19 must still have exactly the widths set above, 2120 to 2190.
    for (int column = 12; column < 20; ++column)
        EXPECT_EQ(grid.Columns(column).Width(), 2000 + 10 * column) << "column " << column;
    EXPECT_EQ(stored("Column Widths", "Column4"), Absent);
}

TEST_F(ViewCommandsTest, DefaultRowHeightSetsTheDesignedHeightWithoutStoringIt)
{
    frmMain& frame = startAs("shipping", "shipping");
    forms::DataGrid& grid = *shipments().TDBGrid1;
    // Far from the default, and stored as well, so the command has both a height and a setting to
    // undo.
    grid.setRowHeight(600);
    settings::WriteSetting("Tarvelo", "Row Height", "Height", "600");

    // At 96 dpi a pixel is 15 twips, so 225.0709 twips comes to 15 whole pixels, or 225 twips.
    // That is well inside the half pixel (7.5 twips) allowed below.
    frame.mnuWindowDefaultRowHeight->trigger();

    // Rows are whole pixels high.
    EXPECT_NEAR(grid.RowHeight(), 225.0709, forms::pixelsToTwips(1, Qt::Vertical) / 2);
    EXPECT_EQ(stored("Row Height", "Height"), Absent);
}

TEST_F(ViewCommandsTest, ShowCommandsBringBackClosedWindowsLoadedAfresh)
{
    frmMain& frame = startAs("shipping", "shipping");
    // The menu item and the toolbar button take turns, and the window is closed before each, so
    // neither can pass on the other's work.
    for (QAction* command : {frame.mnuFileShowCal, toolbarButton(frame, "Cal")}) {
        frmCalendarForm& calendar = basGlobals::CalendarForm();
        // Marks the old window with March 7. If the command merely showed that window again, the
        // date would still be there; a newly loaded form has today, March 4, selected.
        calendar.calCalendar->setSelectedDate(today().addDays(3));
        closeChildWindow(calendar);
        ASSERT_FALSE(basGlobals::CalendarFormLoaded());

        command->trigger();
        ASSERT_TRUE(basGlobals::CalendarFormLoaded());
        EXPECT_TRUE(basGlobals::CalendarForm().isVisible());
        EXPECT_EQ(basGlobals::CalendarForm().calCalendar->selectedDate(), today());
        // QMdiArea knows its windows as subwindows, so the active one is compared with the form's
        // parent and not with the form.
        EXPECT_EQ(frame.mdiArea()->activeSubWindow(), basGlobals::CalendarForm().parentWidget());
    }
    for (QAction* command : {frame.mnuFileShowShip, toolbarButton(frame, "Ship")}) {
        closeChildWindow(shipments());
        ASSERT_FALSE(basGlobals::ShipmentsFormLoaded());

        command->trigger();
        ASSERT_TRUE(basGlobals::ShipmentsFormLoaded());
        EXPECT_TRUE(shipments().isVisible());
        EXPECT_EQ(frame.mdiArea()->activeSubWindow(), shipments().parentWidget());
    }
}

TEST_F(ViewCommandsTest, TheWindowMenuListsTheOpenChildWindows)
{
    frmMain& frame = startAs("shipping", "shipping");
    // The date in the caption is that of ProgramTest::now(), so the two must change together.
    const QString shipmentsCaption = QStringLiteral("Shipments for Wednesday, March 4, 2026");
    // The listed windows by caption, after the menu's own two items; the active one checked.
    const auto windowList = [&] {
        // Stands in for opening the menu: the signal makes the program bring the list up to date,
        // without a popup that would wait for input.
        emit frame.mnuWindow->aboutToShow();
        // QMap sorts by key, so the expected lists have Calendar before Shipments whatever the
        // order in the menu.
        QMap<QString, QAction*> listed;
        const QList<QAction*> items = frame.mnuWindow->actions();
        // Each key is the item's text after the first space, so "&1 Shipments for ..." becomes
        // "Shipments for ...", with " [x]" added for the checked window.
        for (QAction* item : items.mid(2))
            if (!item->isSeparator())
                listed.insert(item->text().section(' ', 1) + (item->isChecked() ? " [x]" : ""), item);
        return listed;
    };

    QMap<QString, QAction*> listed = windowList();
    EXPECT_EQ(listed.keys(), QStringList({"Calendar", shipmentsCaption + " [x]"}));
    for (const QAction* item : listed)
        EXPECT_TRUE(item->text().startsWith('&'));

    // The plain key exists because the calendar isn't active yet. Once it is, its key is "Calendar
    // [x]", so the list is built again after the trigger.
    listed.value("Calendar")->trigger();
    EXPECT_EQ(frame.mdiArea()->activeSubWindow(), basGlobals::CalendarForm().parentWidget());
    EXPECT_EQ(windowList().keys(), QStringList({"Calendar [x]", shipmentsCaption}));

    closeChildWindow(basGlobals::CalendarForm());
    listed = windowList();
    ASSERT_EQ(listed.size(), 1);
    // Cuts off the mark if there is one: the test leaves open whether the remaining window becomes
    // active when the other closes.
    EXPECT_EQ(listed.firstKey().section(" [x]", 0, 0), shipmentsCaption);
    // With one window left, the numbering starts at 1 for it, whatever number it had before.
    EXPECT_EQ(listed.first()->text(), "&1 " + shipmentsCaption);
}

TEST_F(ViewCommandsTest, TheStatusBarKeepsTheColumnHelpWhileMenusPassOverTheirItems)
{
    frmMain& frame = startAs("shipping", "shipping");
    basGlobals::ShowFieldHelp("frmShipments", 5);
    const QString help = frame.sbStatus->currentMessage();
    EXPECT_EQ(help, "Size of this order (in parts)");

    // Qt sends the main window such an event as the mouse passes over menu items, with empty text
    // for an item without a tip. QMainWindow's own handling would show that text and so wipe the
    // column help.
    QStatusTipEvent tip(QString{});
    QCoreApplication::sendEvent(&frame, &tip);
    EXPECT_EQ(frame.sbStatus->currentMessage(), help);
}

class ViewCommandsDeathTest : public ProgramTest {
protected:
    // In this style the child process starts the test program anew and runs the test from its
    // beginning, instead of going on from a fork of a running Qt application. The flag must be set
    // before EXPECT_EXIT is reached.
    ViewCommandsDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ViewCommandsDeathTest, ExitEndsTheProgramAtOnceWithoutAQuestion)
{
    // The block runs in the child process. The report is registered before Exit is triggered,
    // since that call doesn't return, and the pattern demands an empty list: a single question
    // would print its text between the colon and the bracket.
    EXPECT_EXIT(
        {
            frmMain& frame = startAs("shipping", "shipping");
            shell_test::reportPromptsAtExit(prompter);
            frame.mnuFileExit->trigger();
        },
        testing::ExitedWithCode(0), "\\[prompts: \\]");
}
