/*
 * Runs the saved late-shipment queries against a fresh database while the clock stands at 14 March
 * 2024. The update query is judged by the flag it leaves on each row and by its affected count,
 * the crosstab by its field names, field types and counts per day. The crosstab fixture extends
 * the plain one: it adds late reasons and keeps their generated ids, so a test can name a reason
 * in words. Shipments have to be added before the crosstab is opened.
 */
#include "ShipmentsDatabase.h"

#include "data/Schema.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

using namespace engine;

namespace {

const QDate today(2024, 3, 14);

// The clock is fixed before each test and released after it, so "today" agrees with the dates in
// the cases on whatever day the tests run. The database is a member and is therefore built before
// SetUp fixes the clock.
class LateShipments : public testing::Test {
protected:
    void SetUp() override { runtime::Clock::fix(QDateTime(today, QTime(9, 30))); }
    void TearDown() override { runtime::Clock::release(); }

    ShipmentsDatabase db;
};

// The work order text describes the case, appears in failure messages and is the key by which the
// row is found again. It must be unique and hold no apostrophe, since it goes into a quoted
// criterion. An empty QVariant leaves a date or flag Null, which is how a flag that was never set
// differs from one set to false.
struct LateCase {
    const char* workOrder;
    QVariant scheduled;
    QVariant actual;
    bool canceled;
    QVariant lateBefore;
    bool lateAfterwards;
};

} // namespace

TEST_F(LateShipments, UpdateFlagsExactlyTheOpenShipmentsScheduledBeforeToday)
{
    const std::vector<LateCase> cases = {
        {"open, scheduled yesterday", today.addDays(-1), {}, false, false, true},
        {"open, scheduled last month, flag never set", today.addDays(-30), {}, false, {}, true},
        {"open, scheduled last week, flagged already", today.addDays(-7), {}, false, true, true},
        {"open, scheduled today", today, {}, false, false, false},
        {"open, scheduled tomorrow", today.addDays(1), {}, false, false, false},
        {"open, as soon as possible", {}, {}, false, false, false},
        {"shipped, scheduled yesterday", today.addDays(-1), today.addDays(-1), false, false, false},
        {"canceled, scheduled yesterday", today.addDays(-1), today.addDays(-2), true, false, false},
    };
    for (const LateCase& shipment : cases) {
        db.addShipment({{"WorkOrder", shipment.workOrder},
                        {"ReqShipDate", shipment.scheduled},
                        {"ActShipDate", shipment.actual},
                        {"Canceled", shipment.canceled},
                        {"Late", shipment.lateBefore}});
    }

    const auto update = db.database().QueryDefs(schema::UpdateLateShipmentsQuery);
    update->Execute();
    // Three cases end up late but only two are counted: the one scheduled yesterday, whose flag
    // was false, and the one of last month, whose flag was Null. The row flagged already must not
    // be written again.
    EXPECT_EQ(update->RecordsAffected(), 2);

    const auto rows = db.database().OpenRecordset("Shipments", dbOpenDynaset);
    for (const LateCase& shipment : cases) {
        // Each row is looked up by its text, so the order in which the table returns rows does not
        // matter. The assertion stops the test before a field is read without a matching row.
        ASSERT_TRUE(rows->FindFirst(QStringLiteral("WorkOrder = '%1'").arg(shipment.workOrder)));
        EXPECT_EQ(rows->Fields("Late").Value().toBool(), shipment.lateAfterwards) << shipment.workOrder;
    }
}

namespace {

struct CrosstabRow {
    QDate day;
    QList<int> counts;   // every field after the day, an empty cell counting 0
};

class LateShipmentsCrosstab : public LateShipments {
protected:
    // The base SetUp must run too, or the clock would not be fixed. The ids are numbered by the
    // database, so they are read back after the insert instead of being assumed.
    void SetUp() override
    {
        LateShipments::SetUp();
        for (const char* reason : {"Quality hold", "Machine breakdown", "Material shortage"})
            db.addRow("LateReasons", {{"LateReasonDescription", reason}});
        const auto reasons = db.database().OpenRecordset("LateReasons", dbOpenSnapshot);
        for (; !reasons->IsEOF(); reasons->MoveNext())
            reasonId[reasons->Fields("LateReasonDescription").Value().toString()] =
                reasons->Fields("LateReasonID").Value().toInt();
    }

    // No reason is stored as Null, not as id 0. A description missing from the hash would yield 0,
    // so the reason must be spelled as in SetUp.
    void addShipment(const QDate& scheduled, bool late, const QString& reason = {}, bool canceled = false)
    {
        db.addShipment({{"ReqShipDate", scheduled},
                        {"Late", late},
                        {"LateReasonID", reason.isEmpty() ? QVariant() : QVariant(reasonId.value(reason))},
                        {"Canceled", canceled}});
    }

    // Both dates are set before the query is opened, and both ends belong to the range: a run from
    // a day to the same day still counts that day's shipments.
    std::shared_ptr<Recordset> run(const QDate& low, const QDate& high)
    {
        const auto query = db.database().QueryDefs(schema::LateShipmentsCrosstabQuery);
        query->Parameters("LoDate").setValue(low);
        query->Parameters("HiDate").setValue(high);
        return query->OpenRecordset(dbOpenSnapshot);
    }

    static QStringList fieldNames(Recordset& rows)
    {
        QStringList names;
        for (const Field& field : rows.FieldList())
            names << field.Name();
        return names;
    }

    // Reads from the current row to the end and leaves the record set there, so it can be used
    // once per opened set. toInt turns a Null cell into 0; the difference between Null and 0 is
    // tested separately on the raw cells.
    static QList<CrosstabRow> rowsOf(Recordset& rows)
    {
        QList<CrosstabRow> read;
        for (; !rows.IsEOF(); rows.MoveNext()) {
            CrosstabRow row{rows.Fields(0).Value().toDate(), {}};
            for (int i = 1; i < rows.FieldCount(); ++i)
                row.counts << rows.Fields(i).Value().toInt();
            read << row;
        }
        return read;
    }

    // Three fixed totals and the heading for shipments without a reason are followed by the
    // reasons in alphabetical order, although SetUp inserts them in another order. A reason keeps
    // its column even when no shipment uses it.
    const QStringList expectedFields = {"ShipDay", "Scheduled", "LateShipments", "<>",
                                        "Machine breakdown", "Material shortage", "Quality hold"};
    QHash<QString, int> reasonId;
};

// This operator and PrintTo stand in the namespace of CrosstabRow because the test library and
// QList find them through the argument's type. Without PrintTo a failed comparison would not show
// readable days and counts.
bool operator==(const CrosstabRow& a, const CrosstabRow& b)
{
    return a.day == b.day && a.counts == b.counts;
}

void PrintTo(const CrosstabRow& row, std::ostream* out)
{
    *out << row.day.toString(Qt::ISODate).toStdString() << ':';
    for (int count : row.counts)
        *out << ' ' << count;
}

} // namespace

TEST_F(LateShipmentsCrosstab, CountsEachDayByLateReasonWithTheReasonlessUnderTheEmptyHeading)
{
    const QDate first = today.addDays(-10);
    const QDate second = today.addDays(-9);
    addShipment(first, false);
    addShipment(first, true, "Material shortage");
    addShipment(first, true, "Machine breakdown");
    addShipment(first, true, "Material shortage");
    addShipment(first, false, {}, true);                     // canceled: not counted
    addShipment(second, true);
    addShipment(second, false, "Quality hold");              // a reason, but not late
    addShipment(today.addDays(-30), true, "Quality hold");   // outside the range

    const auto rows = run(first, today);
    EXPECT_EQ(fieldNames(*rows), expectedFields);
    EXPECT_EQ(rows->Fields(0).Type(), dbDate);   // the workbook formats it as a date
    // The first day has 4 shipments left after the canceled one; 3 are late, 1 by machine
    // breakdown and 2 by material shortage. The second day has 2, of which 1 is late without a
    // reason and so counts under "<>". The other has a reason but is not late, so its Quality hold
    // cell stays 0. The shipment of 30 days ago gives no row.
    const QList<CrosstabRow> expected = {{first, {4, 3, 0, 1, 2, 0}}, {second, {2, 1, 1, 0, 0, 0}}};
    EXPECT_EQ(rowsOf(*rows), expected);
}

TEST_F(LateShipmentsCrosstab, KeepsTheEmptyHeadingFourthWhenEveryLateShipmentHasAReason)
{
    const QDate first = today.addDays(-3);
    addShipment(first, true, "Quality hold");
    addShipment(first, true, "Quality hold");

    const auto rows = run(first, first);
    EXPECT_EQ(fieldNames(*rows), expectedFields);
    const QList<CrosstabRow> expected = {{first, {2, 2, 0, 0, 0, 2}}};
    EXPECT_EQ(rowsOf(*rows), expected);
}

// Every count is a number, whichever rows the record set reads first, and Null where a day
// has no shipment of a reason: a reason missing from the first day once made its column text.
TEST_F(LateShipmentsCrosstab, EveryCellIsANumberOrNullWhateverTheFirstDayHolds)
{
    const QDate first = today.addDays(-10);
    addShipment(first, false);                                   // no reason at all on the first day
    addShipment(first.addDays(1), true, "Quality hold");
    addShipment(first.addDays(1), true);
    addShipment(first.addDays(2), true, "Machine breakdown");
    addShipment(first.addDays(2), true, "Machine breakdown");
    // A 0 means the day has shipments under that heading but none is late; Null means it has none
    // at all. The first day's only shipment is on time and has no reason, so "<>" is 0; on the
    // third day both shipments have a reason, so it is Null.
    const QList<QList<QVariant>> expected = {
        {1, 0, 0, {}, {}, {}},
        {2, 2, 1, {}, {}, 1},
        {2, 2, {}, 2, {}, {}},
    };
    for (const RecordsetType type : {dbOpenForwardOnly, dbOpenSnapshot}) {
        const auto query = db.database().QueryDefs(schema::LateShipmentsCrosstabQuery);
        query->Parameters("LoDate").setValue(first);
        query->Parameters("HiDate").setValue(today);
        const auto rows = query->OpenRecordset(type);
        ASSERT_EQ(fieldNames(*rows), expectedFields);
        // The types are checked before any row is stepped over, on a first day that has no reason,
        // so a type taken from that row's Null cells would show here.
        for (int i = 1; i < rows->FieldCount(); ++i)
            EXPECT_EQ(rows->Fields(i).Type(), dbLong) << rows->Fields(i).Name().toStdString();
        int day = 0;
        for (; !rows->IsEOF(); rows->MoveNext(), ++day) {
            // Stops before reading past the expected days if the query returns too many; the check
            // after the loop catches too few.
            ASSERT_LT(day, expected.size());
            for (int i = 1; i < rows->FieldCount(); ++i) {
                const QVariant cell = rows->Fields(i).Value();
                // The expected lists leave out the day, so field 1 is compared with entry 0.
                const QVariant& wanted = expected[day][i - 1];
                const std::string where = QStringLiteral("type %1, day %2, %3").arg(type).arg(day).arg(rows->Fields(i).Name()).toStdString();
                if (!wanted.isValid()) {
                    EXPECT_TRUE(cell.isNull()) << where;
                } else {
                    // The type is checked as well as the value, because a text "2" would also
                    // convert to 2.
                    EXPECT_EQ(cell.typeId(), QMetaType::Int) << where;
                    EXPECT_EQ(cell.toInt(), wanted.toInt()) << where;
                }
            }
        }
        EXPECT_EQ(day, expected.size());
    }
}
