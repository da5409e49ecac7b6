/*
 * Checks the saved query for the shipments of one day, and the view of shipments with their job's
 * data, on a database made for each test. The fixture stores one shipment per entry of a table of
 * cases, named by its WorkOrder, so results can be compared as sets of names. The tests then open
 * the query for the fixed day, write through it, narrow it by a filter and look at the plan SQLite
 * makes for each tab. The last test fills its own database.
 */
#include "ShipmentsDatabase.h"

#include "data/Schema.h"
#include "data/ShipmentViews.h"
#include "platform/engine/Catalog.h"
#include "platform/engine/Connection.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/RecordSource.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Statements.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace engine;

namespace {

// The cases count from this day, so the results do not depend on the date the test runs.
const QDate day(2024, 3, 14);

// The WorkOrder tells the rows apart in the results, so each case needs a text of its own. An
// empty QVariant stands for a date that is not set.
struct ShipmentCase {
    const char* workOrder;   // names the case
    QVariant scheduled;
    QVariant actual;
    bool canceled;
    bool late;
    bool shown;              // returned for `day`
};

// A row is shown when it is scheduled or shipped on the day, when it is open and scheduled earlier
// or without a date, or when it is canceled without a ship date. Open and scheduled for March 10
// is shown; open and scheduled for March 16 is not. The Late flag does not decide: the row "not
// flagged yet" is shown as well.
const std::vector<ShipmentCase> Cases = {
    {"scheduled on the day", day, {}, false, false, true},
    {"scheduled on the day, shipped before", day, day.addDays(-1), false, false, true},
    {"shipped on the day", day.addDays(-3), day, false, true, true},
    {"canceled on the day", day.addDays(5), day, true, false, true},
    {"late and open", day.addDays(-4), {}, false, true, true},
    {"open, scheduled before, not flagged yet", day.addDays(-1), {}, false, false, true},
    {"as soon as possible", {}, {}, false, false, true},
    {"scheduled later", day.addDays(2), {}, false, false, false},
    {"shipped earlier", day.addDays(-6), day.addDays(-5), false, false, false},
    {"canceled earlier", day.addDays(-6), day.addDays(-6), true, false, false},
    {"as soon as possible, shipped earlier", {}, day.addDays(-2), false, false, false},
    // Canceled by the program (no ship date): shown whatever the day, until deleted.
    {"canceled, scheduled later", day.addDays(9), {}, true, false, true},
    {"canceled, scheduled earlier", day.addDays(-9), {}, true, false, true},
    {"canceled, as soon as possible", {}, {}, true, false, true},
};

class CurrentShipmentsQuery : public testing::Test {
protected:
    void SetUp() override
    {
        for (const ShipmentCase& shipment : Cases) {
            db.addShipment({{"WorkOrder", shipment.workOrder},
                            {"ReqShipDate", shipment.scheduled},
                            {"ActShipDate", shipment.actual},
                            {"Canceled", shipment.canceled},
                            {"Late", shipment.late}});
        }
    }

    // The parameter has to be set before the recordset is opened, since the rows are chosen by it.
    // Each call opens a new recordset that reads the stored rows again.
    std::shared_ptr<Recordset> openFor(const QDate& date)
    {
        const auto query = db.database().QueryDefs(schema::SelectCurrentShipmentsQuery);
        query->Parameters("ThatDate").setValue(date);
        return query->OpenRecordset(dbOpenDynaset);
    }

    // Starts from the first row wherever the recordset stood, and leaves it at the end. Being a
    // set, the result tells nothing about order or about a row returned twice.
    static QSet<QString> workOrders(Recordset& rows)
    {
        QSet<QString> found;
        for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext())
            found.insert(rows.Fields("WorkOrder").Value().toString());
        return found;
    }

    ShipmentsDatabase db;
};

} // namespace

TEST_F(CurrentShipmentsQuery, ReturnsTheDaysRowsAndTheOpenBacklog)
{
    QSet<QString> expected;
    for (const ShipmentCase& shipment : Cases) {
        if (shipment.shown)
            expected.insert(QString::fromUtf8(shipment.workOrder));
    }
    const auto rows = openFor(day);
    EXPECT_EQ(workOrders(*rows), expected);
}

TEST_F(CurrentShipmentsQuery, IsUpdatable)
{
    const auto rows = openFor(day);
    ASSERT_TRUE(rows->Updatable());
    ASSERT_TRUE(rows->FindFirst("WorkOrder = 'late and open'"));
    rows->Edit();
    rows->Fields("Comments").setValue("Called the customer.");
    rows->Update();

    // A second recordset shows that the change reached the table and not just the first one's
    // current row.
    const auto again = openFor(day);
    ASSERT_TRUE(again->FindFirst("WorkOrder = 'late and open'"));
    EXPECT_EQ(again->Fields("Comments").Value(), QVariant("Called the customer."));
}

TEST_F(CurrentShipmentsQuery, ATabFilterNarrowsItsRows)
{
    const auto rows = openFor(day);
    // The filter takes effect in the recordset opened from this one. Two cases carry the Late flag
    // and both belong to the day, so exactly those remain.
    rows->setFilter("Shipments.Late = Yes");
    const auto late = rows->OpenRecordset(dbOpenDynaset);
    EXPECT_TRUE(late->Updatable());
    EXPECT_EQ(workOrders(*late), (QSet<QString>{"shipped on the day", "late and open"}));
}

// The backlog of a large book is many thousands of rows: each tab reads its keys along one
// index in the view's order, sorting the rows of one date at a time, so that its first page
// comes without all of its rows read and sorted first.
TEST_F(CurrentShipmentsQuery, EveryTabReadsItsRowsInTheViewsOrderWithoutSortingThemAll)
{
    const DatabaseCatalog catalog(db.database());
    RecordSource source;
    // The saved query is translated once; each tab then adds its own filter to this source.
    source.statement = translateStatement(*catalog.savedQuery(schema::SelectCurrentShipmentsQuery), db.database());
    for (const views::ShipmentView& view : views::shipmentViews()) {
        SCOPED_TRACE(view.tabCaption.toStdString());
        const RecordSource tab = filtered(source, view.filter, catalog, db.database().TableDefNames(), {});
        // EXPLAIN QUERY PLAN returns the steps SQLite would take without running the statement.
        // The step's text is in its fourth column, number 3 counted from 0.
        PreparedStatement explain(db.database().connection(), QStringLiteral("EXPLAIN QUERY PLAN ") + tab.keySql());
        QStringList plan;
        while (explain.step())
            plan << explain.column(3).toString();
        const QString steps = plan.join(QStringLiteral("; "));
        EXPECT_TRUE(steps.contains(QLatin1String("SCAN Shipments USING COVERING INDEX ViewOrder"))) << steps.toStdString();
        // Only a sort of the whole result is named this way. For rows already in order by their
        // first terms SQLite words the step differently, and that sort within one date is allowed.
        EXPECT_FALSE(steps.contains(QLatin1String("TEMP B-TREE FOR ORDER BY"))) << steps.toStdString();
    }
}

TEST(ShipmentView, ComputesThePcfCodeAndKeepsShipmentsOfUnknownJobs)
{
    ShipmentsDatabase db;
    // The box measures 12 x 12 x 10 = 1440, which is 1440 / 1728 = 0.8333 after division by 12
    // cubed. The weight of 12.5 divided by that gives the expected PCF Code of 15.0.
    db.addRow("Packaging Table", {{"PackageID", 101}, {"L", 12}, {"W", 12}, {"H", 10}});
    db.addRow("Job Lookup Table",
              {{"Job Number", "21000"}, {"Job Description", "Front Bezel, Black"}, {"Box Type", 101},
               {"Box Weight", 12.5}, {"Parts Per Box", 100}, {"BoxesPerTransfer", 24}});
    db.addShipment({{"WorkOrder", "known job"}, {"JobNum", "21000"}});
    // No job 19999 is added, so the row must stay in the view with the job's fields Null. An inner
    // join would drop it.
    db.addShipment({{"WorkOrder", "unknown job"}, {"JobNum", "19999"}});

    const auto rows = db.database().OpenRecordset(schema::shipmentViewSql(), dbOpenDynaset);
    ASSERT_TRUE(rows->FindFirst("WorkOrder = 'known job'"));
    EXPECT_DOUBLE_EQ(rows->Fields("PCF Code").Value().toDouble(), 15.0);
    EXPECT_EQ(rows->Fields("Job Description").Value(), QVariant("Front Bezel, Black"));
    EXPECT_EQ(rows->Fields("BoxesPerTransfer").Value().toInt(), 24);
    ASSERT_TRUE(rows->FindFirst("WorkOrder = 'unknown job'"));
    EXPECT_FALSE(rows->Fields("PCF Code").Value().isValid());
    EXPECT_FALSE(rows->Fields("Job Description").Value().isValid());
}
