/*
 * Checks which shipments each tab of the shipments window shows and how the tabs are labelled. One
 * set of rows is stored in a fresh database for every tab, the tab's view is opened for a fixed
 * day, and the work orders it returns are compared with the expected set. Plain tests then check
 * the list of views itself: order, lookup by index and captions.
 */
#include "ShipmentsDatabase.h"

#include "data/ShipmentViews.h"
#include "platform/engine/Recordset.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace engine;

namespace {

const QDate day(2024, 3, 14);

// The workOrder text doubles as the row's label in the expected sets. An empty QVariant stands for
// a date that is not set.
struct Row {
    const char* workOrder;
    QVariant scheduled;
    QVariant actual;
    bool late;
    bool canceled;
    bool okToShip;
};

// Every row is one the day's query returns; the tabs differ only in their filters.
const std::vector<Row> Rows = {
    {"on time", day, {}, false, false, true},
    {"on time, on hold", day, {}, false, false, false},
    {"late", day.addDays(-3), {}, true, false, true},
    {"shipped", day, day, false, false, true},
    {"shipped late", day.addDays(-2), day, true, false, true},
    {"canceled", day, day, false, true, false},
    {"as soon as possible", {}, {}, false, false, true},
};

// A set, so the order of rows does not matter; labels must stay distinct, or two rows would count
// as one.
struct TabCase {
    int tab;
    QSet<QString> shown;
};

// Tab 1 leaves out the two rows that are not OK to ship. The canceled row has an actual date, so
// it appears on tab 5 as well as on tab 6.
const std::vector<TabCase> TabCases = {
    {1, {"on time", "late", "shipped", "shipped late", "as soon as possible"}},
    {2, {"on time", "on time, on hold", "late", "shipped", "shipped late", "canceled", "as soon as possible"}},
    {3, {"on time", "on time, on hold", "as soon as possible"}},
    {4, {"late", "shipped late"}},
    {5, {"shipped", "shipped late", "canceled"}},
    {6, {"canceled"}},
};

class ShipmentViewsTest : public testing::TestWithParam<TabCase> {
protected:
    void SetUp() override
    {
        for (const Row& row : Rows) {
            // These values follow addShipment's defaults for the same fields and so replace them.
            db.addShipment({{"WorkOrder", row.workOrder},
                            {"ReqShipDate", row.scheduled},
                            {"ActShipDate", row.actual},
                            {"Late", row.late},
                            {"Canceled", row.canceled},
                            {"OKToShip", row.okToShip}});
        }
    }

    // The rows of a tab's view as the shipments window opens it: the day's rows, then the tab's filter.
    QSet<QString> shownOn(int tab)
    {
        const std::shared_ptr<Recordset> view = views::openShipmentView(db.database(), tab, day);
        // Filtering must not cost the view its ability to be edited.
        EXPECT_TRUE(view->Updatable());
        QSet<QString> shown;
        for (view->MoveFirst(); !view->IsEOF(); view->MoveNext())
            shown.insert(view->Fields("WorkOrder").Value().toString());
        return shown;
    }

    ShipmentsDatabase db;
};

} // namespace

TEST_P(ShipmentViewsTest, TabFilterKeepsItsRowsOfTheDay)
{
    EXPECT_EQ(shownOn(GetParam().tab), GetParam().shown) << views::shipmentView(GetParam().tab).tabCaption.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryTab, ShipmentViewsTest, testing::ValuesIn(TabCases));

TEST(ShipmentViews, TabsAreInStripOrder)
{
    QStringList captions;
    for (size_t i = 0; i < views::shipmentViews().size(); ++i) {
        const views::ShipmentView& view = views::shipmentViews()[i];
        // Tab numbers start at 1 and the list at 0, so element 0 is tab 1.
        EXPECT_EQ(view.tabIndex, int(i) + 1);
        // Compares addresses: the lookup must return the list's own element, not a copy.
        EXPECT_EQ(&views::shipmentView(view.tabIndex), &view);
        captions << view.tabCaption;
    }
    EXPECT_EQ(captions, QStringList({"Today", "All", "Scheduled", "Late", "Shipped", "Canceled"}));
    // 0 and 7 lie just outside the six tabs.
    EXPECT_THROW(views::shipmentView(0), std::out_of_range);
    EXPECT_THROW(views::shipmentView(7), std::out_of_range);
}

TEST(ShipmentViews, OnlyTheCanceledTabDeletesAndShowsCancelDates)
{
    for (const views::ShipmentView& view : views::shipmentViews()) {
        const bool canceled = view.tabIndex == views::CanceledTab;
        EXPECT_EQ(view.deleteButtonCaption, canceled ? "&Delete" : "&Cancel Ship") << view.tabIndex;
        EXPECT_EQ(view.deleteMenuCaption, canceled ? "Delete Canceled Shipment" : "Cancel Shipment") << view.tabIndex;
        EXPECT_EQ(view.shipDateColumnCaption, canceled ? "Cancel Date" : "Actual Ship Date") << view.tabIndex;
    }
}
