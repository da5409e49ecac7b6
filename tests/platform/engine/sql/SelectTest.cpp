/*
 * Translates SELECT statements of the dialect and checks them in two ways: by running them on the
 * four shipments of ShipmentTables, and by comparing the generated SQL or its parts with the exact
 * text expected. Results are written with | between columns and ; between rows. Expected values
 * depend on that sample data, so a changed row there can break many tests here. Spacing, quoting
 * and parentheses of the SQL matter where the text itself is compared.
 */
#include "ShipmentTables.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using engine::sql::translate;

namespace {

// GoogleTest builds a new fixture for each test, so rows that one test inserts are not seen by the
// others.
class SelectTest : public ::testing::Test {
protected:
    QString rows(const QString& dialect) { return text(db.query(dialect)); }
    // Reads the names from the translated SQL, so they are the ones SQLite reports and not the
    // ones the translator intended.
    QStringList names(const QString& dialect) { return db.columnNames(translate(dialect, db).sql); }

    TestDatabase db{ShipmentTables};
};

TEST_F(SelectTest, ShipmentViewComputesPcfCodeWithRealDivision)
{
    const Rows result = db.query(ShipmentView + QStringLiteral(" WHERE Shipments.ShipmentID = 1"));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(names(ShipmentView).last(), QStringLiteral("PCF Code"));
    // 12 * 12 * 10 / 1728 is 0.8333, and 12.5 divided by that is 15. With SQLite's integer
    // division the divisor would be 0 and the result NULL.
    EXPECT_DOUBLE_EQ(result[0].last().toDouble(), 15.0);
}

TEST_F(SelectTest, NestedLeftJoinKeepsShipmentWhoseJobIsMissing)
{
    const Rows result = db.query(ShipmentView + QStringLiteral(" WHERE Shipments.ShipmentID = 2"));
    ASSERT_EQ(result.size(), 1u);
    const QStringList columns = names(ShipmentView);
    // Job J-999 is not in the lookup table, so its columns are NULL. The second join then finds no
    // box for the NULL type, and the computed code becomes NULL as well.
    for (const QString& joined : {QStringLiteral("Job Description"), QStringLiteral("Box Type"), QStringLiteral("PCF Code")})
        EXPECT_TRUE(result[0][columns.indexOf(joined)].isNull()) << joined.toStdString();
    EXPECT_EQ(result[0][columns.indexOf(QStringLiteral("WorkOrder"))].toString(), QStringLiteral("WO2"));
}

TEST_F(SelectTest, ShipmentViewKeepsEveryShipmentColumnInOrder)
{
    const QStringList columns = names(ShipmentView);
    EXPECT_EQ(columns.mid(0, 3), (QStringList{"ShipmentID", "WorkOrder", "Customer"}));
    // Twelve columns from Shipments.* and six named after it.
    EXPECT_EQ(columns.size(), 12 + 6);
}

TEST_F(SelectTest, JoinsOfEveryKindSelectTheRightRows)
{
    struct Case {
        const char* from;
        const char* expected;
    };
    // The only job is J-100, used by shipments 1, 3 and 4, so 2 appears only where the join keeps
    // unmatched shipments. The comma join returns each shipment once because there is a single
    // package, and POTable is empty, so the last join finds nothing.
    const Case cases[] = {
        {"Shipments INNER JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number]", "1;3;4"},
        {"Shipments LEFT JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number]", "1;2;3;4"},
        {"Shipments LEFT OUTER JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number]", "1;2;3;4"},
        {"[Job Lookup Table] RIGHT JOIN Shipments ON Shipments.JobNum = [Job Lookup Table].[Job Number]", "1;2;3;4"},
        {"[Job Lookup Table] RIGHT OUTER JOIN Shipments ON Shipments.JobNum = [Job Lookup Table].[Job Number]", "1;2;3;4"},
        {"Shipments RIGHT JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number]", "1;3;4"},
        {"[Packaging Table] RIGHT JOIN (Shipments LEFT JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number])"
         " ON [Job Lookup Table].[Box Type] = [Packaging Table].PackageID", "1;2;3;4"},
        {"Shipments, [Packaging Table]", "1;2;3;4"},
        {"Shipments INNER JOIN POTable ON Shipments.CustomerPO = POTable.PONumber", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(QStringLiteral("SELECT Shipments.ShipmentID FROM %1 ORDER BY Shipments.ShipmentID").arg(c.from)),
                  QString::fromLatin1(c.expected))
            << c.from;
}

TEST_F(SelectTest, RightJoinKeepsColumnsInWrittenOrder)
{
    const QString dialect = QStringLiteral(
        "SELECT * FROM [Packaging Table] RIGHT JOIN [Job Lookup Table] ON [Job Lookup Table].[Box Type] = [Packaging Table].PackageID");
    // The SQL may not contain RIGHT, yet the columns must stay in written order. With the tables
    // merely swapped around a LEFT JOIN, a plain * would list the job columns first.
    EXPECT_EQ(names(dialect).first(), QStringLiteral("PackageID"));
    EXPECT_EQ(names(dialect).last(), QStringLiteral("BoxesPerTransfer"));
    EXPECT_FALSE(translate(dialect, db).sql.contains(QLatin1String("RIGHT")));
}

TEST_F(SelectTest, TableAliasesWithAndWithoutAs)
{
    EXPECT_EQ(rows("SELECT s.ShipmentID FROM Shipments AS s WHERE s.Quantity > 100"), "1");
    EXPECT_EQ(rows("SELECT s.ShipmentID FROM Shipments s WHERE s.Quantity > 100"), "1");
    EXPECT_EQ(rows("SELECT [s x].ShipmentID FROM Shipments [s x] WHERE [s x].Quantity > 100"), "1");
    EXPECT_EQ(rows("SELECT j.[Job Description] FROM Shipments AS s INNER JOIN [Job Lookup Table] j ON s.JobNum = j.[Job Number]"
                   " WHERE s.ShipmentID = 3"),
              "Bracket");
}

TEST_F(SelectTest, DistinctTopAndOrder)
{
    EXPECT_EQ(rows("SELECT DISTINCT Customer FROM Shipments ORDER BY Customer"), "Orvanta \"East\";Virirezuzo");
    // DISTINCTROW keeps repeated carriers, unlike DISTINCT above.
    EXPECT_EQ(rows("SELECT DISTINCTROW Carrier FROM Shipments ORDER BY Carrier, ShipmentID"), "ABF;ABF;UPS;UPS");
    EXPECT_EQ(rows("SELECT TOP 2 ShipmentID FROM Shipments ORDER BY Quantity DESC"), "1;4");
    EXPECT_EQ(rows("SELECT ShipmentID FROM Shipments ORDER BY Carrier DESC, Quantity ASC"), "3;4;2;1");
    // Shipment 4 has no requested date, and NULL sorts first.
    EXPECT_EQ(rows("SELECT ALL ShipmentID FROM Shipments ORDER BY ReqShipDate"), "4;1;2;3");
}

TEST_F(SelectTest, GroupByHavingAndAggregates)
{
    // Only shipment 3 has an actual ship date, so Count(ActShipDate) is 0 for ABF and 1 for UPS,
    // while Count(*) is 2 for both.
    EXPECT_EQ(rows("SELECT Carrier, Count(*), Count(ActShipDate), Sum(Quantity), Min(Quantity), Max(Quantity)"
                   " FROM Shipments GROUP BY Carrier ORDER BY Carrier"),
              "ABF|2|0|520|20|500;UPS|2|1|70|30|40");
    // ABF averages (500 + 20) / 2 = 260 and is dropped; UPS averages 35.
    EXPECT_EQ(rows("SELECT Carrier, Avg(Quantity) AS Mean FROM Shipments GROUP BY Carrier HAVING Count(*) > 1 AND Avg(Quantity) < 100"),
              "UPS|35");
    // First and Last follow the order of the subquery, which also shows that a subquery in FROM
    // may go without an alias.
    EXPECT_EQ(rows("SELECT First(WorkOrder), Last(WorkOrder) FROM (SELECT WorkOrder FROM Shipments ORDER BY ShipmentID)"),
              "WO1|WO4");
    EXPECT_EQ(rows("SELECT Count(*) AS n FROM Shipments WHERE Late = Yes"), "1");
}

TEST_F(SelectTest, SubqueriesInFromInExistsAndAsValues)
{
    EXPECT_EQ(rows("SELECT q.n FROM (SELECT Count(*) AS n FROM Shipments) AS q"), "4");
    EXPECT_EQ(rows("SELECT big.ShipmentID FROM (SELECT * FROM Shipments WHERE Quantity >= 40) big ORDER BY 1"), "1;4");
    EXPECT_EQ(rows("SELECT ShipmentID FROM Shipments WHERE JobNum IN (SELECT [Job Number] FROM [Job Lookup Table]) ORDER BY 1"),
              "1;3;4");
    EXPECT_EQ(rows("SELECT ShipmentID FROM Shipments WHERE JobNum NOT IN (SELECT [Job Number] FROM [Job Lookup Table])"), "2");
    EXPECT_EQ(rows("SELECT ShipmentID FROM Shipments s WHERE EXISTS (SELECT * FROM [Packaging Table] p"
                   " INNER JOIN [Job Lookup Table] j ON j.[Box Type] = p.PackageID WHERE j.[Job Number] = s.JobNum) ORDER BY 1"),
              "1;3;4");
    // The inner maximum ignores the outer WHERE, so the row for shipment 2 still shows 500.
    EXPECT_EQ(rows("SELECT ShipmentID, (SELECT Max(Quantity) FROM Shipments) AS Most FROM Shipments WHERE ShipmentID = 2"), "2|500");
}

TEST_F(SelectTest, CorrelatedCountMatchesNamesWithoutRegardToCase)
{
    // Shipments 1 and 2 carry PO-1 and now count one match each, so only 3 and 4 are left with
    // zero.
    db.exec("INSERT INTO POTable VALUES ('PO-1', NULL)");
    EXPECT_EQ(rows("SELECT ShipmentID FROM Shipments WHERE ((select count(*) from POTable as p1"
                   " Where p1.PONumber = shipments.CustomerPO) = 0) ORDER BY 1"),
              "3;4");
}

TEST_F(SelectTest, UnionAndUnionAll)
{
    // The ORDER BY sorts the whole union, and the extra 'ABF' merges with the one already there.
    EXPECT_EQ(rows("SELECT Carrier FROM Shipments UNION SELECT 'ABF' ORDER BY Carrier"), "ABF;UPS");
    EXPECT_EQ(rows("SELECT Carrier FROM Shipments WHERE ShipmentID < 3 UNION ALL SELECT Carrier FROM Shipments WHERE ShipmentID = 1"),
              "ABF;ABF;ABF");
    // TOP applies to its own SELECT only, so the package row still follows.
    EXPECT_EQ(rows("SELECT TOP 1 ShipmentID FROM Shipments UNION ALL SELECT PackageID FROM [Packaging Table]"), "1;7");
    EXPECT_TRUE(translate("SELECT 1 UNION SELECT 2", db).select.compound);
}

TEST_F(SelectTest, ComputedColumnsAreNamedExprAndColumnsKeepTheirNames)
{
    // Only computed columns without an alias use up a number: Count(*) AS n takes none, and
    // Max(Quantity) is therefore Expr1002.
    EXPECT_EQ(names("SELECT Quantity * 2, ShipmentID, [Shipments].Customer, Quantity + 1, Count(*) AS n, Max(Quantity)"
                    " FROM Shipments GROUP BY ShipmentID, Customer, Quantity"),
              (QStringList{"Expr1000", "ShipmentID", "Customer", "Expr1001", "n", "Expr1002"}));
    EXPECT_EQ(names("SELECT Shipments.*, 'x' FROM Shipments").last(), QStringLiteral("Expr1000"));
    EXPECT_EQ(names("SELECT * FROM [Packaging Table]"), (QStringList{"PackageID", "L", "W", "H"}));
}

TEST_F(SelectTest, SelectListAliasesCanBeUsedElsewhere)
{
    // Twice is used in a later column and in WHERE, and More in ORDER BY. Quantities 500 and 40
    // give 1000 and 80; 30 gives 60 and fails the condition.
    EXPECT_EQ(rows("SELECT ShipmentID, Quantity * 2 AS Twice, Twice + 1 AS More FROM Shipments WHERE Twice > 70 ORDER BY More DESC"),
              "1|1000|1001;4|80|81");
}

TEST_F(SelectTest, PartsDescribeAPlainSelect)
{
    const auto parts = translate(ShipmentView + " WHERE Shipments.Late = Yes ORDER BY Shipments.ReqShipDate DESC", db).select;
    EXPECT_FALSE(parts.aggregate);
    EXPECT_FALSE(parts.compound);
    EXPECT_EQ(parts.baseTable, QStringLiteral("Shipments"));
    EXPECT_EQ(parts.baseQualifier, QStringLiteral("\"Shipments\""));
    EXPECT_TRUE(parts.from.startsWith(QLatin1String("\"Shipments\" LEFT JOIN \"Job Lookup Table\"")));
    // Yes becomes -1, the value in which the tables store true.
    EXPECT_EQ(parts.where, QStringLiteral("(\"Shipments\".\"Late\" = -1)"));
    EXPECT_EQ(parts.orderBy, QStringLiteral("\"Shipments\".\"ReqShipDate\" DESC"));
    // The engine rebuilds statements from the parts.
    EXPECT_EQ(text(db.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(parts.columns, parts.from, parts.where))).count(u';'), 0);

    const auto aliased = translate("SELECT DISTINCT TOP 3 s.Customer FROM Shipments AS s GROUP BY s.Customer HAVING Count(*) > 1", db).select;
    EXPECT_TRUE(aliased.distinct);
    EXPECT_TRUE(aliased.aggregate);
    EXPECT_EQ(aliased.limit, QStringLiteral("3"));
    // With an alias in FROM the qualifier is the alias, because the table's own name can no longer
    // be used in the statement.
    EXPECT_EQ(aliased.baseQualifier, QStringLiteral("\"s\""));
    EXPECT_EQ(aliased.groupBy, QStringLiteral("\"s\".\"Customer\" COLLATE tv_text"));
    // An aggregate function is enough to set the flag, even without GROUP BY.
    EXPECT_TRUE(translate("SELECT Count(*) FROM Shipments", db).select.aggregate);
    EXPECT_TRUE(translate("SELECT q.n FROM (SELECT 1 AS n) AS q", db).select.baseTable.isEmpty());
}

// Conversions and the text collation go on the side that is not a column of a known type,
// so that the column's index stays usable.
TEST_F(SelectTest, ComparisonsKeepTypedColumnsBare)
{
    const auto where = [&](const QString& condition) {
        return translate("SELECT ShipmentID FROM Shipments WHERE " + condition, db).select.where;
    };
    // A date literal is read month first and converted during translation, so 12/1/2026 is the
    // first of December.
    EXPECT_EQ(where("ReqShipDate >= '12/1/2026'"), QStringLiteral("(\"ReqShipDate\" >= '2026-12-01 00:00:00')"));
    // A parameter's value is not known yet, so its conversion is left to a function call at run
    // time. The column itself stays unwrapped.
    EXPECT_EQ(where("ReqShipDate >= [From]"), QStringLiteral("(\"ReqShipDate\" >= tv_asdate(?1))"));
    EXPECT_EQ(where("Quantity > [Least]"), QStringLiteral("(\"Quantity\" > ?1)"));
    EXPECT_EQ(where("Late = Yes"), QStringLiteral("(\"Late\" = -1)"));
    EXPECT_EQ(where("Customer = 'x'"), QStringLiteral("(\"Customer\" = 'x' COLLATE tv_text)"));
    // Mixes both forms: the lower bound is converted in advance and the upper one when bound.
    // Shipment 4 has a NULL date and never matches.
    EXPECT_EQ(text(db.query("SELECT ShipmentID FROM Shipments WHERE ReqShipDate Between '7/5/2006' And [To] ORDER BY ShipmentID",
                            {{"To", "7/6/2006"}})), "2;3");
}

TEST_F(SelectTest, NamesMatchWithoutRegardToCase)
{
    // The text value differs in case too: 'j-999' must find the stored 'J-999'.
    EXPECT_EQ(rows("select shipments.shipmentid from SHIPMENTS where [JOBNUM] = 'j-999'"), "2");
}

} // namespace
