// The shipments window while the search window is open: search results mode from opening to
// closing, with automatic refresh on and off, for an account that may change rows and for
// one that may only read; and the shipments window's commands on the search results.

#include "SearchTest.h"

#include "ProgramRun.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "forms/GridInput.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/runtime/Dates.h"
#include "search/frmSearch.h"
#include "settings/SettingsStore.h"
#include "shipments/frmShipments.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// SelectedTab and SavedTabIndex count tabs from 1 while QTabBar counts from 0, so this tab is
// index 3 of the bar.
constexpr int LateTab = 4;
constexpr int CommentsColumn = 19;

// The form must sit directly in its MDI child window. Closing or activating has to go through that
// child, not the form inside it.
QMdiSubWindow& childOf(QWidget& form) { return *qobject_cast<QMdiSubWindow*>(form.parentWidget()); }

class SearchResultsModeTest : public SearchTest, public testing::WithParamInterface<bool> {
protected:
    // The stored settings: automatic refresh on or off, every minute.
    void storeAutoRefresh(bool on)
    {
        // Must be stored before the program is started, because the tests expect the running
        // program to take these values over.
        settings::WriteSetting("Tarvelo", "Refresh", "Interval", "1");
        settings::WriteSetting("Tarvelo", "Refresh", "Enabled", on ? "True" : "False");
    }
    // The search window opened with the Late tab selected.
    frmSearch& openOverLateTab()
    {
        frmMain& frame = startAs("shipping", "shipping");
        shipments().tsTab->setCurrentIndex(LateTab - 1);
        // Taken before Search is triggered, since opening the search window changes the caption;
        // closing must bring back this exact text.
        lateCaption = shipments().windowTitle();
        frame.tlbrToolbar->findChild<QAction*>("Search")->trigger();
        return *searchWindow();
    }
    static void tick(int times)
    {
        // Emits the timer's signal directly, so no time has to pass and a stopped timer can be
        // made to tick too.
        for (int i = 0; i < times; ++i)
            QMetaObject::invokeMethod(shipments().timRefreshTimer, "timeout");
    }
    QString lateCaption;
};

} // namespace

// Follows one session from opening to closing. The steps build on each other: the pending refresh
// made in the middle decides how many reloads closing causes, and the single prompt is counted
// again at the end.
TEST_P(SearchResultsModeTest, OpeningTakesTheShipmentsWindowOverAndClosingGivesItBack)
{
    const bool autoRefresh = GetParam();
    storeAutoRefresh(autoRefresh);
    frmSearch& form = openOverLateTab();
    frmMain& frame = basGlobals::MainForm();
    frmShipments& window = shipments();
    ASSERT_EQ(basGlobals::AutoRefreshOn, autoRefresh);
    EXPECT_TRUE(lateCaption.startsWith("Late Shipments as of "));

    // The search window remembers the tab to return to, while the shipments window itself is moved
    // to tab 1 and its tab bar locked.
    EXPECT_EQ(form.SavedTabIndex(), LateTab);
    EXPECT_EQ(window.SelectedTab(), 1);
    EXPECT_FALSE(window.tsTab->isEnabled());
    EXPECT_FALSE(frame.mnuOptionsAutoRefresh->isEnabled());
    EXPECT_FALSE(frame.mnuOptionsAutoRefresh->menuAction()->isEnabled());
    // The timer is stopped even when automatic refresh is on; its return is checked after closing.
    EXPECT_FALSE(window.timRefreshTimer->isActive());
    EXPECT_EQ(window.windowTitle(), "Search Results");

    // A refresh that falls due is left pending: the rows stay those of the search.
    clickItem(*form.lstCustList, "Virirezuzo");
    QTest::mouseClick(form.cmdApplyButton, Qt::LeftButton);
    const std::vector<int> found = shownIds();
    // Created after Apply, so the reload caused by the search itself is not counted.
    QSignalSpy reloads(window.Data1, &forms::DataSource::recordsetChanged);
    // One tick more than the interval, so a refresh is due whatever point the count had reached.
    tick(basGlobals::RefreshInterval + 1);
    EXPECT_TRUE(basGlobals::RefreshPending);
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(shownIds(), found);

    // The shipments window will not close while the search window is open.
    frame.mdiArea()->setActiveSubWindow(&childOf(window));
    // The close is refused with a message that has to be answered during close(), so the answer is
    // queued first.
    prompter.answer(forms::Answer::OK);
    childOf(window).close();
    ASSERT_EQ(prompter.prompts().size(), 1u);
    EXPECT_EQ(prompter.prompts()[0].text, "Please close the Search Criteria form before closing this one.");
    EXPECT_EQ(prompter.prompts()[0].title, "Tarvelo");
    EXPECT_EQ(prompter.prompts()[0].buttons, forms::Buttons::OK);
    EXPECT_EQ(prompter.prompts()[0].icon, forms::Icon::None);
    EXPECT_TRUE(window.isVisible());
    // The refused close also hands the focus to the search window, although the shipments window
    // was active just before.
    EXPECT_EQ(frame.mdiArea()->activeSubWindow(), &childOf(form));
    shell_test::saveScreenshot(frame, autoRefresh ? "search-results-auto-refresh" : "search-results");

    QTest::mouseClick(form.cmdCloseButton, Qt::LeftButton);
    // Qt deletes such windows later, through a posted event. Sending those events now makes the
    // search window really disappear before it is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(searchWindow(), nullptr);
    EXPECT_EQ(window.SelectedTab(), LateTab);
    EXPECT_TRUE(window.tsTab->isEnabled());
    EXPECT_EQ(window.windowTitle(), lateCaption);
    EXPECT_TRUE(frame.mnuOptionsAutoRefresh->isEnabled());
    // The timer returns to the state it had before the search: running with automatic refresh on,
    // stopped with it off.
    EXPECT_EQ(window.timRefreshTimer->isActive(), autoRefresh);
    // The tab's view, and with automatic refresh on the pending reload once more.
    EXPECT_EQ(reloads.count(), autoRefresh ? 2 : 1);
    // With automatic refresh on the pending reload has been carried out and the flag cleared; with
    // it off the flag stays set.
    EXPECT_EQ(basGlobals::RefreshPending, !autoRefresh);

    // Back in the normal mode the window closes without a question.
    childOf(window).close();
    // Still the one prompt from the refused close above.
    EXPECT_EQ(prompter.prompts().size(), 1u);
}

// Names the two runs On and Off instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(AutoRefresh, SearchResultsModeTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& autoRefresh) { return autoRefresh.param ? "On" : "Off"; });

using SearchResultsTest = SearchTest;

TEST_F(SearchResultsTest, AnAccountThatMayOnlyReadSeesReadOnlyResults)
{
    // The account differs from the one used in the tests above; its recordset cannot be updated,
    // which the window shows in its caption.
    frmSearch& form = openSearch("sales");
    EXPECT_EQ(shipments().windowTitle(), "Search Results (Read Only)");
    EXPECT_GT(form.lstCustList->count(), 0);
    clickItem(*form.lstCustList, "Virirezuzo");
    QTest::mouseClick(form.cmdApplyButton, Qt::LeftButton);
    // Both sides are sorted lists of shipment numbers, one read from the window and one from the
    // database, so the display order plays no part.
    EXPECT_EQ(shownIds(), idsWhere([](const StoredShipment& s) { return s.customer == "Virirezuzo"; }));
    EXPECT_EQ(shipments().windowTitle(), "Search Results (Read Only)");
    EXPECT_FALSE(shipments().Data1->Recordset()->Updatable());
    // Called directly, so the buttons are judged with the search results loaded.
    shipments().ActivateControls();
    EXPECT_FALSE(shipments().cmdMove->isEnabled());
    EXPECT_FALSE(shipments().cmdDelete->isEnabled());
    // Closes through the MDI child, as the window's own close box would, instead of the Close
    // button; the normal caption must return this way too.
    childOf(*searchWindow()).close();
    EXPECT_FALSE(shipments().windowTitle().startsWith("Search Results"));
}

TEST_F(SearchResultsTest, TheShipmentsWindowsCommandsWorkOnTheResults)
{
    frmSearch& form = openSearch();
    frmShipments& window = shipments();
    forms::DataGrid& grid = *window.TDBGrid1;
    const QString customer = "Kessler Automotive";
    clickItem(*form.lstCustList, customer);
    QTest::mouseClick(form.cmdApplyButton, Qt::LeftButton);
    const auto ofTheCustomer = [&](const StoredShipment& s) { return s.customer == customer; };
    const std::vector<int> found = idsWhere(ofTheCustomer);
    // The steps below use found[0] and found[1] by position, and a customer with several shipments
    // makes the order check meaningful.
    ASSERT_GE(found.size(), 3u);
    ASSERT_EQ(shownIds(), found);
    // Row numbers are looked up again for each step because a changed ship date can move a
    // shipment to another row. Column 0 holds the shipment number; -1 means that it is not shown.
    const auto rowOfId = [&](int id) {
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            if (window.Data1->Recordset()->ValueAt(row, 0).toInt() == id)
                return row;
        return -1;
    };
    // Reads the field from the database and not from the window, so an edit that was merely
    // displayed would fail the check.
    const auto stored = [&](int id, const QString& field) {
        return demo->lookUp(QStringLiteral("SELECT [%1] FROM Shipments WHERE ShipmentID = %2").arg(field).arg(id));
    };

    // An edit in the grid is stored.
    typeIntoCell(grid, rowOfId(found[0]), CommentsColumn, "Found by search");
    // Typing changes the cell; this call makes the window store the pending edit before the
    // database is read.
    window.DoUpdate();
    EXPECT_EQ(stored(found[0], "Comments").toString(), "Found by search");

    // Move reschedules the selected rows, which stay in the results.
    grid.clearSelection();
    // The index names column 0, and the Rows flag widens the selection to the whole row.
    grid.selectionModel()->select(grid.model()->index(rowOfId(found[1]), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The date is queued first because the click on Move asks for it before it returns.
    prompter.answerInput("3/20/2026");
    QTest::mouseClick(window.cmdMove, Qt::LeftButton);
    EXPECT_EQ(stored(found[1], "ReqShipDate").toDateTime().date(), QDate(2026, 3, 20));
    EXPECT_EQ(window.windowTitle(), "Search Results");
    // The set of shipments is unchanged after the move; the next check covers their order under
    // the new date.
    EXPECT_EQ(shownIds(), found);
    EXPECT_TRUE(shownByScheduledDate());

    // Cancel Ship cancels them; a search over every status still shows them.
    const int open = idsWhere([&](const StoredShipment& s) { return ofTheCustomer(s) && !s.canceled && !s.shipped; }).front();
    grid.clearSelection();
    // Sets the current cell as well as the selection, so both point at the shipment that is to be
    // canceled.
    grid.setCurrentIndex(grid.model()->index(rowOfId(open), 1));
    grid.selectionModel()->select(grid.model()->index(rowOfId(open), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(window.cmdDelete, Qt::LeftButton);
    EXPECT_TRUE(stored(open, "Canceled").toBool());
    EXPECT_EQ(shownIds(), found);
    EXPECT_EQ(window.windowTitle(), "Search Results");

    // Refresh runs the same search again: a shipment another user gave the customer appears.
    const int other = idsWhere([&](const StoredShipment& s) { return !ofTheCustomer(s); }).front();
    // Written straight to the database, past the window, which therefore cannot know of it until
    // Refresh.
    demo->execute(QStringLiteral("UPDATE Shipments SET Customer = 'Kessler Automotive' WHERE ShipmentID = %1").arg(other));
    QTest::mouseClick(window.cmdRefresh, Qt::LeftButton);
    // Compared with a new query instead of found, which lacks the shipment just reassigned.
    EXPECT_EQ(shownIds(), idsWhere(ofTheCustomer));
    EXPECT_EQ(window.windowTitle(), "Search Results");
    EXPECT_FALSE(window.tsTab->isEnabled());
    EXPECT_TRUE(prompter.prompts().size() == 1u); // the move date only
    shell_test::saveScreenshot(basGlobals::MainForm(), "search-results-after-commands");
}

TEST_F(SearchResultsTest, RefreshBeforeApplyKeepsTheModeAndTheFrameRestoreSearchesAgain)
{
    openSearch();
    frmShipments& window = shipments();
    // No search has been applied yet, so Refresh has no criteria to repeat; it must not drop back
    // to the normal view.
    QTest::mouseClick(window.cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(window.windowTitle(), "Search Results");
    EXPECT_EQ(window.SelectedTab(), 1);

    frmSearch& form = *searchWindow();
    clickItem(*form.lstCustList, "Virirezuzo");
    QTest::mouseClick(form.cmdApplyButton, Qt::LeftButton);
    const std::vector<int> found = shownIds();
    // Set by hand in place of waiting for the timer; minimizing and restoring the main window has
    // to carry out the refresh and clear the flag.
    basGlobals::RefreshPending = true;
    basGlobals::MainForm().showMinimized();
    basGlobals::MainForm().showNormal();
    EXPECT_FALSE(basGlobals::RefreshPending);
    // The restored window repeats the search: the rows are those for the customer, not those of a
    // plain tab.
    EXPECT_EQ(shownIds(), found);
    EXPECT_EQ(window.windowTitle(), "Search Results");
}

TEST_F(SearchResultsTest, TheResultsShowInTheShipmentsWindowAlsoWhenItWasClosed)
{
    frmMain& frame = startAs("shipping", "shipping");
    childOf(shipments()).close();
    // Until the deferred deletion has run, the closed window may still count as loaded and the
    // next check would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(basGlobals::ShipmentsFormLoaded());
    frame.tlbrToolbar->findChild<QAction*>("Search")->trigger();
    ASSERT_NE(searchWindow(), nullptr);
    EXPECT_TRUE(shipments().isVisible());
    EXPECT_EQ(shipments().windowTitle(), "Search Results");
    // Search has to bring up two windows here, and the search window must end up in front of the
    // shipments window.
    EXPECT_EQ(frame.mdiArea()->activeSubWindow(), &childOf(*searchWindow()));
}
