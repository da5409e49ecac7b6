/*
 * Drives the shipments window's refresh timer by hand, with no real minutes passing, and records
 * which ticks reload the view. The fixture stores the interval, starts the program and then
 * attaches a spy to the data source, so a test must call startRefreshingEvery before it counts
 * ticks. The tests cover the count itself and three states that hold a reload back: a minimized
 * frame, search results and an open edit.
 */
#include "ShipmentsTest.h"

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "settings/SettingsStore.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "shipments/frmShipments.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class RefreshTimerTest : public ShipmentsTest {
protected:
    // Automatic refresh on, every `interval` minutes.
    frmShipments& startRefreshingEvery(int interval)
    {
        settings::WriteSetting("Tarvelo", "Refresh", "Interval", QString::number(interval));
        settings::WriteSetting("Tarvelo", "Refresh", "Enabled", "True");
        frmShipments& form = startShipping();
        EXPECT_TRUE(form.timRefreshTimer->isActive());
        // Attached after startup, so loading the view for the first time is not counted as a
        // reload.
        reloads = std::make_unique<QSignalSpy>(form.Data1, &forms::DataSource::recordsetChanged);
        return form;
    }

    // The timer's minute passes.
    static void tick() { QMetaObject::invokeMethod(shipments().timRefreshTimer, "timeout"); }

    // The ticks after which the view was reloaded, of `ticks` ticks.
    std::vector<int> reloadingTicks(int ticks)
    {
        std::vector<int> reloading;
        for (int n = 1; n <= ticks; ++n) {
            // The spy keeps adding up, so a tick is judged by whether the count grew, and is
            // listed once even if it signals twice.
            const qsizetype before = reloads->count();
            tick();
            if (reloads->count() > before)
                reloading.push_back(n);
        }
        return reloading;
    }

    std::unique_ptr<QSignalSpy> reloads;
};

} // namespace

TEST_F(RefreshTimerTest, CountsTheIntervalsTicksThenReloadsOnTheNext)
{
    // With 3, ticks 1 to 3 are counted, the 4th reloads and the count begins again: 4, 8, 12.
    startRefreshingEvery(3);
    EXPECT_EQ(reloadingTicks(12), (std::vector<int>{4, 8, 12}));
}

TEST_F(RefreshTimerTest, WithoutAnIntervalEveryTickReloads)
{
    startRefreshingEvery(0);
    EXPECT_EQ(reloadingTicks(3), (std::vector<int>{1, 2, 3}));
}

TEST_F(RefreshTimerTest, AMinimizedFrameLeavesTheReloadPendingUntilItIsRestored)
{
    startRefreshingEvery(2);
    frmMain& frame = basGlobals::MainForm();
    frame.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(reloadingTicks(6).empty());
    EXPECT_TRUE(basGlobals::RefreshPending);

    frame.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(reloads->count(), 1);
    EXPECT_FALSE(basGlobals::RefreshPending);
    // The count stayed at the interval: the first tick is due again.
    EXPECT_EQ(reloadingTicks(4), (std::vector<int>{1, 4}));
}

TEST_F(RefreshTimerTest, SearchResultsAreNotReplacedByAReload)
{
    frmShipments& form = startRefreshingEvery(1);
    // No search is run: the title alone is enough to hold the reload back.
    form.setWindowTitle("Search Results (Read Only)");
    EXPECT_TRUE(reloadingTicks(3).empty());
    EXPECT_TRUE(basGlobals::RefreshPending);
    EXPECT_EQ(form.windowTitle(), "Search Results (Read Only)");
}

TEST_F(RefreshTimerTest, ARowBeingEditedWaitsForItsSave)
{
    frmShipments& form = startRefreshingEvery(1);
    ASSERT_GT(rowCount(), 0);
    makeCurrent(0, 19);
    ASSERT_TRUE(grid().setCellValue(19, QString("Typed while the minute passed")));
    EXPECT_TRUE(reloadingTicks(3).empty());
    EXPECT_EQ(grid().cellText(19), "Typed while the minute passed");
    // Saving frees the reload; with the count still at the interval, the very next tick makes it.
    ASSERT_TRUE(grid().updateRow());
    EXPECT_EQ(reloadingTicks(1), (std::vector<int>{1}));
    EXPECT_EQ(form.Data1->EditMode(), engine::dbEditNone);
}
