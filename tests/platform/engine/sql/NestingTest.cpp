// Statements of any depth: the engine reads what it can and refuses the rest as too
// complex (3360) instead of running out of stack.

#include "ShipmentTables.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using engine::sql::SyntaxError;
using engine::sql::translate;

namespace {

// Latin-1 is enough because the pieces passed in are plain ASCII SQL.
QString times(const char* piece, int count) { return QString::fromLatin1(piece).repeated(count); }

// "first <joiner> second <joiner> ..." with `term` numbered from 1.
QString chain(const char* term, const char* joiner, int count)
{
    // Each %1 in `term` takes the running number, so chain("'%1'", " & ", 3) gives '1' & '2' &
    // '3'.
    QStringList terms;
    for (int i = 1; i <= count; ++i)
        terms << QString::fromLatin1(term).arg(i);
    return terms.join(QString::fromLatin1(joiner));
}

// Returns 0 when the statement translates and the error number when it is refused. Nothing is run.
// A SyntaxError with another message also fails the calling test, while an exception of another
// type is not caught here.
int errorOf(const QString& statement, const TestDatabase& db)
{
    try {
        translate(statement, db);
    } catch (const SyntaxError& error) {
        EXPECT_EQ(error.text(), "Query is too complex.") << error.number();
        return error.number();
    }
    return 0;
}

} // namespace

TEST(Nesting, DeepStatementsAreTooComplexNotACrash)
{
    TestDatabase db{ShipmentTables};
    // Leaves its parenthesis open. The case below opens one itself and repeats this 2999 times,
    // which the 3000 closing parentheses balance.
    const QString subquery = QStringLiteral("SELECT Quantity FROM Shipments WHERE Quantity IN (");
    struct Case {
        const char* what;
        QString statement;
    };
    // The sizes differ because the limit is not the same for all operators: 1 000 terms joined by
    // + or = are already refused here, while 1 000 And or Or terms must still run in
    // LongChainsWithinTheLimitStillRun. A change to the limits has to satisfy both tests.
    const Case cases[] = {
        {"5 000 parentheses", "SELECT " + times("(", 5000) + "1" + times(")", 5000) + " AS X"},
        {"Not 20 000 times", "SELECT * FROM Shipments WHERE " + times("NOT ", 20000) + "Late"},
        {"unary minus 30 000 times", "SELECT " + times("-", 30000) + "1 AS X"},
        {"Len( 5 000 times", "SELECT " + times("Len(", 5000) + "'a'" + times(")", 5000) + " AS X"},
        {"3 000 nested subqueries", "SELECT * FROM Shipments WHERE Quantity IN (" + subquery.repeated(2999)
                                         + "SELECT 1" + times(")", 3000)},
        {"7 000 And terms", "SELECT * FROM Shipments WHERE " + chain("Quantity <> %1", " AND ", 7000)},
        {"7 000 Or terms", "SELECT * FROM Shipments WHERE " + chain("Quantity = %1", " OR ", 7000)},
        {"20 000 + terms", "SELECT " + chain("%1", " + ", 20000) + " AS X"},
        {"1 000 + terms, read but too deep to print", "SELECT " + chain("%1", " + ", 1000) + " AS X"},
        {"1 000 comparisons, read but too deep to print", "SELECT " + chain("%1", " = ", 1000) + " AS X"},
        {"10 000 & terms", "SELECT " + chain("'%1'", " & ", 10000) + " AS X"},
        {"3 000 nested joins", "SELECT * FROM " + times("(", 3000) + "Shipments"
                                   + times(" INNER JOIN POTable ON 1 = 1)", 3000)},
        {"a filter of 5 000 parentheses", "SELECT * FROM Shipments WHERE " + times("(", 5000) + "Late" + times(")", 5000)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.statement, db), 3360) << c.what;
}

TEST(Nesting, SavedQueriesStackedTooDeepAreTooComplex)
{
    // Each query alone is well within the limit; reading the last one inlines them all,
    // each in the innermost subquery of the next.
    TestDatabase db{ShipmentTables};
    // One opening IN plus 40 repeated ones make 41 levels, closed by the 41 parentheses at the
    // end. The %1 in the innermost SELECT is the table or query that the level below provides.
    const QString nested = "SELECT Quantity FROM Shipments WHERE Quantity IN ("
        + times("SELECT Quantity FROM Shipments WHERE Quantity IN (", 40) + "SELECT Quantity FROM %1" + times(")", 41);
    db.saveQuery("Q0", nested.arg("Shipments"));
    // Shows that a single query of this shape is accepted, so the refusal at the end comes from
    // the stacking.
    EXPECT_EQ(errorOf("SELECT * FROM Q0", db), 0);
    // Q1 reads Q0, Q2 reads Q1, and so on. Reading Q60 therefore unfolds 61 queries of 41 levels,
    // about 2 500 in all.
    for (int i = 1; i <= 60; ++i)
        db.saveQuery(QStringLiteral("Q%1").arg(i), nested.arg(QStringLiteral("Q%1").arg(i - 1)));
    EXPECT_EQ(errorOf("SELECT * FROM Q60", db), 3360);
}

TEST(Nesting, LongChainsWithinTheLimitStillRun)
{
    TestDatabase db{ShipmentTables};
    struct Case {
        const char* what;
        QString statement;
        QString rows;
    };
    // The quantities are 500, 20, 30 and 40, all between 1 and 1000, so the And chain excludes
    // every row and the Or chain finds all 4. In the mixed case the late shipment 2 passes each
    // bracket and shipment 1 passes through the last Or, which gives 2. True is -1 as a value.
    const Case cases[] = {
        {"1 000 And terms", "SELECT Count(*) FROM Shipments WHERE " + chain("Quantity <> %1", " AND ", 1000), "0"},
        {"1 000 Or terms", "SELECT Count(*) FROM Shipments WHERE " + chain("Quantity = %1", " OR ", 1000), "4"},
        {"And and Or mixed", "SELECT Count(*) FROM Shipments WHERE " + chain("(Quantity = %1 OR Late)", " AND ", 500)
                                  + " OR Quantity = 500", "2"},
        {"200 parentheses", "SELECT " + times("(", 200) + "7" + times(")", 200) + " AS X", "7"},
        {"a value of 1 000 And terms", "SELECT " + chain("%1 > 0", " AND ", 1000) + " AS X", "-1"},
    };
    for (const Case& c : cases) {
        // Caught inside the loop so that a case that throws is reported by name and the remaining
        // cases still run.
        try {
            EXPECT_EQ(text(db.query(c.statement)), c.rows) << c.what;
        } catch (const std::exception& error) {
            ADD_FAILURE() << c.what << ": " << error.what();
        }
    }
}
