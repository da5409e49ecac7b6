/*
 * Checks crosstab queries, whose columns depend on the data and which therefore take two
 * statements. The helper crosstab goes the whole way: translate splits the dialect text,
 * pivotValuesSql fetches the headings unless the query fixes them, and crosstabSql builds the
 * final SELECT with a column for each heading. Column names are compared apart from the rows,
 * since text shows only values.
 */
#include "TestDatabase.h"

#include <gtest/gtest.h>

using engine::sql::Crosstab;
using engine::sql::crosstabSql;
using engine::sql::pivotHeading;
using engine::sql::Statement;
using engine::sql::translate;

namespace {

class CrosstabTest : public ::testing::Test {
protected:
    // Runs a crosstab as the engine does: headings first, then the final SELECT.
    Rows crosstab(const QString& dialect, const QVariantList& values = {}, QStringList* columns = nullptr)
    {
        const Statement statement = translate(dialect, db);
        EXPECT_EQ(statement.kind, Statement::Kind::Crosstab);
        QVariantList headings = statement.crosstab.fixedHeadings;
        // Headings listed with IN replace the first statement; pivotValuesSql is empty then, so
        // there is nothing to run.
        if (!statement.crosstab.headingsFixed)
            for (const Row& row : db.run(statement.crosstab.pivotValuesSql, values))
                headings << row[0];
        const QString sql = crosstabSql(statement.crosstab, headings);
        if (columns)
            *columns = db.columnNames(sql);
        // Both statements get the same values, so they must take the same parameters in the same
        // order.
        return db.run(sql, values);
    }

    TestDatabase db{QStringLiteral(
        "CREATE TABLE S (Day DATETIME, Reason TEXT COLLATE NOCASE, Late BOOLEAN);"
        "INSERT INTO S VALUES ('2006-07-03 00:00:00', NULL, 0), ('2006-07-03 00:00:00', 'Weather', -1),"
        " ('2006-07-04 00:00:00', 'Weather', -1), ('2006-07-04 00:00:00', 'Truck''s late', -1),"
        " ('2006-07-04 00:00:00', NULL, -1), ('2006-07-05 00:00:00', 'Weather', -1);")};
};

TEST_F(CrosstabTest, NullHeadingIsNamedAngleBracketsAndCountsPerHeading)
{
    QStringList columns;
    const Rows rows = crosstab("TRANSFORM Count(S.Late) AS n SELECT S.Day, Count(*) AS Scheduled FROM S"
                               " WHERE S.Day <= #7/4/2006# GROUP BY S.Day ORDER BY S.Day PIVOT S.Reason",
                               {}, &columns);
    EXPECT_EQ(columns, (QStringList{"Day", "Scheduled", "<>", "Truck's late", "Weather"}));
    // Count(S.Late) counts values that are not null, so the row with Late 0 on 3 July still
    // counts. That day has one row without a reason and one for Weather, giving 2|1|0|1.
    EXPECT_EQ(text(rows), QStringLiteral("2006-07-03 00:00:00|2|1|0|1;2006-07-04 00:00:00|3|1|1|1"));
}

TEST_F(CrosstabTest, PivotValuesComeNullFirstInAscendingOrder)
{
    const Statement statement = translate("TRANSFORM Count(*) SELECT Day FROM S GROUP BY Day PIVOT Reason", db);
    EXPECT_EQ(text(db.run(statement.crosstab.pivotValuesSql)), QStringLiteral("NULL;Truck's late;Weather"));
    EXPECT_EQ(statement.crosstab.valueFunction, QStringLiteral("count"));
    EXPECT_EQ(statement.crosstab.valueArgument, QStringLiteral("*"));
    // The final SELECT can't be written before the headings are known, so sql stays empty here.
    // With fixed headings it is ready right after translation.
    EXPECT_TRUE(statement.sql.isEmpty());
}

TEST_F(CrosstabTest, ParametersReachBothStatements)
{
    const Rows rows = crosstab("PARAMETERS LoDate DateTime, HiDate DateTime; TRANSFORM Sum(IIf(Late, 1, 0)) AS n SELECT Day FROM S"
                               " WHERE Day BETWEEN [LoDate] AND [HiDate] GROUP BY Day PIVOT Reason",
                               {"2006-07-05 00:00:00", "2006-07-05 00:00:00"});
    // The single value column shows that the dates limit the heading query too; without them, the
    // NULL and "Truck's late" rows of earlier days would add columns.
    EXPECT_EQ(text(rows), QStringLiteral("2006-07-05 00:00:00|1"));
}

TEST_F(CrosstabTest, FixedHeadingsKeepTheirOrder)
{
    QStringList columns;
    const Rows rows = crosstab("TRANSFORM Count(*) SELECT Day FROM S GROUP BY Day PIVOT Reason IN ('Weather', 'Snow', Null)", {},
                               &columns);
    EXPECT_EQ(columns, (QStringList{"Day", "Weather", "Snow", "<>"}));
    // Snow has no rows but keeps its column with 0. "Truck's late" is not listed, so that row of 4
    // July is counted nowhere, although the day itself stays.
    EXPECT_EQ(text(rows), QStringLiteral("2006-07-03 00:00:00|1|0|1;2006-07-04 00:00:00|1|0|1;2006-07-05 00:00:00|1|0|0"));
    const Statement statement = translate("TRANSFORM Count(*) SELECT Day FROM S GROUP BY Day PIVOT Reason IN ('Weather')", db);
    EXPECT_TRUE(statement.crosstab.pivotValuesSql.isEmpty());
    EXPECT_EQ(statement.sql, crosstabSql(statement.crosstab, {QStringLiteral("Weather")}));
}

TEST_F(CrosstabTest, HeadingsArePrintedAsLiteralsNeverRaw)
{
    // The stored reason holds a single and a double quote, so it would break out of a literal or a
    // column name if printed as it is. Its full text as the last column and a count of 1 show that
    // both uses are quoted.
    db.exec("INSERT INTO S VALUES ('2006-07-06 00:00:00', 'x'') OR 1=1 --\"', -1)");
    QStringList columns;
    const Rows rows = crosstab("TRANSFORM Count(*) SELECT Day FROM S WHERE Day = #7/6/2006# GROUP BY Day PIVOT Reason", {}, &columns);
    EXPECT_EQ(columns.last(), QStringLiteral("x') OR 1=1 --\""));
    EXPECT_EQ(text(rows), QStringLiteral("2006-07-06 00:00:00|1"));
}

TEST_F(CrosstabTest, NumericHeadingsMatchTheirValues)
{
    // The product overflows a double and is stored as infinity. Its heading "inf" must still find
    // row b, just as "2" must find the value 2 in a DOUBLE column.
    db.exec("CREATE TABLE N (Day TEXT, Size DOUBLE); INSERT INTO N VALUES ('a', 1.5), ('a', 2), ('b', 1e300 * 1e300)");
    QStringList columns;
    const Rows rows = crosstab("TRANSFORM Count(*) SELECT Day FROM N GROUP BY Day PIVOT Size", {}, &columns);
    EXPECT_EQ(columns, (QStringList{"Day", "1.5", "2", "inf"}));
    EXPECT_EQ(text(rows), QStringLiteral("a|1|1|0;b|0|0|1"));
}

TEST_F(CrosstabTest, PivotHeadingOfNullIsAngleBrackets)
{
    EXPECT_EQ(pivotHeading(QVariant()), QStringLiteral("<>"));
    EXPECT_EQ(pivotHeading(QStringLiteral("Weather")), QStringLiteral("Weather"));
    EXPECT_EQ(pivotHeading(qint64(7)), QStringLiteral("7"));
}

TEST_F(CrosstabTest, RowSourceMayBeAUnionSubquery)
{
    QStringList columns;
    const Rows rows = crosstab(
        "TRANSFORM Sum(U.LateCount) AS n SELECT U.Day, Count(*) AS Scheduled FROM (SELECT Day, IIf(Late = Yes, 1, 0) AS LateCount,"
        " Reason FROM S UNION ALL SELECT Null, 0, 'Strike') AS U GROUP BY U.Day HAVING U.Day IS NOT NULL ORDER BY U.Day PIVOT U.Reason",
        {}, &columns);
    EXPECT_EQ(columns, (QStringList{"Day", "Scheduled", "<>", "Strike", "Truck's late", "Weather"}));
    // HAVING removes the group without a day but not its heading, so Strike remains as a column.
    // Sum over no rows gives NULL, unlike Count with its 0, whereas "<>" shows 0 because 3 July
    // has such a row that was not late.
    EXPECT_EQ(text(Rows{rows.front()}), QStringLiteral("2006-07-03 00:00:00|2|0|NULL|NULL|1"));
}

} // namespace
