/*
 * Compares a newly made shipments database with lists written out here: the fields of each table,
 * and the parameters and columns of each saved query. Both are compared by position, so a field
 * added, renamed or moved in the schema must be changed here as well. Query names are checked in
 * both directions, but tables only from the list to the database, so a new table is not noticed
 * here until it is listed. Two smaller tests cover automatic numbering and adding a row through a
 * query.
 */
#include "ShipmentsDatabase.h"

#include "data/Schema.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/TableDef.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace engine;

namespace {

struct ExpectedField {
    const char* name;
    DataType type;
};

struct ExpectedTable {
    const char* name;
    std::vector<ExpectedField> fields;
};

// Names must be spelled exactly and stand in the order of creation. Text sizes are not listed,
// since every text field is expected to hold 255 characters.
const std::vector<ExpectedTable> ExpectedTables = {
    {"Shipments",
     {{"ShipmentID", dbLong}, {"WorkOrder", dbText}, {"Customer", dbText}, {"CustomerPO", dbText},
      {"JobNum", dbText}, {"Quantity", dbLong}, {"Carrier", dbText}, {"InvoiceNum", dbText},
      {"ReqShipDate", dbDate}, {"ActShipDate", dbDate}, {"Late", dbBoolean}, {"LateReasonID", dbLong},
      {"Canceled", dbBoolean}, {"OKToShip", dbBoolean}, {"Comments", dbMemo}}},
    {"Job Lookup Table",
     {{"Job Number", dbText}, {"Job Description", dbText}, {"Department", dbText}, {"Active", dbBoolean},
      {"Secondary", dbBoolean}, {"Customer Part Num", dbText}, {"Customer Part Desc", dbText},
      {"Parts Per Box", dbLong}, {"Box Type", dbLong}, {"Box Weight", dbDouble},
      {"OnDemand Labels", dbBoolean}, {"Setup Notes", dbMemo}, {"Change Date", dbDate},
      {"Mold Number", dbLong}, {"BoxesPerTransfer", dbLong}, {"LabelFilename", dbText},
      {"CustomerID", dbLong}, {"PalletLabelFilename", dbText}, {"CustomersCustomerPartNo", dbText},
      {"BarcodedBoxLabel", dbLong}, {"BarcodedPalletLabel", dbLong}, {"BoxLabelQuery", dbText},
      {"PalletLabelQuery", dbText}, {"ShipLabelFilename", dbText}, {"BarcodedShipLabel", dbLong},
      {"ShipLabelQuery", dbText}}},
    {"Packaging Table", {{"PackageID", dbLong}, {"L", dbDouble}, {"W", dbDouble}, {"H", dbDouble}}},
    {"TruckLines", {{"TruckLineAbbr", dbText}, {"TruckLineName", dbText}}},
    {"LateReasons", {{"LateReasonID", dbLong}, {"LateReasonDescription", dbText}}},
    {"POTable", {{"PONumber", dbText}, {"PODate", dbDate}}},
    {"CompanyInfo", {{"CompanyName", dbText}}},
};

// An empty column list also decides what the test does: such a query has its parameters checked
// but is never opened or executed.
struct ExpectedQuery {
    QString name;
    QStringList parameters;
    QStringList columns;   // of a query that returns rows, in an empty database; none for actions
};

// The first fifteen are the fields of Shipments in table order and the next five come from the job
// table. The last is in none of the tables listed above, so the query has to supply that name
// itself.
const QStringList ShipmentViewColumns = {
    "ShipmentID", "WorkOrder", "Customer", "CustomerPO", "JobNum", "Quantity", "Carrier",
    "InvoiceNum", "ReqShipDate", "ActShipDate", "Late", "LateReasonID", "Canceled", "OKToShip",
    "Comments", "Job Description", "Box Type", "Parts Per Box", "BoxesPerTransfer", "Box Weight",
    "PCF Code"};

// The order of the entries is free, as the names are sorted before they are compared, but
// parameters and columns keep their order. The crosstab shows just its four fixed columns here:
// its other headings come from the late reasons, and a new database has none.
const std::vector<ExpectedQuery> ExpectedQueries = {
    {schema::SelectCurrentShipmentsQuery, {"ThatDate"}, ShipmentViewColumns},
    {schema::UpdateLateShipmentsQuery, {}, {}},
    {schema::GetTruckLinesQuery, {}, {"TruckLineAbbr", "TruckLineName"}},
    {schema::GetLateReasonsQuery, {}, {"LateReasonID", "LateReasonDescription"}},
    {schema::LateShipmentsCrosstabQuery, {"LoDate", "HiDate"}, {"ShipDay", "Scheduled", "LateShipments", "<>"}},
    {schema::CustomersWithLabelsTodayQuery, {"ShipDate"}, {"Customer", "CustomerID"}},
    {schema::ProductionScheduleQuery, {"LowDate", "HighDate"}, {}},
    {schema::BoxLabelQuery,
     {"JOB NUMBER TO PRINT", "LOT NUMBER"},
     {"Job Number", "Job Description", "Customer Part Num", "Customer Part Desc", "CustomersCustomerPartNo",
      "Parts Per Box", "Lot Number"}},
    {schema::PalletLabelQuery,
     {"JOB NUMBER TO PRINT", "SHIPID"},
     {"ShipmentID", "Customer", "CustomerPO", "WorkOrder", "Job Number", "Customer Part Num",
      "Customer Part Desc", "Boxes Per Pallet", "Parts Per Pallet"}},
    {schema::ShipmentLabelQuery,
     {"JOB NUMBER TO PRINT", "SHIPID"},
     {"ShipmentID", "Customer", "CustomerPO", "WorkOrder", "JobNum", "Job Description", "Customer Part Num",
      "Quantity", "Carrier", "TruckLineName", "ActShipDate", "InvoiceNum"}},
};

// A value of the parameter's declared type.
QVariant sampleValue(const Parameter& parameter)
{
    // The type name is compared in lower case and by its beginning, so longer spellings of a type
    // match too. Anything that is neither a date nor a long gets a text, so a parameter of a
    // further type needs its own branch.
    const QString type = parameter.TypeName().toLower();
    if (type.startsWith(QLatin1String("date")))
        return QDate(2024, 3, 14);
    if (type.startsWith(QLatin1String("long")))
        return 1;
    return QStringLiteral("21000");
}

QStringList fieldNames(const std::vector<Field>& fields)
{
    QStringList names;
    for (const Field& field : fields)
        names << field.Name();
    return names;
}

} // namespace

TEST(Schema, CreatesEveryTableWithItsFieldsAndTypes)
{
    ShipmentsDatabase shipments;
    for (const ExpectedTable& expected : ExpectedTables) {
        SCOPED_TRACE(expected.name);
        const TableDef table = shipments.database().TableDefs(QString::fromUtf8(expected.name));
        // Must stop the test on a mismatch, because the loop below uses one index for both lists.
        // The message names the fields that were found, which shows the one that is extra or
        // absent.
        ASSERT_EQ(table.FieldCount(), int(expected.fields.size())) << fieldNames(table.FieldList()).join(", ").toStdString();
        for (int i = 0; i < table.FieldCount(); ++i) {
            EXPECT_EQ(table.Fields(i).Name(), QString::fromUtf8(expected.fields[i].name));
            EXPECT_EQ(table.Fields(i).Type(), expected.fields[i].type) << expected.fields[i].name;
            if (expected.fields[i].type == dbText) {
                EXPECT_EQ(table.Fields(i).Size(), 255) << expected.fields[i].name;
            }
        }
    }
}

TEST(Schema, NumbersShipmentsAndLateReasonsByItself)
{
    ShipmentsDatabase shipments;
    for (const auto& [table, key] : {std::pair{"Shipments", "ShipmentID"}, std::pair{"LateReasons", "LateReasonID"}}) {
        const Field& field = shipments.database().TableDefs(QString::fromUtf8(table)).Fields(QString::fromUtf8(key));
        // The attributes are a set of bits, so just this one is tested and others may be set
        // beside it.
        EXPECT_TRUE(field.Attributes() & dbAutoIncrField) << table;
    }
}

TEST(Schema, EverySavedQueryOpensWithItsParametersAndColumns)
{
    ShipmentsDatabase shipments;
    QStringList expectedNames;
    for (const ExpectedQuery& expected : ExpectedQueries) {
        SCOPED_TRACE(expected.name.toStdString());
        expectedNames << expected.name;
        const auto query = shipments.database().QueryDefs(expected.name);
        QStringList parameters;
        // Every parameter gets a value here because the query is opened further down. The names
        // are gathered in the same pass, in the order the query reports them.
        for (int i = 0; i < query->ParameterCount(); ++i) {
            parameters << query->Parameters(i).Name();
            query->Parameters(i).setValue(sampleValue(query->Parameters(i)));
        }
        EXPECT_EQ(parameters, expected.parameters);
        // Action queries are left alone: opening them would give no rows to compare.
        if (!expected.columns.isEmpty()) {
            EXPECT_EQ(fieldNames(query->OpenRecordset(dbOpenSnapshot)->FieldList()), expected.columns);
        }
    }
    // Both lists are sorted by the same rule, so equality means that no query is missing and none
    // is saved that the list does not know.
    QStringList saved = shipments.database().QueryDefNames();
    saved.sort(Qt::CaseInsensitive);
    expectedNames.sort(Qt::CaseInsensitive);
    EXPECT_EQ(saved, expectedNames);
}

TEST(Schema, TruckLinesAreKeptThroughTheirQuery)
{
    ShipmentsDatabase shipments;
    // The query is opened as a dynaset because rows are to be added through it; the assertion
    // stops the test at once if the result is read-only.
    const auto lines = shipments.database().QueryDefs(schema::GetTruckLinesQuery)->OpenRecordset(dbOpenDynaset);
    ASSERT_TRUE(lines->Updatable());
    // The order counts: AddNew starts the row, the fields are filled, and Update stores it.
    // Without Update nothing would reach the table.
    lines->AddNew();
    lines->Fields("TruckLineAbbr").setValue("ABF");
    lines->Fields("TruckLineName").setValue("ABF Freight/Collect");
    lines->Update();

    // Reads the table itself through a record set of its own, so the check does not depend on what
    // the first one still holds in memory.
    const auto stored = shipments.database().OpenRecordset("TruckLines", dbOpenDynaset);
    ASSERT_FALSE(stored->IsEOF());
    EXPECT_EQ(stored->Fields("TruckLineName").Value(), QVariant("ABF Freight/Collect"));
}
