#include "data/Schema.h"

#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/TableDef.h"
#include "platform/engine/TableUpgrade.h"

#include <algorithm>

#include <QStringList>

namespace schema {

namespace {

// A new shipment is not late, not canceled and may be shipped: the grid's new row too.
constexpr bool LateByDefault = false;
constexpr bool CanceledByDefault = false;
constexpr bool OkToShipByDefault = true;

QString yesNo(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

const QStringList& tableStatements()
{
    static const QStringList statements = {
        QStringLiteral(
            "CREATE TABLE Shipments ("
            "ShipmentID COUNTER PRIMARY KEY, WorkOrder TEXT(255), Customer TEXT(255), "
            "CustomerPO TEXT(255), JobNum TEXT(255), Quantity LONG, Carrier TEXT(255), "
            "InvoiceNum TEXT(255), ReqShipDate DATETIME, ActShipDate DATETIME, "
            "Late YESNO DEFAULT %1, LateReasonID LONG, "
            "Canceled YESNO DEFAULT %2, OKToShip YESNO DEFAULT %3, "
            "Comments MEMO)").arg(yesNo(LateByDefault), yesNo(CanceledByDefault), yesNo(OkToShipByDefault)),
        // The field order is the companion system's.
        QStringLiteral(
            "CREATE TABLE [Job Lookup Table] ("
            "[Job Number] TEXT(255) PRIMARY KEY, [Job Description] TEXT(255), "
            "Department TEXT(255), Active YESNO, "
            "Secondary YESNO, [Customer Part Num] TEXT(255), "
            "[Customer Part Desc] TEXT(255), [Parts Per Box] LONG, [Box Type] LONG, "
            "[Box Weight] DOUBLE, [OnDemand Labels] YESNO, "
            "[Setup Notes] MEMO, [Change Date] DATETIME, [Mold Number] LONG, "
            "BoxesPerTransfer LONG, LabelFilename TEXT(255), CustomerID LONG, "
            "PalletLabelFilename TEXT(255), CustomersCustomerPartNo TEXT(255), "
            "BarcodedBoxLabel LONG, BarcodedPalletLabel LONG, BoxLabelQuery TEXT(255), "
            "PalletLabelQuery TEXT(255), ShipLabelFilename TEXT(255), BarcodedShipLabel LONG, "
            "ShipLabelQuery TEXT(255))"),
        QStringLiteral("CREATE TABLE [Packaging Table] ("
                       "PackageID LONG PRIMARY KEY, L DOUBLE, W DOUBLE, H DOUBLE)"),
        QStringLiteral("CREATE TABLE TruckLines ("
                       "TruckLineAbbr TEXT(255) PRIMARY KEY, TruckLineName TEXT(255))"),
        QStringLiteral("CREATE TABLE LateReasons ("
                       "LateReasonID COUNTER PRIMARY KEY, LateReasonDescription TEXT(255))"),
        QStringLiteral("CREATE TABLE POTable (PONumber TEXT(255) PRIMARY KEY, PODate DATETIME)"),
        QStringLiteral("CREATE TABLE CompanyInfo (CompanyName TEXT(255))"),
    };
    return statements;
}

// Not shipped and not canceled: an order the clerks still have to ship.
const QString OpenShipment =
    QStringLiteral("Shipments.ActShipDate IS NULL AND Shipments.Canceled = No");

// Not flagged late yet; a row whose flag was never set counts as not late.
const QString NotFlaggedLate = QStringLiteral("Nz(Shipments.Late, No) = No");

// Canceled and never shipped: shown on every day until a clerk deletes it, since the book
// keeps no date of the cancellation and an order to ship as soon as possible has no date at all.
const QString CanceledShipment =
    QStringLiteral("Shipments.Canceled = Yes AND Shipments.ActShipDate IS NULL");

struct Index {
    QString table;
    QString name;
    QString definition;   // CREATE INDEX name ON <definition>
    QStringList reads;    // the columns it names
};

// The views select by these dates; the search and the label wizard by customer. The late
// flagging at start-up reads only the open shipments not yet flagged, a small part of a
// large book: its index holds just those rows, under the same conditions the flagging
// names, so SQLite can use it. The views of the day read their rows in the order of
// ViewOrder: it leads with the scheduled date and holds every column their conditions,
// their order and the job lookup name, so SQLite walks it alone and hands the first rows at
// once, sorting only the rows of one date at a time.
const QList<Index>& indexes()
{
    static const QStringList viewOrderColumns = {
        QStringLiteral("ReqShipDate"), QStringLiteral("Customer"), QStringLiteral("ActShipDate"), QStringLiteral("Canceled"),
        QStringLiteral("OKToShip"), QStringLiteral("Late"), QStringLiteral("JobNum")};
    static const QList<Index> list = {
        {ShipmentsTable, QStringLiteral("ReqShipDate"), QStringLiteral("Shipments (ReqShipDate)"), {QStringLiteral("ReqShipDate")}},
        {ShipmentsTable, QStringLiteral("ActShipDate"), QStringLiteral("Shipments (ActShipDate)"), {QStringLiteral("ActShipDate")}},
        {ShipmentsTable, QStringLiteral("Customer"), QStringLiteral("Shipments (Customer)"), {QStringLiteral("Customer")}},
        {JobLookupTable, QStringLiteral("CustomerID"), QStringLiteral("[Job Lookup Table] (CustomerID)"), {QStringLiteral("CustomerID")}},
        {ShipmentsTable, QStringLiteral("OpenNotLate"),
         QStringLiteral("Shipments (ActShipDate, ReqShipDate) WHERE %1 AND %2").arg(OpenShipment, NotFlaggedLate),
         {QStringLiteral("ActShipDate"), QStringLiteral("ReqShipDate"), QStringLiteral("Canceled"), QStringLiteral("Late")}},
        {ShipmentsTable, QStringLiteral("ViewOrder"), QStringLiteral("Shipments (%1)").arg(viewOrderColumns.join(QStringLiteral(", "))),
         viewOrderColumns},
    };
    return list;
}

// Whether a file made before the index was added has what it names and lacks the index.
bool missing(engine::Database& database, const Index& index)
{
    if (!database.TableDefNames().contains(index.table, Qt::CaseInsensitive)
        || engine::indexNames(database, index.table).contains(index.name, Qt::CaseInsensitive))
        return false;
    const engine::TableDef table = database.TableDefs(index.table);
    QStringList columns;
    for (int i = 0; i < table.FieldCount(); ++i)
        columns << table.Fields(i).Name();
    return std::all_of(index.reads.begin(), index.reads.end(),
                       [&](const QString& column) { return columns.contains(column, Qt::CaseInsensitive); });
}

QString createIndexSql(const Index& index)
{
    return QStringLiteral("CREATE INDEX %1 ON %2").arg(index.name, index.definition);
}

void createIndex(engine::Database& database, const Index& index)
{
    database.Execute(createIndexSql(index));
}

// Every shipment a view of the day may show: scheduled or shipped that day, open and
// scheduled before it or for no day at all, and canceled without being shipped.
QString currentShipmentsConditions()
{
    return QStringLiteral("Shipments.ReqShipDate = [ThatDate]"
                          " OR Shipments.ActShipDate = [ThatDate]"
                          " OR (%1 AND (Shipments.ReqShipDate < [ThatDate]"
                          " OR Shipments.ReqShipDate IS NULL))"
                          " OR (%2)")
        .arg(OpenShipment, CanceledShipment);
}

QString currentShipmentsSql(const QString& where)
{
    return QStringLiteral("PARAMETERS ThatDate DateTime; ") + shipmentViewSql() + QStringLiteral(" WHERE ") + where
        + QStringLiteral(" ORDER BY Shipments.ReqShipDate, Shipments.Customer, Shipments.ShipmentID");
}

// The conditions are tested as one value, row by row along the ViewOrder index, so the
// first rows come at once. Given as alternatives, SQLite would look up the rows of each
// through an index of its own and sort all of them before handing out the first; on a
// large book, where the open and canceled ones of earlier days are many, that sort is
// most of the program's start.
QString selectCurrentShipmentsSql()
{
    return currentShipmentsSql(QStringLiteral("(%1) <> No").arg(currentShipmentsConditions()));
}

// The same rows as the text files of earlier versions hold; the upgrade replaces it.
QString earlierSelectCurrentShipmentsSql() { return currentShipmentsSql(currentShipmentsConditions()); }

QString updateLateShipmentsSql()
{
    // Rows already flagged are left alone.
    return QStringLiteral("UPDATE Shipments SET Shipments.Late = Yes"
                          " WHERE %1 AND %2 AND Shipments.ReqShipDate < Date()")
        .arg(OpenShipment, NotFlaggedLate);
}

// One row per scheduled day: the day, shipments scheduled, late shipments, then the late
// shipments by reason, the reasonless ones under "<>". The rows of the inner union with no
// day form one group that HAVING drops; they only make "<>" and every reason a column.
QString lateShipmentsCrosstabSql()
{
    return QStringLiteral(
        "PARAMETERS LoDate DateTime, HiDate DateTime; "
        "TRANSFORM Sum(S.LateCount) AS LateShipmentsWithReason "
        "SELECT S.ShipDay, Count(*) AS Scheduled, Sum(S.LateCount) AS LateShipments "
        "FROM (SELECT Shipments.ReqShipDate AS ShipDay,"
        " IIf(Shipments.Late = Yes, 1, 0) AS LateCount,"
        " IIf(Shipments.Late = Yes, LateReasons.LateReasonDescription, Null) AS LateReason"
        " FROM Shipments LEFT JOIN LateReasons ON Shipments.LateReasonID = LateReasons.LateReasonID"
        " WHERE Shipments.Canceled = No AND Shipments.ReqShipDate BETWEEN [LoDate] AND [HiDate]"
        " UNION ALL SELECT Null, 0, Null"
        " UNION ALL SELECT Null, 0, LateReasons.LateReasonDescription FROM LateReasons) AS S "
        "GROUP BY S.ShipDay "
        "HAVING S.ShipDay IS NOT NULL "
        "ORDER BY S.ShipDay "
        "PIVOT S.LateReason");
}

QString customersWithLabelsTodaySql()
{
    return QStringLiteral(
        "PARAMETERS ShipDate DateTime; "
        "SELECT Shipments.Customer, Max([Job Lookup Table].CustomerID) AS CustomerID "
        "FROM Shipments LEFT JOIN [Job Lookup Table]"
        " ON Shipments.JobNum = [Job Lookup Table].[Job Number] "
        "WHERE Shipments.ActShipDate = [ShipDate] AND Shipments.Canceled = No "
        "GROUP BY Shipments.Customer "
        "ORDER BY Shipments.Customer");
}

QString productionScheduleSql()
{
    return QStringLiteral(
        "PARAMETERS LowDate DateTime, HighDate DateTime; "
        "SELECT POTable.PONumber, POTable.PODate, Shipments.JobNum,"
        " [Job Lookup Table].[Job Description], Shipments.Quantity, Shipments.ReqShipDate "
        "INTO [%1] IN '%2' "
        "FROM (Shipments INNER JOIN POTable ON Shipments.CustomerPO = POTable.PONumber)"
        " LEFT JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number] "
        "WHERE Shipments.Customer = '%3' AND %4"
        " AND POTable.PODate BETWEEN [LowDate] AND [HighDate] "
        "ORDER BY POTable.PODate, POTable.PONumber, Shipments.ReqShipDate")
        .arg(ReportTable, ReportCacheDatabase, ScheduleCustomer, OpenShipment);
}

// Label rows are repeated once per copy in the labels' table, so the shipment id comes as a
// plain number, not as the counter it is in Shipments.

// The box label is the job's; it asks the user for the lot the boxes come from.
QString boxLabelSql()
{
    return QStringLiteral(
        "PARAMETERS [%1] Text(255), [%2] Text(255); "
        "SELECT [Job Number], [Job Description], [Customer Part Num], [Customer Part Desc],"
        " CustomersCustomerPartNo, [Parts Per Box], [%2] AS [Lot Number] "
        "FROM [Job Lookup Table] WHERE [Job Number] = [%1]")
        .arg(JobNumberParameter, LotNumberParameter);
}

QString palletLabelSql()
{
    return QStringLiteral(
        "PARAMETERS [%1] Text(255), [%2] Long; "
        "SELECT CLng(Shipments.ShipmentID) AS ShipmentID, Shipments.Customer, Shipments.CustomerPO,"
        " Shipments.WorkOrder, [Job Lookup Table].[Job Number],"
        " [Job Lookup Table].[Customer Part Num], [Job Lookup Table].[Customer Part Desc],"
        " [Job Lookup Table].BoxesPerTransfer AS [Boxes Per Pallet],"
        " [Job Lookup Table].[Parts Per Box] * [Job Lookup Table].BoxesPerTransfer"
        " AS [Parts Per Pallet] "
        "FROM Shipments INNER JOIN [Job Lookup Table]"
        " ON Shipments.JobNum = [Job Lookup Table].[Job Number] "
        "WHERE Shipments.ShipmentID = [%2] AND [Job Lookup Table].[Job Number] = [%1]")
        .arg(JobNumberParameter, ShipmentIdParameter);
}

QString shipmentLabelSql()
{
    return QStringLiteral(
        "PARAMETERS [%1] Text(255), [%2] Long; "
        "SELECT CLng(Shipments.ShipmentID) AS ShipmentID, Shipments.Customer, Shipments.CustomerPO,"
        " Shipments.WorkOrder, Shipments.JobNum, [Job Lookup Table].[Job Description],"
        " [Job Lookup Table].[Customer Part Num], Shipments.Quantity, Shipments.Carrier,"
        " TruckLines.TruckLineName, Shipments.ActShipDate, Shipments.InvoiceNum "
        "FROM (Shipments INNER JOIN [Job Lookup Table]"
        " ON Shipments.JobNum = [Job Lookup Table].[Job Number])"
        " LEFT JOIN TruckLines ON Shipments.Carrier = TruckLines.TruckLineAbbr "
        "WHERE Shipments.ShipmentID = [%2] AND Shipments.JobNum = [%1]")
        .arg(JobNumberParameter, ShipmentIdParameter);
}

struct SavedQuery {
    QString name;
    QString sql;
    QStringList earlierSql = {};   // as earlier versions saved it, same rows
};

QList<SavedQuery> savedQueries()
{
    return {
        {SelectCurrentShipmentsQuery, selectCurrentShipmentsSql(), {earlierSelectCurrentShipmentsSql()}},
        {UpdateLateShipmentsQuery, updateLateShipmentsSql()},
        {GetTruckLinesQuery,
         QStringLiteral("SELECT TruckLines.TruckLineAbbr, TruckLines.TruckLineName"
                        " FROM TruckLines ORDER BY TruckLines.TruckLineAbbr")},
        {GetLateReasonsQuery,
         QStringLiteral("SELECT LateReasons.LateReasonID, LateReasons.LateReasonDescription"
                        " FROM LateReasons ORDER BY LateReasons.LateReasonID")},
        {LateShipmentsCrosstabQuery, lateShipmentsCrosstabSql()},
        {CustomersWithLabelsTodayQuery, customersWithLabelsTodaySql()},
        {ProductionScheduleQuery, productionScheduleSql()},
        {BoxLabelQuery, boxLabelSql()},
        {PalletLabelQuery, palletLabelSql()},
        {ShipmentLabelQuery, shipmentLabelSql()},
    };
}

} // namespace

QString shipmentViewSql()
{
    return QStringLiteral(
        "SELECT Shipments.*, [Job Lookup Table].[Job Description], [Job Lookup Table].[Box Type], "
        "[Job Lookup Table].[Parts Per Box], [Job Lookup Table].BoxesPerTransfer, "
        "[Job Lookup Table].[Box Weight], "
        "[Box Weight]/([Packaging Table].[L]*[Packaging Table].[W]*[Packaging Table].[H]/1728) "
        "AS [PCF Code] "
        "FROM (Shipments LEFT JOIN [Job Lookup Table] ON Shipments.JobNum = "
        "[Job Lookup Table].[Job Number]) LEFT JOIN [Packaging Table] ON "
        "[Job Lookup Table].[Box Type] = [Packaging Table].PackageID");
}

void createTablesAndQueries(engine::Database& database)
{
    for (const QString& statement : tableStatements())
        database.Execute(statement);
    for (const SavedQuery& query : savedQueries())
        database.CreateQueryDef(query.name, query.sql);
}

QList<IndexStatement> indexStatements()
{
    QList<IndexStatement> statements;
    for (const Index& index : indexes())
        statements.append({index.name, createIndexSql(index)});
    return statements;
}

QStringList definitionStatements()
{
    QStringList statements = tableStatements();
    for (const Index& index : indexes())
        statements << createIndexSql(index);
    return statements;
}

void createIndexes(engine::Database& database)
{
    for (const Index& index : indexes())
        createIndex(database, index);
}

engine::UpgradeResult upgrade(engine::Database& database)
{
    const engine::UpgradeResult result = engine::upgradeTables(database, {
        {ShipmentsTable, QStringLiteral("Late"), LateByDefault},
        {ShipmentsTable, QStringLiteral("Canceled"), CanceledByDefault},
        {ShipmentsTable, QStringLiteral("OKToShip"), OkToShipByDefault},
    });
    // A file made before an index was added gets it, and a saved query as an earlier
    // version wrote it today's text; one changed since is left as it is.
    for (const Index& index : indexes())
        if (missing(database, index))
            createIndex(database, index);
    const QStringList saved = database.QueryDefNames();
    for (const SavedQuery& query : savedQueries()) {
        if (query.earlierSql.isEmpty() || !saved.contains(query.name, Qt::CaseInsensitive))
            continue;
        const std::shared_ptr<engine::QueryDef> definition = database.QueryDefs(query.name);
        if (query.earlierSql.contains(definition->SQL()))
            definition->setSQL(query.sql);
    }
    return result;
}

void create(engine::Database& database)
{
    createTablesAndQueries(database);
    createIndexes(database);
}

} // namespace schema
