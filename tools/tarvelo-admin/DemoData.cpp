/*
 * Fills a shipments database with invented data taken from fixed lists and one seeded random
 * generator. fill writes the small tables first, then the jobs, then shipments of those jobs, then
 * the purchase orders those shipments used, each step handing its result to the next. Every random
 * draw goes through one Dice object, so adding, removing or moving a single draw changes the data
 * drawn after it. Dates are counted from today, and inserted values must stand in the same order
 * as the columns named for their table.
 */
#include "DemoData.h"

#include "RowInserter.h"

#include "data/Schema.h"
#include "platform/engine/Database.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/WorkspaceTransaction.h"
#include "platform/runtime/Clock.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace admin::demo {

namespace {

// The standard fixes the engine's sequence, so one seed gives one book everywhere.
class Dice {
public:
    // Takes the remainder of the engine's next number, which gives 0 to n - 1. n must be above 0,
    // since a remainder by zero is undefined. The standard leaves the algorithm of
    // std::uniform_int_distribution to each library, so using that here could make the data differ
    // between platforms.
    int below(int n) { return int(engine_() % quint32(n)); }
    // One draw of 0 to 99: chance(92) is true for 0 to 91, chance(0) is never true and chance(100)
    // always is.
    bool chance(int percent) { return below(100) < percent; }
    // Both ends can come up: between(6, 20) is 6 + below(15), so 6 to 20. high must not be less
    // than low.
    int between(int low, int high) { return low + below(high - low + 1); }
    // The result is a reference into the list, so the list must outlive its use. An empty list
    // would end in below(0), so it must hold at least one item.
    template <typename List>
    const auto& pick(const List& items) { return items.at(below(int(items.size()))); }

private:
    // Each new Dice starts this sequence from its beginning, so a second one in the same run would
    // repeat the draws of the first.
    std::mt19937 engine_{19870412u};
};

const QString DemoCompanyName = QStringLiteral("Orvanta Manufacturing, Inc.");

// The first one is the customer with a production schedule of its own.
const QStringList Customers = {
    schema::ScheduleCustomer, QStringLiteral("Halvorsen Tool & Die"),
    QStringLiteral("Brightwater Appliance"), QStringLiteral("Kessler Automotive"),
    QStringLiteral("Northfield Medical"), QStringLiteral("Delacroix Furniture"),
    QStringLiteral("Pinecrest Lighting"), QStringLiteral("Marlow Electric"),
    QStringLiteral("Quarry Ridge Outdoor"), QStringLiteral("Tannenbaum Housewares"),
    QStringLiteral("Sable Creek Marine"), QStringLiteral("Oakhurst Toys"),
    QStringLiteral("Vantage Office Products"), QStringLiteral("Redlands Irrigation"),
    QStringLiteral("Corbin, Hale & Co."), QStringLiteral("Lumen Optics"),
    QStringLiteral("Stellar Sporting Goods"), QStringLiteral("Ironwood Hardware"),
    QStringLiteral("Bluestem Agricultural"), QStringLiteral("Caldera Cookware"),
    QStringLiteral("Westmark Packaging"), QStringLiteral("Fenwick Audio"),
    QStringLiteral("Granite State Plumbing"), QStringLiteral("Harbor Point Boats"),
    QStringLiteral("Juniper Cosmetics"), QStringLiteral("Kingsley Fitness"),
    QStringLiteral("Larkspur Garden Supply"), QStringLiteral("Meridian HVAC"),
    QStringLiteral("Nordic Ski Works"), QStringLiteral("O'Malley's Pet Supply"),
};

struct Box {
    // Stored as PackageID in the packaging table and as Box Type in the jobs, which ties a job to
    // its box, so no two boxes may share an id.
    int id;
    double length, width, height;   // inches
};

// Box 101 (12 x 12 x 10) holds 12.5 lb of parts at 15 lb per cubic foot.
const QList<Box> Boxes = {
    {101, 12, 12, 10}, {102, 10, 8, 6},   {103, 16, 12, 12}, {104, 18, 18, 12},
    {105, 24, 16, 12}, {106, 20, 20, 20}, {107, 14, 10, 8},  {108, 12, 9, 6},
    {109, 24, 24, 18}, {110, 30, 20, 16}, {111, 8, 8, 8},    {112, 22, 14, 10},
    {113, 36, 24, 24}, {114, 15, 15, 15}, {115, 18, 12, 9},
};

// A shipment's Carrier column gets just the abbreviation; the full name is stored in the truck
// lines table alone.
struct TruckLine {
    QString abbreviation;
    QString name;
};

const QList<TruckLine> TruckLines = {
    {QStringLiteral("ABF"), QStringLiteral("ABF Freight/Collect")},
    {QStringLiteral("ABFP"), QStringLiteral("ABF Freight/Prepaid")},
    {QStringLiteral("AAA"), QStringLiteral("AAA Cooper Transportation/Collect")},
    {QStringLiteral("CNWY"), QStringLiteral("Con-way Freight/Prepaid")},
    {QStringLiteral("EST"), QStringLiteral("Estes Express Lines/Collect")},
    {QStringLiteral("ODFL"), QStringLiteral("Old Dominion Freight Line/Prepaid")},
    {QStringLiteral("RDWY"), QStringLiteral("Roadway Express/Collect")},
    {QStringLiteral("SAIA"), QStringLiteral("Saia LTL Freight/Prepaid")},
    {QStringLiteral("YRC"), QStringLiteral("YRC Freight/Collect")},
    {QStringLiteral("FDXF"), QStringLiteral("FedEx Freight/Prepaid & Add")},
    {QStringLiteral("UPS"), QStringLiteral("UPS Ground/Prepaid")},
    {QStringLiteral("CPU"), QStringLiteral("Customer Pick-Up")},
};

// The id of a reason is its position plus one, so moving an entry changes the reason that a given
// id in the shipments stands for.
const QStringList LateReasons = {
    QStringLiteral("Material shortage"),    QStringLiteral("Machine breakdown"),
    QStringLiteral("Quality hold"),         QStringLiteral("Late customer release"),
    QStringLiteral("Truck missed pickup"),  QStringLiteral("Tooling repair"),
};

const QStringList PartNames = {
    QStringLiteral("Front Bezel"),     QStringLiteral("Lower Housing"),
    QStringLiteral("Battery Door"),    QStringLiteral("Control Knob"),
    QStringLiteral("Mounting Bracket"), QStringLiteral("Drain Cap"),
    QStringLiteral("Retaining Clip"),  QStringLiteral("Seed Tray"),
    QStringLiteral("Handle Grip"),     QStringLiteral("Cover Plate"),
    QStringLiteral("Spacer Ring"),     QStringLiteral("Lens Retainer"),
    QStringLiteral("Pump Impeller"),   QStringLiteral("Hinge Pin"),
    QStringLiteral("Flange Bushing"),  QStringLiteral("Cable Grommet"),
    QStringLiteral("Filter Cap"),      QStringLiteral("Vent Louver"),
    QStringLiteral("End Cap"),         QStringLiteral("Wheel Hub"),
};

const QStringList Colours = {
    QStringLiteral("Black"), QStringLiteral("White"), QStringLiteral("Gray"),
    QStringLiteral("Clear"), QStringLiteral("Natural"), QStringLiteral("Red"),
};

const QStringList Departments = {
    QStringLiteral("Molding"), QStringLiteral("Assembly"),
    QStringLiteral("Extrusion"), QStringLiteral("Finishing"),
};

const QStringList SetupNotes = {
    QStringLiteral("Dry resin 4 hours at 180 F before running."),
    QStringLiteral("Use end-of-arm tool #3; check gate vestige every 200 shots."),
    QStringLiteral("Insert brass nut before clamp closes."),
    QStringLiteral("Color concentrate 3% (let-down 33:1)."),
};

const QStringList DemoComments = {
    QStringLiteral("Customer called - hold until further notice."),
    QStringLiteral("Ship complete only, no partials."),
    QStringLiteral("Certs must ship with parts."),
    QStringLiteral("Max 2 layers per skid."),
    QStringLiteral("Rush order, \"hot\" per sales."),
    QStringLiteral("Deliver to dock 4; call ahead."),
};

const QList<int> PartsPerBoxChoices = {25, 50, 100, 144, 200, 250, 500, 1000};
const QList<int> BoxesPerSkidChoices = {16, 20, 24, 30, 36, 40, 48};

// Needs to be at least 41 for each customer to get a job: 12 for the schedule customer and one for
// each of the 29 others.
constexpr int JobCount = 200;
constexpr int ScheduleCustomerJobs = 12;
constexpr int FirstDay = -60;   // days around today over which shipments are scheduled
constexpr int LastDay = 45;

// What addShipments needs to know of a job already inserted. customer is an index into Customers,
// counted from 0, while the CustomerID column holds that index plus one.
struct Job {
    QString number;
    int customer;
    int partsPerBox;
};

// The initials of the first two words, or the first two letters of a name of one word: "Halvorsen
// Tool & Die" gives HT and "Corbin, Hale & Co." gives CH. Codes are not unique: Brightwater
// Appliance and Bluestem Agricultural both give BA.
QString customerCode(int customer)
{
    const QStringList words = Customers.at(customer).split(QLatin1Char(' '));
    QString code = words.at(0).left(1) + (words.size() > 1 ? words.at(1).left(1) : words.at(0).mid(1, 1));
    return code.toUpper();
}

// Each customer's open purchase orders, by customer; the schedule customer orders most.
QList<QStringList> purchaseOrdersByCustomer()
{
    QList<QStringList> orders;
    for (int customer = 0; customer < Customers.size(); ++customer) {
        QStringList numbers;
        // The schedule customer's numbers run from 4500612000 in steps of 37 to 4500612851. Each
        // other customer has a block of 20 numbers and uses 8 of them, so customers with the same
        // code still get different orders: customer 2 has BA-3140 to BA-3147 and customer 18 has
        // BA-3460 to BA-3467. More than 20 orders each would make the blocks overlap.
        for (int i = 0; i < (customer == 0 ? 24 : 8); ++i) {
            numbers << (customer == 0 ? QStringLiteral("4500%1").arg(612000 + i * 37)
                                      : QStringLiteral("%1-%2").arg(customerCode(customer)).arg(3100 + customer * 20 + i));
        }
        orders << numbers;
    }
    return orders;
}

// Weight of a box of parts: its volume at a plausible density, to the half pound.
double boxWeight(const Box& box, Dice& dice)
{
    // 1728 cubic inches make a cubic foot. The sides are doubles, so the division keeps its
    // fraction: box 101 is 1440 / 1728, about 0.83.
    const double cubicFeet = box.length * box.width * box.height / 1728;
    // Doubling before rounding and halving after gives steps of 0.5. At density 15 box 101 comes
    // to 12.5; the smallest box, 102, comes to 1.5 at density 6, so the floor of one pound takes
    // effect only if a smaller box is added.
    return std::max(1.0, std::round(cubicFeet * dice.between(6, 20) * 2) / 2);
}

void addCompany(engine::Database& database)
{
    // The inserter is given the table and its columns once; each insert then supplies one row of
    // values in that same column order.
    RowInserter company(database, schema::CompanyInfoTable,
                        {{QStringLiteral("CompanyName"), engine::dbText}});
    company.insert({DemoCompanyName});
}

void addPackaging(engine::Database& database)
{
    RowInserter packaging(database, schema::PackagingTable,
                          {{QStringLiteral("PackageID"), engine::dbLong},
                           {QStringLiteral("L"), engine::dbDouble},
                           {QStringLiteral("W"), engine::dbDouble},
                           {QStringLiteral("H"), engine::dbDouble}});
    for (const Box& box : Boxes)
        packaging.insert({box.id, box.length, box.width, box.height});
}

void addTruckLines(engine::Database& database)
{
    RowInserter lines(database, schema::TruckLinesTable,
                      {{QStringLiteral("TruckLineAbbr"), engine::dbText},
                       {QStringLiteral("TruckLineName"), engine::dbText}});
    for (const TruckLine& line : TruckLines)
        lines.insert({line.abbreviation, line.name});
}

void addLateReasons(engine::Database& database)
{
    RowInserter reasons(database, schema::LateReasonsTable,
                        {{QStringLiteral("LateReasonID"), engine::dbLong},
                         {QStringLiteral("LateReasonDescription"), engine::dbText}});
    // Ids run from 1 to the size of the list, the same range from which shipmentStatus draws a
    // reason.
    for (int i = 0; i < LateReasons.size(); ++i)
        reasons.insert({i + 1, LateReasons.at(i)});
}

// Which printer a label goes to: mostly the usual one of its kind (1 the barcode printer,
// 2 the normal printer), sometimes the other, now and then neither (0, the current printer).
int labelPrinter(Dice& dice, int usual)
{
    // Rolls 0 to 84 give the usual printer, 85 to 94 the other and 95 to 99 neither. 3 - usual
    // turns 1 into 2 and 2 into 1, so usual must be one of those two.
    const int roll = dice.below(100);
    return roll < 85 ? usual : roll < 95 ? 3 - usual : 0;
}

// The schedule customer's jobs come first, then one job for every other customer, then the
// rest spread at random.
int jobCustomer(int job, Dice& dice)
{
    // Index 0 is the schedule customer, which leaves 29 others with indexes 1 to 29.
    const int others = int(Customers.size()) - 1;
    if (job < ScheduleCustomerJobs)
        return 0;
    // Jobs 12 to 40 go to customers 1 to 29 in turn, so that each has at least one job to ship.
    if (job < ScheduleCustomerJobs + others)
        return job - ScheduleCustomerJobs + 1;
    // Only jobs from 41 on draw here. The schedule customer is left out of the range, so it keeps
    // exactly its first 12 jobs.
    return dice.between(1, others);
}

// Returns the jobs in the order of insertion; addShipments builds work order numbers from their
// positions in this list.
QList<Job> addJobs(engine::Database& database, Dice& dice, const QDate& today)
{
    RowInserter jobs(database, schema::JobLookupTable,
                     {{QStringLiteral("Job Number"), engine::dbText},
                      {QStringLiteral("Job Description"), engine::dbText},
                      {QStringLiteral("Department"), engine::dbText},
                      {QStringLiteral("Active"), engine::dbBoolean},
                      {QStringLiteral("Secondary"), engine::dbBoolean},
                      {QStringLiteral("Customer Part Num"), engine::dbText},
                      {QStringLiteral("Customer Part Desc"), engine::dbText},
                      {QStringLiteral("Parts Per Box"), engine::dbLong},
                      {QStringLiteral("Box Type"), engine::dbLong},
                      {QStringLiteral("Box Weight"), engine::dbDouble},
                      {QStringLiteral("OnDemand Labels"), engine::dbBoolean},
                      {QStringLiteral("Setup Notes"), engine::dbMemo},
                      {QStringLiteral("Change Date"), engine::dbDate},
                      {QStringLiteral("Mold Number"), engine::dbLong},
                      {QStringLiteral("BoxesPerTransfer"), engine::dbLong},
                      {QStringLiteral("LabelFilename"), engine::dbText},
                      {QStringLiteral("CustomerID"), engine::dbLong},
                      {QStringLiteral("PalletLabelFilename"), engine::dbText},
                      {QStringLiteral("CustomersCustomerPartNo"), engine::dbText},
                      {QStringLiteral("BarcodedBoxLabel"), engine::dbLong},
                      {QStringLiteral("BarcodedPalletLabel"), engine::dbLong},
                      {QStringLiteral("BoxLabelQuery"), engine::dbText},
                      {QStringLiteral("PalletLabelQuery"), engine::dbText},
                      {QStringLiteral("ShipLabelFilename"), engine::dbText},
                      {QStringLiteral("BarcodedShipLabel"), engine::dbLong},
                      {QStringLiteral("ShipLabelQuery"), engine::dbText}});
    QList<Job> added;
    for (int i = 0; i < JobCount; ++i) {
        const int customer = jobCustomer(i, dice);
        // The first job packs 100 parts, 12.5 lb, in box 101: a PCF code of 15.
        const bool first = i == 0;
        // Numbers run from 21000 in steps of 13 to 23587, so none repeats and none falls in the
        // 19000 to 19899 that addShipments uses for removed jobs.
        const Job job{QString::number(21000 + i * 13), customer, first ? 100 : dice.pick(PartsPerBoxChoices)};
        // Relies on box 101 being the first entry of Boxes, since the fixed count and weight of
        // the first job belong to that box.
        const Box& box = first ? Boxes.first() : dice.pick(Boxes);
        const double weight = first ? 12.5 : boxWeight(box, dice);
        const QString part = dice.pick(PartNames);
        const QString colour = dice.pick(Colours);
        // Drawn once and kept, because it appears in both the Customer Part Num and the
        // CustomersCustomerPartNo of the row.
        const int partNumber = dice.between(10000, 99999);
        // The values in a braced list are evaluated from left to right, so the draws among them
        // have a fixed order. Moving a column along with its value therefore changes the data
        // drawn afterwards as well.
        jobs.insert({job.number,
                     QStringLiteral("%1, %2").arg(part, colour),
                     dice.pick(Departments),
                     dice.chance(92),
                     dice.chance(15),
                     QStringLiteral("%1-%2").arg(customerCode(customer)).arg(partNumber),
                     QStringLiteral("%1 %2").arg(colour, part).toUpper(),
                     job.partsPerBox,
                     box.id,
                     weight,
                     dice.chance(20),
                     dice.chance(30) ? QVariant(dice.pick(SetupNotes)) : QVariant(),
                     today.addDays(-dice.between(10, 700)),
                     1000 + i,
                     dice.pick(BoxesPerSkidChoices),
                     QStringLiteral("box label.rpt"),
                     customer + 1,
                     QStringLiteral("pallet label.rpt"),
                     QStringLiteral("%1 Rev %2").arg(partNumber).arg(QChar(u'A' + dice.below(5))),
                     labelPrinter(dice, 1),
                     labelPrinter(dice, 1),
                     schema::BoxLabelQuery,
                     schema::PalletLabelQuery,
                     QStringLiteral("shipment label.rpt"),
                     labelPrinter(dice, 2),
                     schema::ShipmentLabelQuery});
        added << job;
    }
    return added;
}

// The dates and status of one shipment scheduled `day` days from today (none: as soon as
// possible). Open shipments of yesterday are not flagged late yet: the program's start does.
struct Status {
    QVariant scheduled;   // a QDate, or nothing
    // Empty while a shipment is open and when it is canceled. addShipments takes a value here to
    // mean shipped, and gives an invoice number on the strength of it.
    QVariant actual;
    // Set when a shipment left after its scheduled day, or is still open two or more days past it.
    // One without a scheduled day is never late, and a reason is given only with this flag.
    bool late = false;
    QVariant reason;
    bool canceled = false;
};

Status shipmentStatus(Dice& dice, const QDate& today, std::optional<int> day)
{
    Status status;
    // Drawn before the cases part, so each case shares out the same 0 to 99 among shipped,
    // canceled and open.
    const int roll = dice.below(100);
    // Gives a reason id in the stated percentage of calls and otherwise an empty value, so some
    // late shipments have no reason recorded.
    const auto reason = [&dice](int percent) {
        return dice.chance(percent) ? QVariant(dice.between(1, int(LateReasons.size()))) : QVariant();
    };
    // Canceled as the program cancels: never shipped, and no longer to be shipped.
    const auto cancel = [&status] { status.canceled = true; };
    if (!day) {
        // Without a scheduled day, 30 in 100 shipped within the last 30 days, today included, 10
        // are canceled and 60 are still open.
        if (roll < 30)
            status.actual = today.addDays(-dice.below(30));
        else if (roll < 40)
            cancel();
        return status;
    }
    const QDate scheduled = today.addDays(*day);
    status.scheduled = scheduled;
    if (*day < 0) {
        // Of the past days' shipments 78 in 100 have shipped, 6 are canceled and 16 are still
        // open.
        if (roll < 78) {
            const int delay = dice.chance(70) ? 0 : dice.between(1, 3);
            // The cap keeps a delayed shipment from leaving in the future: scheduled yesterday
            // with a delay of 3, it ships today. That is still after its scheduled day, so the
            // late flag below holds.
            status.actual = std::min(scheduled.addDays(delay), today);
            status.late = delay > 0;
            status.reason = status.late ? reason(80) : QVariant();
        } else if (roll < 84) {
            cancel();
        } else {
            status.late = *day < -1;
            status.reason = status.late ? reason(50) : QVariant();
        }
    } else if (*day == 0) {
        if (roll < 30)
            status.actual = today;
        else if (roll < 33)
            cancel();
    } else if (roll < 5) {
        // Of the shipments still to come 5 in 100 are canceled, 3 have left early, today or up to
        // two days ago, and the rest are open.
        cancel();
    } else if (roll < 8) {
        status.actual = today.addDays(-dice.below(3));
    }
    return status;
}

// Returns the purchase order numbers of the schedule customer's shipments.
QStringList addShipments(engine::Database& database, Dice& dice, const QList<Job>& jobs,
                         const QDate& today, int count)
{
    RowInserter shipments(database, schema::ShipmentsTable,
                          {{QStringLiteral("WorkOrder"), engine::dbText},
                           {QStringLiteral("Customer"), engine::dbText},
                           {QStringLiteral("CustomerPO"), engine::dbText},
                           {QStringLiteral("JobNum"), engine::dbText},
                           {QStringLiteral("Quantity"), engine::dbLong},
                           {QStringLiteral("Carrier"), engine::dbText},
                           {QStringLiteral("InvoiceNum"), engine::dbText},
                           {QStringLiteral("ReqShipDate"), engine::dbDate},
                           {QStringLiteral("ActShipDate"), engine::dbDate},
                           {QStringLiteral("Late"), engine::dbBoolean},
                           {QStringLiteral("LateReasonID"), engine::dbLong},
                           {QStringLiteral("Canceled"), engine::dbBoolean},
                           {QStringLiteral("OKToShip"), engine::dbBoolean},
                           {QStringLiteral("Comments"), engine::dbMemo}});
    const QList<QStringList> orders = purchaseOrdersByCustomer();
    // A set, because many shipments draw the same order and each number may go to
    // addPurchaseOrders only once.
    QSet<QString> scheduleOrders;
    for (int i = 0; i < count; ++i) {
        const int jobIndex = dice.below(int(jobs.size()));
        const Job& job = jobs.at(jobIndex);
        // Now and then a job the production system has since removed.
        const QString jobNumber = dice.chance(1) ? QString::number(19000 + dice.below(900)) : job.number;
        // Taken from the orders of the job's own customer, so the customer, job and purchase order
        // of a row belong together, even where the job number is replaced by a removed one.
        const QString& order = dice.pick(orders.at(job.customer));
        if (job.customer == 0)
            scheduleOrders.insert(order);
        // About 4 in 100 have no scheduled day; the others fall from 60 days back to 45 days
        // ahead, both ends included.
        const std::optional<int> day =
            dice.chance(4) ? std::nullopt : std::optional<int>(dice.between(FirstDay, LastDay));
        const Status status = shipmentStatus(dice, today, day);
        const bool shipped = status.actual.isValid();
        // A job has four possible work orders: the one at index 3 has 70030 to 70033, so several
        // shipments can share one. Invoice numbers follow i and do not repeat, with gaps where a
        // shipment has not left. The OK to ship is settled without a draw for canceled shipments
        // (no) and shipped ones (yes); 93 in 100 of the others have it.
        shipments.insert({QString::number(70000 + jobIndex * 10 + dice.below(4)),
                          Customers.at(job.customer),
                          order,
                          jobNumber,
                          job.partsPerBox * dice.between(1, 40),
                          dice.pick(TruckLines).abbreviation,
                          shipped ? QVariant(QString::number(180000 + i)) : QVariant(),
                          status.scheduled,
                          status.actual,
                          status.late,
                          status.reason,
                          status.canceled,
                          !status.canceled && (shipped || dice.chance(93)),
                          dice.chance(8) ? QVariant(dice.pick(DemoComments)) : QVariant()});
    }
    QStringList used = scheduleOrders.values();
    // The order of a QSet can change from run to run, as Qt seeds its hashes at random. Unsorted,
    // addPurchaseOrders would give its drawn dates to different orders each time and leave out a
    // different two.
    std::sort(used.begin(), used.end());
    return used;
}

// Most of the schedule customer's purchase orders are known, some still without a date; the
// last two are left for the production schedule window to add.
void addPurchaseOrders(engine::Database& database, Dice& dice, const QStringList& orders,
                       const QDate& today)
{
    RowInserter purchaseOrders(database, schema::PurchaseOrderTable,
                               {{QStringLiteral("PONumber"), engine::dbText},
                                {QStringLiteral("PODate"), engine::dbDate}});
    // The list is sorted, so the two highest numbers are left out: of 24 orders 22 are stored. The
    // floor of 0 matters for a single order, where mid would take a length of -1 to mean the whole
    // list.
    for (const QString& order : orders.mid(0, std::max(0, int(orders.size()) - 2))) {
        purchaseOrders.insert(
            {order, dice.chance(80) ? QVariant(today.addDays(-dice.between(20, 90))) : QVariant()});
    }
}

} // namespace

void fill(engine::Database& database, int shipments)
{
    // Read once and passed on, so a run that crosses midnight still counts its dates from one day.
    const QDate today = runtime::Clock::today();
    Dice dice;
    engine::WorkspaceTransaction transaction(*database.workspace());
    addCompany(database);
    addPackaging(database);
    addTruckLines(database);
    addLateReasons(database);
    // The jobs must come before the shipments, which refer to them, and the purchase orders last,
    // as they are the ones the shipments used. The three share one Dice, so changing their order
    // would change the data too.
    const QList<Job> jobs = addJobs(database, dice, today);
    const QStringList orders = addShipments(database, dice, jobs, today, shipments);
    addPurchaseOrders(database, dice, orders, today);
    transaction.commit();
}

void createBook(engine::Database& emptyDatabase, int shipments)
{
    // The tables must exist before fill can insert. This step and the indexes lie outside the
    // transaction of fill, so if fill throws, the tables stay, empty and without indexes.
    schema::createTablesAndQueries(emptyDatabase);
    fill(emptyDatabase, shipments);
    schema::createIndexes(emptyDatabase);
}

} // namespace admin::demo
