/*
 * Supplies the schema, the sample rows and one larger query that the SQL tests share. A test
 * passes ShipmentTables to its TestDatabase and then runs translated statements on those tables.
 * ShipmentView joins all of them except POTable and computes a value from the box size.
 */
#pragma once

// Small shipment tables, as the program's database has them, for translated queries to run on.

#include <QString>

// Tests count on several oddities in these rows: job J-999 has no lookup row, POTable is empty,
// shipment 4 has no dates and a customer name with double quotes, and true is stored as -1. The
// quantities 500, 20, 30 and 40 are repeated in many expected results.
inline const QString ShipmentTables = QStringLiteral(R"(
CREATE TABLE Shipments (ShipmentID INTEGER PRIMARY KEY AUTOINCREMENT, WorkOrder TEXT COLLATE NOCASE,
  Customer TEXT COLLATE NOCASE, CustomerPO TEXT COLLATE NOCASE, JobNum TEXT COLLATE NOCASE, Quantity INTEGER,
  Carrier TEXT COLLATE NOCASE, ReqShipDate DATETIME, ActShipDate DATETIME, Late BOOLEAN, Canceled BOOLEAN,
  OKToShip BOOLEAN);
CREATE TABLE "Job Lookup Table" ("Job Number" TEXT COLLATE NOCASE PRIMARY KEY, "Job Description" TEXT COLLATE NOCASE,
  "Parts Per Box" INTEGER, "Box Type" INTEGER, "Box Weight" DOUBLE, BoxesPerTransfer INTEGER);
CREATE TABLE "Packaging Table" (PackageID INTEGER PRIMARY KEY, L INTEGER, W INTEGER, H INTEGER);
CREATE TABLE POTable (PONumber TEXT COLLATE NOCASE, PODate DATETIME);
INSERT INTO "Packaging Table" VALUES (7, 12, 12, 10);
INSERT INTO "Job Lookup Table" VALUES ('J-100', 'Bracket', 50, 7, 12.5, 20);
INSERT INTO Shipments VALUES (1, 'WO1', 'Virirezuzo', 'PO-1', 'J-100', 500, 'ABF', '2006-07-04 00:00:00', NULL, 0, 0, -1);
INSERT INTO Shipments VALUES (2, 'WO2', 'Virirezuzo', 'PO-1', 'J-999', 20, 'ABF', '2006-07-05 00:00:00', NULL, -1, 0, -1);
INSERT INTO Shipments VALUES (3, 'WO3', 'Virirezuzo', 'PO-2', 'J-100', 30, 'UPS', '2006-07-06 00:00:00', '2006-07-06 00:00:00', 0, 0, -1);
INSERT INTO Shipments VALUES (4, 'WO4', 'Orvanta "East"', 'PO-9', 'J-100', 40, 'UPS', NULL, NULL, 0, -1, 0);
)");

// The shipment view query of the program, as written there.
inline const QString ShipmentView = QStringLiteral(
    "SELECT Shipments.*, [Job Lookup Table].[Job Description], [Job Lookup Table].[Box Type], "
    "[Job Lookup Table].[Parts Per Box], [Job Lookup Table].BoxesPerTransfer, [Job Lookup Table].[Box Weight], "
    "[Box Weight]/([Packaging Table].[L]*[Packaging Table].[W]*[Packaging Table].[H]/1728) AS [PCF Code] "
    "FROM (Shipments LEFT JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number]) "
    "LEFT JOIN [Packaging Table] ON [Job Lookup Table].[Box Type] = [Packaging Table].PackageID");
