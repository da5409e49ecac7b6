// Upgrading a shipments file made before the file checked its own values: every row kept
// with its key, Yes/No values given their defaults, the checks in place afterwards; a file
// holding a value that cannot be converted is left exactly as it was.

#include "RawFile.h"
#include "ShipmentsDatabase.h"
#include "TempFolder.h"

#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/TableUpgrade.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// The tables as the older engine declared them: types and collations, no checks, Yes/No
// columns that take Null.
const char* const olderTables = R"(
CREATE TABLE "Shipments" ("ShipmentID" INTEGER PRIMARY KEY AUTOINCREMENT, "Customer" TEXT(255) COLLATE NOCASE,
  "Quantity" INTEGER, "ReqShipDate" DATETIME, "ActShipDate" DATETIME, "Late" BOOLEAN, "Canceled" BOOLEAN, "OKToShip" BOOLEAN,
  "Comments" LONGTEXT COLLATE NOCASE);
CREATE INDEX "ReqShipDate" ON "Shipments" ("ReqShipDate");
CREATE TABLE "TruckLines" ("TruckLineAbbr" TEXT(255) COLLATE NOCASE NOT NULL PRIMARY KEY, "TruckLineName" TEXT(255) COLLATE NOCASE);
CREATE TABLE "POTable" ("PONumber" TEXT(255) COLLATE NOCASE NOT NULL PRIMARY KEY, "PODate" DATETIME);
INSERT INTO TruckLines VALUES ('UPS', 'United Parcel');
INSERT INTO POTable VALUES ('PO-1', NULL);
)";

class Upgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        RawFile file(path, RawFile::Open::Create);
        ASSERT_EQ(file.run(QString::fromLatin1(olderTables)), SQLITE_OK);
    }
    void TearDown() override { dbEngine.Close(); }

    engine::UpgradeResult upgrade()
    {
        const auto database = dbEngine.OpenDatabase(path);
        const engine::UpgradeResult result = schema::upgrade(*database);
        database->Close();
        return result;
    }

    TempFolder folder;
    QString path = folder.file(QStringLiteral("older.db"));
    engine::DBEngine dbEngine;
};

TEST_F(Upgrade, KeepsEveryRowWithItsKeyAndGivesYesNoFieldsTheirDefaults)
{
    {
        RawFile file(path);
        // What the older engine let SQL store: Nulls, a flag of 1, a text date, numeric text.
        ASSERT_EQ(file.run(QStringLiteral(
                      "INSERT INTO Shipments VALUES (1, 'Acme', 5, '2026-12-01 00:00:00', NULL, -1, 0, -1, NULL);"
                      "INSERT INTO Shipments VALUES (2, 'Bolt', '12', '12/18/2026', NULL, 1, NULL, NULL, 'rush');"
                      "INSERT INTO Shipments VALUES (4, 'Cog', NULL, NULL, NULL, NULL, -1, 0, NULL);"
                      "INSERT INTO Shipments VALUES (9, 'Gone', NULL, NULL, NULL, 0, 0, -1, NULL);"
                      "DELETE FROM Shipments WHERE ShipmentID = 9;")), SQLITE_OK);
    }
    const engine::UpgradeResult result = upgrade();
    EXPECT_EQ(result.tables, 3);
    EXPECT_EQ(result.defaulted, 3);

    RawFile file(path);
    EXPECT_EQ(file.rows(QStringLiteral("SELECT ShipmentID, Customer, typeof(Quantity) || ':' || Quantity, ReqShipDate, "
                                       "Late, Canceled, OKToShip, Comments FROM Shipments ORDER BY ShipmentID")),
              QStringLiteral("1|Acme|integer:5|2026-12-01 00:00:00|-1|0|-1|NULL;"
                             "2|Bolt|integer:12|2026-12-18 00:00:00|-1|0|-1|rush;"
                             "4|Cog|NULL|NULL|0|-1|0|NULL"));
    EXPECT_EQ(file.rows(QStringLiteral("SELECT * FROM TruckLines")), QStringLiteral("UPS|United Parcel"));
    EXPECT_EQ(file.rows(QStringLiteral("SELECT PONumber, PODate FROM POTable")), QStringLiteral("PO-1|NULL"));
    // Its indexes kept, and those made since on the tables it has added.
    EXPECT_EQ(file.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")),
              QStringLiteral("ReqShipDate;ActShipDate;Customer;OpenNotLate"));

    // The file now holds its rows to the engine's rules, and the defaults of a new shipment.
    EXPECT_EQ(file.run(QStringLiteral("UPDATE Shipments SET Late = 1")), SQLITE_CONSTRAINT_CHECK);
    EXPECT_EQ(file.run(QStringLiteral("UPDATE Shipments SET ReqShipDate = '12/18/2026'")), SQLITE_CONSTRAINT_CHECK);
    EXPECT_EQ(file.run(QStringLiteral("INSERT INTO TruckLines VALUES ('FDX', printf('%300s', 'x'))")), SQLITE_CONSTRAINT_CHECK);
    ASSERT_EQ(file.run(QStringLiteral("INSERT INTO Shipments (Customer) VALUES ('New')")), SQLITE_OK);
    // A key given out before is not given out again, and the text still ignores case.
    EXPECT_EQ(file.rows(QStringLiteral("SELECT ShipmentID, Late, Canceled, OKToShip FROM Shipments WHERE Customer = 'NEW'")),
              QStringLiteral("10|0|0|-1"));

    // Upgrading again changes nothing.
    const QString upgraded = file.contents();
    EXPECT_EQ(upgrade().defaulted, 0);
    EXPECT_EQ(file.contents(), upgraded);
}

TEST_F(Upgrade, AValueThatCannotBeConvertedLeavesTheFileAsItWas)
{
    struct Case {
        const char* row;
        int error;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"INSERT INTO Shipments (ShipmentID, Quantity) VALUES (3, 'many')", engine::err::ConversionError, "'Quantity'"},
        {"INSERT INTO Shipments (ShipmentID, ReqShipDate) VALUES (3, 'soon')", engine::err::ConversionError, "'ReqShipDate'"},
        {"INSERT INTO Shipments (ShipmentID, Late) VALUES (3, 'perhaps')", engine::err::ConversionError, "'Late'"},
        {"INSERT INTO Shipments (ShipmentID, Customer) VALUES (3, printf('%300s', 'x'))", engine::err::FieldTooSmall, "'Customer'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        RawFile file(path);
        ASSERT_EQ(file.run(QStringLiteral("DELETE FROM Shipments; INSERT INTO Shipments (ShipmentID, Late) VALUES (1, NULL);")
                           + QString::fromLatin1(c.row)), SQLITE_OK);
        const QString before = file.contents();
        try {
            upgrade();
            ADD_FAILURE() << "the upgrade went through";
        } catch (const engine::EngineError& error) {
            EXPECT_EQ(error.number(), c.error);
            EXPECT_TRUE(error.text().contains(QLatin1String("key 3"))) << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(QLatin1String(c.named))) << error.text().toStdString();
        }
        EXPECT_EQ(file.contents(), before);
    }
}

// The current shipments query as the earlier versions saved it: the same rows, its
// conditions given as alternatives.
QString earlierCurrentShipmentsSql()
{
    return QStringLiteral("PARAMETERS ThatDate DateTime; ") + schema::shipmentViewSql()
        + QStringLiteral(" WHERE Shipments.ReqShipDate = [ThatDate] OR Shipments.ActShipDate = [ThatDate]"
                         " OR (Shipments.ActShipDate IS NULL AND Shipments.Canceled = No AND (Shipments.ReqShipDate < [ThatDate]"
                         " OR Shipments.ReqShipDate IS NULL)) OR (Shipments.Canceled = Yes AND Shipments.ActShipDate IS NULL)"
                         " ORDER BY Shipments.ReqShipDate, Shipments.Customer, Shipments.ShipmentID");
}

TEST(UpgradeQueries, ASavedQueryAsAnEarlierVersionWroteItGetsTodaysTextAndOneChangedSinceIsKept)
{
    ShipmentsDatabase db;
    const auto current = [&] { return db.database().QueryDefs(schema::SelectCurrentShipmentsQuery); };
    const QString today = current()->SQL();
    ASSERT_NE(today, earlierCurrentShipmentsSql());

    current()->setSQL(earlierCurrentShipmentsSql());
    schema::upgrade(db.database());
    EXPECT_EQ(current()->SQL(), today);

    const QString changed = earlierCurrentShipmentsSql().replace(QStringLiteral("Shipments.Customer,"), QStringLiteral("Shipments.JobNum,"));
    current()->setSQL(changed);
    schema::upgrade(db.database());
    EXPECT_EQ(current()->SQL(), changed);
}

} // namespace
