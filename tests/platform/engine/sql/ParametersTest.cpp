/*
 * Checks how names in a dialect statement turn into numbered placeholders. A name that is neither
 * declared nor a column in scope becomes a parameter, and translate() lists each one once, in the
 * order of its number. The tests compare that list with the ?n in the SQL and, where the result
 * matters, run the statement through db.query with values given by name. The last two cover
 * translateExpression, which extends a parameter list that already exists.
 */
#include "ShipmentTables.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using engine::sql::translate;
using engine::sql::translateExpression;

namespace {

class ParametersTest : public ::testing::Test {
protected:
    // How many placeholders SQLite sees in the statement.
    int placeholderCount(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        // The temporary byte array lives until the end of this statement, which is long enough
        // because only the prepare reads it.
        EXPECT_EQ(sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK) << sql.toStdString();
        // SQLite returns the highest parameter number, so a ?1 used twice counts once and a gap in
        // the numbering would raise the result.
        const int count = sqlite3_bind_parameter_count(statement);
        sqlite3_finalize(statement);
        return count;
    }

    TestDatabase db{ShipmentTables};
};

TEST_F(ParametersTest, DeclaredFirstInDeclarationOrderThenByFirstAppearance)
{
    const auto statement = translate(
        "PARAMETERS [ThatDate] DateTime, LoDate DateTime, [Some Text] Text(255); "
        "SELECT ShipmentID FROM Shipments WHERE Customer = [Who] AND Carrier = [some text] "
        "AND ReqShipDate BETWEEN [LoDate] AND [ThatDate] AND WorkOrder <> [Who] AND JobNum = [JOB NUMBER TO PRINT]",
        db);
    // The three declared names come first although [Who] is the first one used. [some text] takes
    // the spelling of its declaration, and the second [Who] adds nothing.
    EXPECT_EQ(statement.parameters, (QStringList{"ThatDate", "LoDate", "Some Text", "Who", "JOB NUMBER TO PRINT"}));
    ASSERT_EQ(statement.declared.size(), 3);
    EXPECT_EQ(statement.declared[0].name, QStringLiteral("ThatDate"));
    EXPECT_EQ(statement.declared[0].typeName, QStringLiteral("DateTime"));
    EXPECT_EQ(statement.declared[2].typeName, QStringLiteral("Text(255)"));
    EXPECT_EQ(placeholderCount(statement.sql), 5);
}

TEST_F(ParametersTest, EachNameIsOnePlaceholderWhateverItsCase)
{
    const auto statement = translate("SELECT ShipmentID FROM Shipments WHERE Quantity > [Least] AND Quantity < [least] + 100", db);
    // The first spelling is the one kept.
    EXPECT_EQ(statement.parameters, QStringList{"Least"});
    EXPECT_EQ(statement.sql.count(QLatin1String("?1")), 2);
    // With 25 bound to both places the range is above 25 and below 125, which leaves quantities 30
    // and 40.
    EXPECT_EQ(text(db.query("SELECT ShipmentID FROM Shipments WHERE Quantity > [Least] AND Quantity < [least] + 100",
                            {{"LEAST", 25}})),
              QStringLiteral("3;4"));
}

TEST_F(ParametersTest, ParametersBindByNameWhateverTheirOrder)
{
    const QString dialect = QStringLiteral(
        "PARAMETERS HiDate DateTime, LoDate DateTime; SELECT ShipmentID FROM Shipments "
        "WHERE ReqShipDate >= [LoDate] AND ReqShipDate <= [HiDate] AND Carrier = [Truck Line] ORDER BY ShipmentID");
    // Declaration, use and binding each follow a different order here, so binding by position
    // would swap the two dates and find nothing.
    EXPECT_EQ(text(db.query(dialect, {{"lodate", "2006-07-04 00:00:00"}, {"hidate", "2006-07-05 00:00:00"}, {"truck line", "ABF"}})),
              QStringLiteral("1;2"));
}

TEST_F(ParametersTest, ColumnsOfTablesInScopeAreNotParameters)
{
    const auto statement = translate(
        "SELECT [Box Weight], [Job Description], [Parts Per Box] * [Boxes] FROM [Job Lookup Table]", db);
    // Boxes is not a column of the table, which only has BoxesPerTransfer; the other bracketed
    // names are columns.
    EXPECT_EQ(statement.parameters, QStringList{"Boxes"});
    EXPECT_EQ(translate("SELECT s.Quantity FROM Shipments AS s WHERE s.Quantity > Quantity", db).parameters, QStringList());
}

TEST_F(ParametersTest, OuterColumnsAreInScopeOfSubqueries)
{
    const auto statement = translate(
        "SELECT ShipmentID FROM Shipments WHERE EXISTS (SELECT * FROM POTable WHERE PONumber = CustomerPO AND PODate > [Since])", db);
    // CustomerPO exists only in the outer Shipments and must not be taken for a parameter.
    EXPECT_EQ(statement.parameters, QStringList{"Since"});
}

TEST_F(ParametersTest, DeclaredParameterWinsOverAColumnOfTheSameName)
{
    const auto statement = translate("PARAMETERS Quantity Long; SELECT ShipmentID FROM Shipments WHERE Shipments.Quantity = Quantity", db);
    EXPECT_EQ(statement.parameters, QStringList{"Quantity"});
    // The qualified name still means the column; only the bare one becomes the parameter.
    EXPECT_TRUE(statement.sql.contains(QLatin1String("\"Shipments\".\"Quantity\" = ?1")));
}

TEST_F(ParametersTest, UnusedDeclarationsHaveNoPlaceholder)
{
    const auto statement = translate("PARAMETERS Unused Long, Used Long; SELECT ShipmentID FROM Shipments WHERE Quantity = Used", db);
    EXPECT_EQ(statement.parameters, QStringList{"Used"});
    // Both declarations are still reported, but Used has to be ?1, since a number reserved for
    // Unused would make the count 2.
    EXPECT_EQ(statement.declared.size(), 2);
    EXPECT_EQ(placeholderCount(statement.sql), 1);
}

TEST_F(ParametersTest, ParameterNamesMayHoldBlanksAndOddCharacters)
{
    // Holds both kinds of quotes, a colon, parentheses and a question mark, none of which may end
    // the name or pass for a placeholder.
    const QString name = QStringLiteral("Enter the \"PO\" number: (it's 'quoted'?)");
    const auto statement = translate(QStringLiteral("SELECT ShipmentID FROM Shipments WHERE CustomerPO = [%1]").arg(name), db);
    EXPECT_EQ(statement.parameters, QStringList{name});
    EXPECT_EQ(text(db.query(QStringLiteral("SELECT ShipmentID FROM Shipments WHERE CustomerPO = [%1]").arg(name), {{name, "PO-2"}})),
              QStringLiteral("3"));
}

TEST_F(ParametersTest, FilterExpressionKeepsExistingPlaceholders)
{
    // The list is both input and output. [who] matches the second entry and reuses ?2, while
    // [Least] is appended as ?3, so the numbers already in use keep their meaning.
    QStringList parameters{"ThatDate", "Who"};
    const QString sql = translateExpression("Shipments.Late = Yes AND Quantity > [Least] AND Customer = [who]", db,
                                            {"Shipments"}, parameters);
    EXPECT_EQ(parameters, (QStringList{"ThatDate", "Who", "Least"}));
    EXPECT_EQ(sql, QStringLiteral("(((\"Shipments\".\"Late\" = -1) AND (\"Quantity\" > ?3)) AND (\"Customer\" = ?2 COLLATE tv_text))"));
}

TEST_F(ParametersTest, BadFilterLeavesParametersAlone)
{
    QStringList parameters{"ThatDate"};
    // The comparison has no right side. [New] comes before the error, yet it must not remain in
    // the caller's list.
    EXPECT_THROW(translateExpression("[New] = ", db, {"Shipments"}, parameters), engine::sql::SyntaxError);
    EXPECT_EQ(parameters, QStringList{"ThatDate"});
}

} // namespace
