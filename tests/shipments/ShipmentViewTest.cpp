/*
 * Runs the shipments window inside the program and checks which rows, captions and commands each
 * tab shows for a day. Rows are read back from the grid as text, sorted, and compared with what a
 * predicate in TabCases keeps of the All tab's rows, so the demo book's contents need not be
 * spelled out. Two tests at the end let the start-up fail: there the step that ends the program is
 * replaced by one that throws, which brings control back to the test. Rows a test needs must be
 * inserted before the program starts, and prompt answers queued before the call that asks.
 */
#include "ShipmentsTest.h"

#include "ProgramRun.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "settings/CKelvaneOptions.h"
#include "maint/frmCalendarForm.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "shipments/ProgramEnd.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

using forms::Answer;

namespace {

// What the tab filters look at, as the grid shows it.
struct ShownRow {
    // These are display texts, not stored values: flags read "Yes" or "No", and a missing date is
    // an empty string.
    QString workOrder;
    QString late;       // "Late?"
    QString shipped;    // "Actual Ship Date"
    QString canceled;   // "Canceled?"
    QString okToShip;   // "Ship OK?"

    bool operator==(const ShownRow&) const = default;
    // std::sort needs this order. It covers the same five fields as the equality above, so two
    // lists with the same rows sort to the same sequence even when work order numbers repeat.
    bool operator<(const ShownRow& other) const
    {
        return std::tie(workOrder, late, shipped, canceled, okToShip)
            < std::tie(other.workOrder, other.late, other.shipped, other.canceled, other.okToShip);
    }
};

// Takes the cell reader as a function, and sorts the result because tabs may list the same rows in
// different orders. The row count must come from rowCount(), which first reads the whole view into
// the grid.
std::vector<ShownRow> shownRows(int rows, const std::function<QString(int, int)>& text)
{
    std::vector<ShownRow> shown;
    // The columns follow the field order of ShownRow, not the grid's order: 0 work order, 15 late,
    // 9 ship date, 17 canceled, 18 ship OK.
    for (int row = 0; row < rows; ++row)
        shown.push_back({text(row, 0), text(row, 15), text(row, 9), text(row, 17), text(row, 18)});
    std::sort(shown.begin(), shown.end());
    return shown;
}

// One tab's expectations. The number is one-based as in selectTab, the prefix comes before the
// long date in the title, and keeps says whether a row of the All tab belongs here too.
struct TabCase {
    int tab;
    QString captionPrefix;
    std::function<bool(const ShownRow&)> keeps;
};

// The filters overlap: a shipped order that was late and not canceled is kept by tabs 2, 4 and 5.
// StartsOnTodaysShipments reads entry 0 as tab 1, so the order of the entries matters.
const std::vector<TabCase> TabCases = {
    {1, "Shipments for ", [](const ShownRow& r) { return r.okToShip == "Yes" && r.canceled == "No"; }},
    {2, "All Shipments for ", [](const ShownRow&) { return true; }},
    {3, "Scheduled Shipments for ",
     [](const ShownRow& r) { return r.late == "No" && r.shipped.isEmpty() && r.canceled == "No"; }},
    {4, "Late Shipments as of ", [](const ShownRow& r) { return r.late == "Yes"; }},
    {5, "Orders Shipped as of ", [](const ShownRow& r) { return !r.shipped.isEmpty(); }},
    {6, "Orders Canceled on ", [](const ShownRow& r) { return r.canceled == "Yes"; }},
};

// Thrown in place of ending the process. It carries nothing; its type alone tells EXPECT_THROW
// that the end was reached.
struct ProgramEnded {};

class ShipmentViewTest : public ShipmentsTest {
protected:
    // The step is shared by the whole process, so it is cleared here. Otherwise a later test could
    // meet this fixture's throwing step.
    ~ShipmentViewTest() override { shipments::setProgramEndStep({}); }

    static std::vector<ShownRow> rowsOfTab(int tab)
    {
        selectTab(tab);
        return shownRows(rowCount(), &ShipmentsTest::text);
    }

    // The program ends by this test's hand, which leaves the start-up.
    static void observeProgramEnd()
    {
        // Throwing rather than returning keeps the start-up from going on after the point where
        // the program would have ended.
        shipments::setProgramEndStep([] { throw ProgramEnded(); });
    }
};

} // namespace

TEST_F(ShipmentViewTest, StartsOnTodaysShipmentsWithTheFirstRowsStatus)
{
    frmShipments& form = startShipping();
    EXPECT_EQ(form.SelectedTab(), 1);
    EXPECT_EQ(form.windowTitle(), "Shipments for Wednesday, March 4, 2026");
    EXPECT_EQ(form.cmdDelete->text(), "&Cancel Ship");
    EXPECT_EQ(basGlobals::MainForm().mnuEditDelete->text(), "Cancel Shipment");
    EXPECT_EQ(grid().Columns(9).Caption(), "Actual Ship Date");
    ASSERT_GT(rowCount(), 0);
    EXPECT_EQ(grid().currentRow(), 0);
    EXPECT_TRUE(form.Data1->caption().startsWith("Order Status:")) << form.Data1->caption().toStdString();
    for (const ShownRow& row : shownRows(rowCount(), &ShipmentsTest::text))
        EXPECT_TRUE(TabCases[0].keeps(row)) << row.workOrder.toStdString();
    EXPECT_TRUE(prompter.prompts().empty()) << prompter.texts().join('\n').toStdString();
}

TEST_F(ShipmentViewTest, EachTabShowsTheDaysRowsItsFilterKeeps)
{
    // Only the actual ship date ties this row to March 4; it is scheduled for March 9. Being
    // canceled, it gives the Canceled tab a row to show.
    demo->execute("INSERT INTO Shipments (WorkOrder, ReqShipDate, ActShipDate, Late, Canceled, OKToShip)"
                  " VALUES ('CANCELED TODAY', #3/9/2026#, #3/4/2026#, No, Yes, No)");
    frmShipments& form = startShipping();
    const std::vector<ShownRow> all = rowsOfTab(2);
    // With few rows the filters could agree by chance, so the comparison below insists on a
    // well-filled day.
    ASSERT_GT(all.size(), 20u);
    for (const TabCase& c : TabCases) {
        std::vector<ShownRow> expected;
        // The source is already sorted and copy_if keeps its order, so the expected rows can be
        // compared directly with the sorted rows of the tab.
        std::copy_if(all.begin(), all.end(), std::back_inserter(expected), c.keeps);
        EXPECT_EQ(rowsOfTab(c.tab), expected) << "tab " << c.tab;
        EXPECT_FALSE(expected.empty()) << "the demo book has rows for tab " << c.tab;
        EXPECT_EQ(form.windowTitle(), c.captionPrefix + "Wednesday, March 4, 2026");
    }
    // On the All tab canceled and shipped rows show with the open ones.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const ShownRow& r) { return r.canceled == "Yes"; }));
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const ShownRow& r) { return r.shipped.isEmpty(); }));
}

TEST_F(ShipmentViewTest, TheCanceledTabDeletesAndShowsCancelDatesUntilAnotherTabIsChosen)
{
    demo->execute("INSERT INTO Shipments (WorkOrder, Customer, ReqShipDate, ActShipDate, Late, Canceled, OKToShip)"
                  " VALUES ('70999', 'Lumen Optics', #3/4/2026#, Null, No, Yes, No)");
    frmShipments& form = startShipping();
    QAction* deleteItem = basGlobals::MainForm().mnuEditDelete;
    selectTab(6);
    EXPECT_EQ(form.cmdDelete->text(), "&Delete");
    EXPECT_EQ(deleteItem->text(), "Delete Canceled Shipment");
    EXPECT_EQ(grid().Columns(9).Caption(), "Cancel Date");
    EXPECT_EQ(grid().model()->headerData(9, Qt::Horizontal).toString(), "Cancel Date");
    shell_test::saveScreenshot(basGlobals::MainForm(), "shipments-canceled-tab");
    // Starting from tab 6, this leaves it, comes back and leaves again, so the captions are seen
    // to change in both directions.
    for (int tab : {3, 6, 5}) {
        selectTab(tab);
        const bool canceled = tab == 6;
        EXPECT_EQ(form.cmdDelete->text(), canceled ? "&Delete" : "&Cancel Ship") << tab;
        EXPECT_EQ(deleteItem->text(), canceled ? "Delete Canceled Shipment" : "Cancel Shipment") << tab;
        EXPECT_EQ(grid().Columns(9).Caption(), canceled ? "Cancel Date" : "Actual Ship Date") << tab;
    }
}

TEST_F(ShipmentViewTest, AnotherCalendarDayShowsThatDaysRows)
{
    demo->execute("INSERT INTO Shipments (WorkOrder, ReqShipDate, ActShipDate, Late, Canceled, OKToShip)"
                  " VALUES ('WEEK AGO', #2/25/2026#, #2/25/2026#, No, No, Yes)");
    frmShipments& form = startShipping();
    EXPECT_EQ(rowOf("WEEK AGO"), -1);
    // Choosing the date is enough to bring the new day into the window; no refresh is asked for
    // here.
    basGlobals::CalendarForm().calCalendar->setSelectedDate(QDate(2026, 2, 25));
    EXPECT_EQ(form.windowTitle(), "Shipments for Wednesday, February 25, 2026");
    EXPECT_GE(rowOf("WEEK AGO"), 0);
    // Each refresh starts from the prefix: the date is there once.
    form.cmdRefresh->click();
    EXPECT_EQ(form.windowTitle(), "Shipments for Wednesday, February 25, 2026");
}

TEST_F(ShipmentViewTest, AnAccountThatMayOnlyReadSeesAReadOnlyView)
{
    startAs("sales", "sales");
    frmShipments& form = shipments();
    EXPECT_EQ(form.windowTitle(), "Shipments for Wednesday, March 4, 2026 (Read Only)");
    selectTab(2);
    EXPECT_EQ(form.windowTitle(), "All Shipments for Wednesday, March 4, 2026 (Read Only)");
    ASSERT_GT(rowCount(), 0);
    const frmMain& frame = basGlobals::MainForm();
    // Each command is reached by a menu item and a button, and both must be off, or the read-only
    // account could still use the other way in.
    for (const auto& [item, button] : {std::pair{frame.mnuEditApply, form.cmdUpdate},
                                       std::pair{frame.mnuEditChange, form.cmdMove},
                                       std::pair{frame.mnuEditDelete, form.cmdDelete}}) {
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    }
    EXPECT_FALSE(grid().model()->flags(grid().model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    shell_test::saveScreenshot(basGlobals::MainForm(), "shipments-read-only");
    EXPECT_TRUE(prompter.prompts().empty()) << prompter.texts().join('\n').toStdString();
}

TEST_F(ShipmentViewTest, AnAccountThatMayOpenNothingIsToldOnceAndTheProgramEnds)
{
    observeProgramEnd();
    // Queued first because the message comes up inside startAs, which does not return normally.
    prompter.answer(Answer::OK);
    EXPECT_THROW(startAs("visitor", "visitor"), ProgramEnded);
    ASSERT_EQ(prompter.prompts().size(), 1u);
    const ScriptedPrompter::Prompt& told = prompter.prompts().front();
    EXPECT_EQ(told.text, "You do not have permission to access this database.  This program will now terminate.");
    EXPECT_EQ(told.title, "Tarvelo");
    EXPECT_EQ(told.buttons, forms::Buttons::OK);
    EXPECT_EQ(told.icon, forms::Icon::None);
    EXPECT_FALSE(basGlobals::ShipmentsFormLoaded());
}

TEST_F(ShipmentViewTest, AnOpeningErrorIsShownAndTriedAgainUntilTheUserGivesUp)
{
    // The wrong path must be in the options before the start, since the database is opened during
    // it.
    CKelvaneOptions().setDatabaseName(demo->databasePath() + ".missing");
    observeProgramEnd();
    // Retry leads to a second attempt, which fails on the same path; Cancel then ends the program.
    // Hence exactly two prompts, both with the same text and buttons.
    prompter.answer(Answer::Retry);
    prompter.answer(Answer::Cancel);
    EXPECT_THROW(startShipping(), ProgramEnded);
    ASSERT_EQ(prompter.prompts().size(), 2u);
    for (const ScriptedPrompter::Prompt& told : prompter.prompts()) {
        EXPECT_TRUE(told.text.startsWith("3024 - ")) << told.text.toStdString();
        EXPECT_EQ(told.buttons, forms::Buttons::RetryCancel);
        EXPECT_EQ(told.icon, forms::Icon::None);
        EXPECT_EQ(told.title, "Tarvelo");
    }
}
