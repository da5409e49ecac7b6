/*
 * Tests the production schedule, the list of customers needing labels and the three label queries
 * on small databases filled by hand. Rows that must be found stand beside near misses that fail in
 * one respect, so a lost condition shows up as an extra row. Parameters are set before a query
 * runs. The schedule works differently from the others: it writes its rows into a second database,
 * which the test has to create beforehand and open afterwards to see the result.
 */
#include "ShipmentsDatabase.h"

#include "data/Schema.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace engine;

namespace {

const QDate day(2024, 3, 14);

// Collects the distinct values from the current row to the end. Since repeats collapse, a
// comparison with this set tells which values occur, not how many rows there were.
QSet<QString> column(Recordset& rows, const QString& field)
{
    QSet<QString> values;
    for (; !rows.IsEOF(); rows.MoveNext())
        values.insert(rows.Fields(field).Value().toString());
    return values;
}

} // namespace

TEST(ProductionSchedule, WritesTheCustomersOpenOrderLinesOfThePurchaseOrderRangeIntoTheReportCache)
{
    ShipmentsDatabase db;
    db.addRow("Job Lookup Table", {{"Job Number", "21000"}, {"Job Description", "Front Bezel, Black"}});
    db.addRow("POTable", {{"PONumber", "4500100"}, {"PODate", day.addDays(-10)}});
    db.addRow("POTable", {{"PONumber", "4500200"}, {"PODate", day.addDays(-40)}});
    db.addRow("POTable", {{"PONumber", "4500300"}});
    // The rows differ only in these four arguments; an empty shipped value leaves the order open.
    const auto add = [&](const char* workOrder, const char* customer, const char* order, QVariant shipped) {
        db.addShipment({{"WorkOrder", workOrder}, {"Customer", customer}, {"CustomerPO", order}, {"JobNum", "21000"},
                        {"Quantity", 500}, {"ReqShipDate", day.addDays(7)}, {"ActShipDate", shipped}});
    };
    // Only this row passes. Its purchase order is dated 4 March, inside 1 to 31 March, while
    // 4500200 is dated 3 February and 4500300 has no date. The customer is not a parameter, so the
    // query itself has to leave out the other one.
    add("open, order in range", "Virirezuzo", "4500100", {});
    add("shipped, order in range", "Virirezuzo", "4500100", day);
    add("open, order before the range", "Virirezuzo", "4500200", {});
    add("open, order without a date", "Virirezuzo", "4500300", {});
    add("another customer", "Oakhurst Toys", "4500100", {});

    // The folder must exist before the cache database can be created in it. The database is closed
    // again at once, and the query then opens it by itself to write the report table.
    const QString cachePath = runtime::MapPath(schema::ReportCacheDatabase);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cachePath).path()));
    db.engine().CreateDatabase(schema::ReportCacheDatabase)->Close();
    const auto schedule = db.database().QueryDefs(schema::ProductionScheduleQuery);
    // The window passes the texts of its date boxes.
    schedule->Parameters("LowDate").setValue("3/1/2024");
    schedule->Parameters("HighDate").setValue("3/31/2024");
    schedule->Execute();

    ASSERT_TRUE(QFile::exists(cachePath));
    const auto cache = db.engine().OpenDatabase(schema::ReportCacheDatabase);
    const auto report = cache->OpenRecordset(schema::ReportTable, dbOpenSnapshot);
    ASSERT_FALSE(report->IsEOF());
    EXPECT_EQ(report->Fields("PONumber").Value(), QVariant("4500100"));
    EXPECT_EQ(report->Fields("PODate").Value().toDate(), day.addDays(-10));
    EXPECT_EQ(report->Fields("JobNum").Value(), QVariant("21000"));
    EXPECT_EQ(report->Fields("Job Description").Value(), QVariant("Front Bezel, Black"));
    EXPECT_EQ(report->Fields("Quantity").Value().toInt(), 500);
    EXPECT_EQ(report->Fields("ReqShipDate").Value().toDate(), day.addDays(7));
    report->MoveNext();
    // Reaching the end after one step proves that a single line was written and the four near
    // misses were not.
    EXPECT_TRUE(report->IsEOF());
}

TEST(CustomersWithLabelsToday, ListsEachCustomerShippingThatDayOnceWithItsId)
{
    ShipmentsDatabase db;
    // Both jobs belong to customer 7, so the two Oakhurst Toys shipments must fold into one row.
    // Job 19999 has no entry here; its customer must still be listed, with a Null id.
    db.addRow("Job Lookup Table", {{"Job Number", "21000"}, {"CustomerID", 7}});
    db.addRow("Job Lookup Table", {{"Job Number", "21013"}, {"CustomerID", 7}});
    db.addShipment({{"Customer", "Oakhurst Toys"}, {"JobNum", "21000"}, {"ActShipDate", day}});
    db.addShipment({{"Customer", "Oakhurst Toys"}, {"JobNum", "21013"}, {"ActShipDate", day}});
    db.addShipment({{"Customer", "Lumen Optics"}, {"JobNum", "19999"}, {"ActShipDate", day}});
    // None of these last three may appear: one is canceled, one shipped the day before, and one is
    // only scheduled for the day and has not shipped.
    db.addShipment({{"Customer", "Fenwick Audio"}, {"ActShipDate", day}, {"Canceled", true}});
    db.addShipment({{"Customer", "Meridian HVAC"}, {"ActShipDate", day.addDays(-1)}});
    db.addShipment({{"Customer", "Nordic Ski Works"}, {"ReqShipDate", day}});

    const auto query = db.database().QueryDefs(schema::CustomersWithLabelsTodayQuery);
    query->Parameters("ShipDate").setValue(day);
    const auto rows = query->OpenRecordset(dbOpenForwardOnly);
    ASSERT_FALSE(rows->IsEOF());
    // Lumen Optics comes first although it was added after Oakhurst Toys, so the checks rely on
    // the query sorting by customer.
    EXPECT_EQ(rows->Fields("Customer").Value(), QVariant("Lumen Optics"));
    EXPECT_FALSE(rows->Fields("CustomerID").Value().isValid());
    rows->MoveNext();
    ASSERT_FALSE(rows->IsEOF());
    EXPECT_EQ(rows->Fields("Customer").Value(), QVariant("Oakhurst Toys"));
    EXPECT_EQ(rows->Fields("CustomerID").Value().toInt(), 7);
    rows->MoveNext();
    EXPECT_TRUE(rows->IsEOF());
}

TEST(LabelQueries, FindTheJobAndShipmentAskedFor)
{
    ShipmentsDatabase db;
    db.addRow("Job Lookup Table", {{"Job Number", "21000"}, {"Parts Per Box", 100}, {"BoxesPerTransfer", 24}});
    // This job exists so that the empty result further down comes from a shipment of another job,
    // not from an unknown job number.
    db.addRow("Job Lookup Table", {{"Job Number", "21013"}});
    db.addRow("TruckLines", {{"TruckLineAbbr", "ABF"}, {"TruckLineName", "ABF Freight/Collect"}});
    db.addShipment({{"WorkOrder", "the shipment"}, {"JobNum", "21000"}, {"Carrier", "ABF"}});
    db.addShipment({{"WorkOrder", "another shipment"}, {"JobNum", "21000"}});
    const auto shipments = db.database().OpenRecordset("Shipments", dbOpenDynaset);
    ASSERT_TRUE(shipments->FindFirst("WorkOrder = 'the shipment'"));
    // The id is numbered by the database, so it has to be read back before it can be passed as a
    // parameter.
    const int shipmentId = shipments->Fields("ShipmentID").Value().toInt();

    const auto box = db.database().QueryDefs(schema::BoxLabelQuery);
    // The query declares these names in capitals; they are found whatever the case. The lot number
    // is stored nowhere and comes back as a column of the label.
    box->Parameters("job number to print").setValue("21000");
    box->Parameters("lot number").setValue("L-0314");
    EXPECT_EQ(column(*box->OpenRecordset(dbOpenSnapshot), "Lot Number"), QSet<QString>{"L-0314"});

    for (const QString& name : {schema::PalletLabelQuery, schema::ShipmentLabelQuery}) {
        SCOPED_TRACE(name.toStdString());
        const auto label = db.database().QueryDefs(name);
        label->Parameters("JOB NUMBER TO PRINT").setValue("21000");
        label->Parameters("SHIPID").setValue(shipmentId);
        // The second shipment has the same job, so only the shipment id can tell the two apart.
        EXPECT_EQ(column(*label->OpenRecordset(dbOpenSnapshot), "WorkOrder"), QSet<QString>{"the shipment"});
        // The same query object is opened again with another job. The shipment id is unchanged, so
        // no row may come back unless both job and id match.
        label->Parameters("JOB NUMBER TO PRINT").setValue("21013");
        EXPECT_TRUE(label->OpenRecordset(dbOpenSnapshot)->IsEOF());
    }
    const auto shipmentLabel = db.database().QueryDefs(schema::ShipmentLabelQuery);
    shipmentLabel->Parameters("JOB NUMBER TO PRINT").setValue("21000");
    shipmentLabel->Parameters("SHIPID").setValue(shipmentId);
    // The shipment stores only the abbreviation ABF; the full name has to come from the truck
    // lines table.
    EXPECT_EQ(column(*shipmentLabel->OpenRecordset(dbOpenSnapshot), "TruckLineName"),
              QSet<QString>{"ABF Freight/Collect"});
}
