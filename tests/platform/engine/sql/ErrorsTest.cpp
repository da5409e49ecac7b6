/*
 * Gives faulty statements to the translator and checks that each is refused with the right error
 * number and a message that points at the mistake. One parameterized test runs through a table of
 * cases. The translated statements are not run; the database supplies the tables that names are
 * looked up in. A separate test at the end covers a filter, which enters through
 * translateExpression instead of translate.
 */
#include "ShipmentTables.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using engine::sql::SyntaxError;
using engine::sql::translate;

namespace {

struct Case {
    const char* text;
    int number;
    const char* inMessage;   // a part of the message that shows where it went wrong
};

// The test framework finds this by argument lookup and prints the statement for a case instead of
// its raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.text; }

class ErrorsTest : public ::testing::TestWithParam<Case> {
protected:
    // The shipment tables are there so that a case fails for its own mistake and not for an
    // unknown table.
    TestDatabase db{ShipmentTables};
};

TEST_P(ErrorsTest, BadTextGivesItsNumberAndSaysWhere)
{
    const Case& c = GetParam();
    // FAIL is reached when translate returns normally. An exception of another type is not caught
    // here, and the framework reports it as a failure.
    try {
        translate(QString::fromUtf8(c.text), db);
        FAIL() << "accepted: " << c.text;
    } catch (const SyntaxError& error) {
        EXPECT_EQ(error.number(), c.number) << error.text().toStdString();
        // A part of the message is enough, so the rest of the wording can change without touching
        // the cases.
        EXPECT_TRUE(error.text().contains(QString::fromUtf8(c.inMessage))) << error.text().toStdString();
    }
}

// The number depends on where reading stops. A mistake inside an expression gives 3075, leftover
// text after a complete statement 3142, and a broken UPDATE 3144. In "Quantity = 1 1" the
// condition is complete after the first 1, so the second counts as leftover. An unclosed quote,
// bracket or date gives 3075 even outside a condition, as [Shipments after FROM shows.
INSTANTIATE_TEST_SUITE_P(Statements, ErrorsTest, ::testing::Values(
    Case{"", 3129, "empty"},
    Case{"SELEKT * FROM Shipments", 3129, "SELEKT"},
    Case{"SELECT * FROM Shipments WHERE Quantity = ", 3075, "query expression 'Quantity ='"},
    Case{"SELECT * FROM Shipments WHERE (Quantity = 1", 3075, "')' expected"},
    Case{"SELECT * FROM Shipments WHERE Quantity = 1 1", 3142, "'1'"},
    Case{"SELECT * FROM Shipments; SELECT 1", 3142, "SELECT 1"},
    Case{"SELECT * FROM Shipments WHERE Customer = 'open", 3075, "Missing closing quote"},
    Case{"SELECT * FROM Shipments WHERE Customer = \"open", 3075, "Missing closing quote"},
    Case{"SELECT * FROM [Shipments WHERE 1", 3075, "Missing ]"},
    Case{"SELECT * FROM Shipments WHERE ReqShipDate = #13/45/2006#", 3075, "#13/45/2006#"},
    Case{"SELECT * FROM Shipments WHERE ReqShipDate = #7/4/2006", 3075, "Missing closing #"},
    Case{"SELECT * FROM Shipments WHERE Quantity = 1 @ 2", 3075, "'@'"},
    Case{"SELECT Bogus(Quantity) FROM Shipments", 3085, "Undefined function 'Bogus' in expression."},
    Case{"SELECT Left(Customer) FROM Shipments", 3075, "'Left'"},
    Case{"SELECT Sum(*) FROM Shipments", 3075, "Sum"},
    Case{"SELECT * FROM Shipments LEFT JOIN POTable", 3131, "ON expected"},
    Case{"SELECT * FROM", 3131, "A name was expected"},
    Case{"SELECT * FROM Missing", 3078, "'Missing'"},
    Case{"SELECT * FROM []", 3125, "[]"},
    Case{"SELECT TOP x * FROM Shipments", 3141, "TOP"},
    Case{"SELECT TOP 150 PERCENT * FROM Shipments", 3141, "PERCENT"},
    Case{"SELECT * FROM (SELECT * INTO X FROM Shipments)", 3141, "INTO"},
    Case{"INSERT Shipments (Customer) VALUES ('a')", 3134, "INTO expected"},
    Case{"INSERT INTO POTable (PONumber, PODate) VALUES ('a')", 3134, "2 columns but 1 values"},
    Case{"INSERT INTO POTable (PONumber)", 3134, "VALUES or SELECT expected"},
    Case{"UPDATE Shipments Late = Yes", 3144, "SET expected"},
    Case{"UPDATE Shipments SET Late Yes", 3144, "'=' expected"},
    Case{"UPDATE Shipments LEFT JOIN POTable ON Shipments.CustomerPO = POTable.PONumber SET Shipments.Late = Yes, "
         "POTable.PODate = Null", 3144, "one table"},
    Case{"UPDATE Shipments INNER JOIN POTable ON CustomerPO = PONumber SET Shipments.Late = Yes, POTable.PODate = Null", 3144,
         "one table"},
    Case{"DELETE * FROM Shipments INNER JOIN POTable ON CustomerPO = PONumber", 3128, "Specify the table"},
    Case{"DELETE * Shipments", 3128, "FROM expected"},
    Case{"CREATE TABLE T (A WIDGET)", 3290, "unknown field type 'WIDGET'"},
    Case{"CREATE TABLE T (A TEXT(50)", 3290, "')' expected"},
    Case{"CREATE TABLE T ()", 3290, "A name was expected"},
    Case{"ALTER TABLE T ADD COLUMN Id COUNTER", 3290, "counter"},
    Case{"ALTER TABLE T RENAME X", 3290, "ADD COLUMN or DROP COLUMN"},
    Case{"PARAMETERS [When] DateTime SELECT 1", 3141, "';' expected"},
    Case{"TRANSFORM Quantity SELECT Customer FROM Shipments GROUP BY Customer PIVOT Carrier", 3075, "aggregate"},
    Case{"TRANSFORM Count(*) SELECT Customer FROM Shipments GROUP BY Customer", 3141, "PIVOT expected"},
    Case{"TRANSFORM Count(*) SELECT Customer FROM Shipments GROUP BY Customer PIVOT Carrier IN (Customer)", 3075, "constants"},
    Case{"SELECT * FROM Shipments WHERE Customer LIKE", 3075, "An operand was expected"},
    Case{"SELECT * FROM Shipments WHERE Quantity BETWEEN 1 2", 3075, "AND expected"},
    Case{"SELECT * FROM Shipments WHERE Quantity IS 1", 3075, "NULL expected"}));

TEST(ExpressionErrors, FilterWithTextAfterItsEndIsRefused)
{
    TestDatabase db{ShipmentTables};
    QStringList parameters;
    try {
        // Late is looked up in Shipments and the first Yes completes the comparison, so the second
        // Yes is the one mistake.
        engine::sql::translateExpression("Late = Yes Yes", db, {"Shipments"}, parameters);
        FAIL();
    } catch (const SyntaxError& error) {
        // Leftover text is 3075 here and not 3142 as in a statement, because the whole text is one
        // expression.
        EXPECT_EQ(error.number(), 3075);
        EXPECT_TRUE(error.text().contains(QLatin1String("Late = Yes Yes"))) << error.text().toStdString();
    }
}

} // namespace
