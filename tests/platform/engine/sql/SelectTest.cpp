#include "ShipmentTables.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using engine::sql::translate;

namespace {

class SelectTest : public ::testing::Test {
protected:
    TestDatabase db{shipmentTables};
};

TEST_F(SelectTest, ShipmentViewComputesPcfCodeWithRealDivision)
{
    const Rows rows = db.query(shipmentView + QStringLiteral(" WHERE Shipments.ShipmentID = 1"));
    ASSERT_EQ(rows.size(), 1u);
    const QStringList names = db.columnNames(translate(shipmentView, db).sql);
    EXPECT_EQ(names.last(), QStringLiteral("PCF Code"));
    EXPECT_DOUBLE_EQ(rows[0].last().toDouble(), 15.0);
}

TEST_F(SelectTest, NestedLeftJoinKeepsShipmentWhoseJobIsMissing)
{
    const Rows rows = db.query(shipmentView + QStringLiteral(" WHERE Shipments.ShipmentID = 2"));
    ASSERT_EQ(rows.size(), 1u);
    const QStringList names = db.columnNames(translate(shipmentView, db).sql);
    for (const QString& joined : {QStringLiteral("Job Description"), QStringLiteral("Box Type"), QStringLiteral("PCF Code")})
        EXPECT_TRUE(rows[0][names.indexOf(joined)].isNull()) << joined.toStdString();
    EXPECT_EQ(rows[0][names.indexOf(QStringLiteral("WorkOrder"))].toString(), QStringLiteral("WO2"));
}

TEST_F(SelectTest, ShipmentViewKeepsEveryShipmentColumnInOrder)
{
    const QStringList names = db.columnNames(translate(shipmentView, db).sql);
    EXPECT_EQ(names.mid(0, 3), (QStringList{"ShipmentID", "WorkOrder", "Customer"}));
    EXPECT_EQ(names.size(), 12 + 6);
}

} // namespace
