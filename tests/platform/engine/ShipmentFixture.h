#pragma once

// A small shipments database in a fresh folder (or, for a suite on both backends, on the
// test server): shipments, jobs and packaging, with the joined shipment view the program
// reads.

#include "Backends.h"
#include "TempFolder.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"

#include <gtest/gtest.h>

#include <memory>

inline const QString ShipmentView = QStringLiteral(
    "SELECT Shipments.*, [Job Lookup Table].[Job Description], [Job Lookup Table].[Box Type], "
    "[Job Lookup Table].[Parts Per Box], [Job Lookup Table].BoxesPerTransfer, [Job Lookup Table].[Box Weight], "
    "[Box Weight]/([Packaging Table].[L]*[Packaging Table].[W]*[Packaging Table].[H]/1728) AS [PCF Code] "
    "FROM (Shipments LEFT JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number]) "
    "LEFT JOIN [Packaging Table] ON [Job Lookup Table].[Box Type] = [Packaging Table].PackageID");

class ShipmentFixture : public ::testing::Test {
protected:
    // The backend the database is made on: a file unless the suite runs on both.
    virtual Backend backend() const { return Backend::File; }
    void SetUp() override;
    void TearDown() override;

    // Adds a shipment and returns its ShipmentID.
    qint64 addShipment(const QString& customer, const QString& job, int quantity,
                       const QString& reqShipDate = {}, bool late = false);
    // The number of rows a statement returns.
    qint64 count(const QString& select);

    TempFolder folder;
    std::unique_ptr<EmptyDatabase> made;   // the database, on its backend
    QString path;   // the database's name: a file's path, or the server's connection string
    engine::DBEngine dbEngine;
    std::shared_ptr<engine::Database> db;
};

// The same database on the backend the suite's parameter names (INSTANTIATE_BOTH_BACKENDS).
class ShipmentCase : public ShipmentFixture, public ::testing::WithParamInterface<Backend> {
protected:
    Backend backend() const override { return GetParam(); }
};
