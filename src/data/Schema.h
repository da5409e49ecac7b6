#pragma once

// The shipments database: the names of its tables and saved queries, and how to create them
// in an empty database file. The companion production system owns the job, packaging and
// company tables; this program owns the shipments, truck lines and purchase orders.

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {
class Database;
struct UpgradeResult;
}

namespace schema {

// Tables
inline const QString ShipmentsTable = QStringLiteral("Shipments");
inline const QString JobLookupTable = QStringLiteral("Job Lookup Table");
inline const QString PackagingTable = QStringLiteral("Packaging Table");
inline const QString TruckLinesTable = QStringLiteral("TruckLines");
inline const QString LateReasonsTable = QStringLiteral("LateReasons");
inline const QString PurchaseOrderTable = QStringLiteral("POTable");
inline const QString CompanyInfoTable = QStringLiteral("CompanyInfo");

// Saved queries the program calls by name
inline const QString SelectCurrentShipmentsQuery = QStringLiteral("Select Current Shipments Query");
inline const QString UpdateLateShipmentsQuery = QStringLiteral("Update Late Shipments Query");
inline const QString GetTruckLinesQuery = QStringLiteral("Get Truck Lines Query");
inline const QString GetLateReasonsQuery = QStringLiteral("Get Late Reasons Query");
inline const QString LateShipmentsCrosstabQuery = QStringLiteral("zzLateShipQuery_Crosstab");
inline const QString CustomersWithLabelsTodayQuery = QStringLiteral("CustomersWithLabelsTodayQuery");
inline const QString ProductionScheduleQuery = QStringLiteral("Virirezuzo Production Schedule");

// Label queries, named by the jobs' label columns, and the parameters they take
inline const QString BoxLabelQuery = QStringLiteral("Box Label Query");
inline const QString PalletLabelQuery = QStringLiteral("Pallet Label Query");
inline const QString ShipmentLabelQuery = QStringLiteral("Shipment Label Query");
inline const QString JobNumberParameter = QStringLiteral("JOB NUMBER TO PRINT");
inline const QString ShipmentIdParameter = QStringLiteral("SHIPID");
inline const QString LotNumberParameter = QStringLiteral("LOT NUMBER");

// The customer whose production schedule is printed
inline const QString ScheduleCustomer = QStringLiteral("Virirezuzo");

// The local report cache database and the table the production schedule fills in it
inline const QString ReportCacheDatabase = QStringLiteral(R"(C:\NETDATA\KELVANE\REPORTS.MDB)");
inline const QString ReportTable = QStringLiteral("Report");

// The columns of a shipment row: the shipment, five columns of its job and its PCF code
// (box weight per cubic foot), both joins outer so that unknown jobs still show.
QString shipmentViewSql();

// Brings a file made by an older version up to today's tables: each value checked by the
// file itself, and the Yes/No columns never Null, with the defaults of a new shipment
// given to the rows that hold Null; the indexes added since, and the saved queries it still
// holds as an earlier version wrote them in today's words. Keeps every row; refuses (3421,
// 3163) a file holding a value that cannot be converted, changing nothing.
engine::UpgradeResult upgrade(engine::Database& database);

// The indexes the program makes, each as its name and its dialect statement.
struct IndexStatement {
    QString name;
    QString statement;
};
QList<IndexStatement> indexStatements();

// The dialect statements that make every table and then every index, in order (for a
// database the program cannot create through the engine, such as one on a server).
QStringList definitionStatements();

// Creates every table, index and saved query in an empty database.
void create(engine::Database& database);
// The same in two steps, for filling in many rows between them: an index made after the
// rows are in is built in one sort instead of row by row.
void createTablesAndQueries(engine::Database& database);
void createIndexes(engine::Database& database);

} // namespace schema
