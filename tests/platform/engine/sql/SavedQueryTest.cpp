/*
 * Checks that a saved query can stand in FROM like a table. translate() puts the saved text in as
 * a subquery under its name or alias, so its columns come into scope and its parameters join those
 * of the outer statement. Each test saves its queries first and then reads them through
 * translate() or db.query. The last one covers the queries that must be refused.
 */
#include "ShipmentTables.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using engine::sql::SyntaxError;
using engine::sql::translate;

namespace {

class SavedQueryTest : public ::testing::Test {
protected:
    TestDatabase db{ShipmentTables};
};

TEST_F(SavedQueryTest, SavedQueryInFromIsInlinedUnderItsName)
{
    db.saveQuery("Big Orders", "SELECT ShipmentID, Quantity FROM Shipments WHERE Quantity >= 40");
    EXPECT_EQ(text(db.query("SELECT [Big Orders].ShipmentID FROM [Big Orders] ORDER BY [Big Orders].Quantity")), QStringLiteral("4;1"));
    EXPECT_EQ(text(db.query("SELECT b.ShipmentID FROM [big orders] AS b WHERE b.Quantity < 100")), QStringLiteral("4"));
    // A subquery is no base table, so the field stays empty.
    EXPECT_TRUE(translate("SELECT * FROM [Big Orders]", db).select.baseTable.isEmpty());
}

TEST_F(SavedQueryTest, SavedQueryColumnsAreInScope)
{
    db.saveQuery("Big Orders", "SELECT ShipmentID, Quantity * 2 AS Twice FROM Shipments");
    EXPECT_TRUE(translate("SELECT Twice FROM [Big Orders] WHERE ShipmentID = 1", db).parameters.isEmpty());
}

TEST_F(SavedQueryTest, SavedQueryParametersJoinTheStatements)
{
    db.saveQuery("Current", "PARAMETERS ThatDate DateTime; SELECT * FROM Shipments WHERE ReqShipDate = [ThatDate] OR Carrier = [Truck]");
    const auto statement = translate("SELECT c.ShipmentID FROM Current AS c WHERE c.Quantity > [Least] ORDER BY 1", db);
    // Parameters of the saved query come before [Least], even though both are used in WHERE
    // clauses.
    EXPECT_EQ(statement.parameters, (QStringList{"ThatDate", "Truck", "Least"}));
    ASSERT_EQ(statement.declared.size(), 1);
    EXPECT_EQ(statement.declared[0].name, QStringLiteral("ThatDate"));
    // Shipment 2 matches the date and 3 and 4 match the carrier, but 2 has a quantity of 20 and
    // falls to the limit of 25.
    EXPECT_EQ(text(db.query("SELECT c.ShipmentID FROM Current AS c WHERE c.Quantity > [Least] ORDER BY 1",
                            {{"ThatDate", "2006-07-05 00:00:00"}, {"Truck", "UPS"}, {"Least", 25}})),
              QStringLiteral("3;4"));
}

TEST_F(SavedQueryTest, SavedQueriesMayUseSavedQueries)
{
    db.saveQuery("By Truck", "SELECT * FROM Shipments WHERE Carrier = [Truck]");
    db.saveQuery("Bigger", "SELECT * FROM [By Truck] WHERE Quantity > [Least]");
    const auto statement = translate("SELECT ShipmentID FROM Bigger WHERE ShipmentID < [Below]", db);
    // The innermost query's parameter comes first, then each level outwards.
    EXPECT_EQ(statement.parameters, (QStringList{"Truck", "Least", "Below"}));
}

TEST_F(SavedQueryTest, RefusesQueriesThatCannotBeReadFrom)
{
    // Saving must not throw for any of these; the error is expected when a statement reads them.
    db.saveQuery("Loop", "SELECT * FROM Loop");
    db.saveQuery("Action", "DELETE * FROM Shipments");
    db.saveQuery("Broken", "SELECT * FROM Shipments WHERE");
    // Gives 0 if the statement translates, which matches none of the numbers below.
    const auto numberOf = [&](const char* text) {
        try {
            translate(text, db);
        } catch (const SyntaxError& error) {
            return error.number();
        }
        return 0;
    };
    // A query that reads itself has to end in an error instead of being inlined without end. It
    // shares its number with the action query, which returns no rows.
    EXPECT_EQ(numberOf("SELECT * FROM Loop"), 3131);
    EXPECT_EQ(numberOf("SELECT * FROM Action"), 3131);
    EXPECT_EQ(numberOf("SELECT * FROM Broken"), 3075);
    EXPECT_EQ(numberOf("SELECT * FROM Nowhere"), 3078);
}

} // namespace
