/*
 * Drives PreparedStatement against a PostgreSQL server through the fixture's admin connection. The
 * tests bind parameters, then call run() for the number of rows changed or step() and column() to
 * read rows one at a time, with reset() before a statement is used again. They cover how values
 * are converted both ways, how results are streamed, how cached statements are shared, and what
 * reset() does to a half-read result. The tables a test needs are created at its start, and the
 * statements in it share one session, which several tests rely on.
 */
#include "../EngineErrors.h"
#include "ServerFixture.h"

#include "platform/engine/postgres/PreparedStatement.h"

#include <QDateTime>

#include <libpq-fe.h>

#include <cmath>
#include <limits>

using namespace engine;
using engine::postgres::PreparedStatement;

namespace {

// Text for failure messages, with the type name first because two values can look alike and differ
// only in type. Bytes are shown as hex, since they need not be readable text. In Qt 6 a variant
// holding a null QString is not itself null, so it prints as QString() and not as Null.
QString describe(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("Null");
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(value.typeName()),
                                        value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray().toHex())
                                                                               : value.toString());
}

} // namespace

class StatementTest : public ServerFixture {};

TEST_F(StatementTest, ValuesRoundTripThroughEveryColumnTypeInTheStorageForm)
{
    // The server types the engine's field types become, each written through a bound value
    // and read back as the file's statements give it.
    admin->exec(QStringLiteral(
        "CREATE TABLE kinds (id integer PRIMARY KEY, big bigint, whole integer, small smallint, yesno smallint, "
        "dbl double precision, sng real, money numeric(19,4), txt varchar(255), memo text, bin bytea, "
        "moment timestamp(0) without time zone, flag boolean)"));
    // Holds every byte from 0 to 255, so a conversion that stops at a zero byte or alters bytes
    // above 127 fails the comparison.
    const QByteArray everyByte = [] {
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
        return bytes;
    }();
    // Mixes two- and three-byte UTF-8 characters with an emoji outside the basic plane, which
    // QString stores as a surrogate pair. The closing é followed by a combining accent would
    // change if the text were decomposed on the way.
    const QString nonAscii = QStringLiteral("Grüße, Łódź – 日本 🚚 \u00e9\u0301");
    // The expected value also fixes the type that is read. Whole numbers come back as qint64
    // whatever the width of the column, and the column decides, not the bound value: qint64 3
    // written to dbl reads as the double 3.0, and true written to yesno reads as -1.
    const struct {
        const char* column;
        QVariant bound;
        QVariant read;
    } cases[] = {
        {"big", QVariant(), QVariant()},
        {"big", qint64(std::numeric_limits<qint64>::max()), qint64(std::numeric_limits<qint64>::max())},
        {"big", qint64(std::numeric_limits<qint64>::min()), qint64(std::numeric_limits<qint64>::min())},
        {"whole", 2147483647, qint64(2147483647)},
        {"whole", qint64(-2147483648LL), qint64(-2147483648LL)},
        {"whole", QVariant(), QVariant()},
        {"small", -32768, qint64(-32768)},
        {"yesno", true, qint64(-1)},
        {"yesno", false, qint64(0)},
        {"dbl", 0.1, 0.1},
        {"dbl", std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
        {"dbl", -std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min()},
        {"dbl", qint64(3), 3.0},
        {"dbl", QVariant(), QVariant()},
        {"sng", 1.5, 1.5},
        {"money", 99999999999.9999, 99999999999.9999},   // the server keeps 15 digits of a double
        {"money", -0.0001, -0.0001},
        {"money", 1234.5, 1234.5},
        {"money", qint64(0), 0.0},
        {"money", QVariant(), QVariant()},
        {"txt", QString(), QStringLiteral("")},          // a null string is empty text, as on the file
        {"txt", QStringLiteral(""), QStringLiteral("")},
        {"txt", nonAscii, nonAscii},
        {"memo", QString(QStringLiteral("line\nnext\ttab ")).repeated(2000), QString(QStringLiteral("line\nnext\ttab ")).repeated(2000)},
        {"bin", everyByte, everyByte},
        {"bin", QByteArray(""), QByteArray("")},
        {"bin", QVariant(), QVariant()},
        {"moment", QDate(100, 1, 1), QStringLiteral("0100-01-01 00:00:00")},
        {"moment", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), QStringLiteral("9999-12-31 23:59:59")},
        {"moment", QDateTime(QDate(1899, 12, 30), QTime(6, 0, 1)), QStringLiteral("1899-12-30 06:00:01")},
        {"moment", QDateTime(QDate(2024, 2, 29), QTime(12, 30, 45)), QStringLiteral("2024-02-29 12:30:45")},
        {"moment", QVariant(), QVariant()},
    };
    // A fresh key for each case lets a column appear many times while every select still finds
    // exactly its own row. The columns not named in the insert stay NULL.
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        const QString column = QString::fromLatin1(c.column);
        // A column name cannot be a parameter, so it is put into the text from the fixed table
        // above, while the value stays bound. arg() replaces only %1 and leaves $1 and $2 for the
        // server.
        PreparedStatement insert(*admin, QStringLiteral("INSERT INTO kinds (id, %1) VALUES ($1, $2)").arg(column));
        insert.bindAll({id, c.bound});
        EXPECT_EQ(insert.run(), 1);
        PreparedStatement select(*admin, QStringLiteral("SELECT %1 FROM kinds WHERE id = $1").arg(column));
        select.bind(1, id);
        // A failed assertion here ends the whole test, so the cases after it are not tried.
        ASSERT_TRUE(select.step()) << c.column;
        const QVariant read = select.column(0);
        // The type is compared on its own because QVariant equality converts between numbers: an
        // int 3 equals a double 3.0, and the next check alone would let a wrong type through.
        EXPECT_EQ(read.typeId(), c.read.typeId()) << c.column << " " << describe(c.bound).toStdString() << " read " << describe(read).toStdString();
        EXPECT_EQ(read, c.read) << c.column << " " << describe(c.bound).toStdString() << " read " << describe(read).toStdString();
        EXPECT_FALSE(select.step());
    }

    // The largest currency the server holds reads as the nearest double.
    admin->exec(QStringLiteral("INSERT INTO kinds (id, money) VALUES (999, 922337203685477.5807)"));
    // The amount was written as SQL text because it has 19 digits. Bound as a double it would be
    // cut to 15 digits on its way into the column, and the row would no longer hold the largest
    // value.
    PreparedStatement largest(*admin, QStringLiteral("SELECT money FROM kinds WHERE id = 999"));
    ASSERT_TRUE(largest.step());
    EXPECT_EQ(largest.column(0), QVariant(922337203685477.5807));

    // A bare day reads as its midnight; a server type with no storage form is refused.
    PreparedStatement day(*admin, QStringLiteral("SELECT DATE '2024-03-01', interval '1 day'"));
    ASSERT_TRUE(day.step());
    EXPECT_EQ(day.column(0), QVariant(QStringLiteral("2024-03-01 00:00:00")));
    // The refusal comes from reading the column, not from step(), so the other column of the same
    // row can still be read.
    EXPECT_EQ(engineErrorOf([&] { day.column(1); }), err::TypeMismatch);

    // A Yes/No the server holds as a boolean reads as -1/0 too.
    admin->exec(QStringLiteral("INSERT INTO kinds (id, flag) VALUES (1000, true), (1001, false)"));
    PreparedStatement flags(*admin, QStringLiteral("SELECT flag FROM kinds WHERE id >= 1000 ORDER BY id"));
    ASSERT_TRUE(flags.step());
    EXPECT_EQ(flags.column(0), QVariant(qint64(-1)));
    ASSERT_TRUE(flags.step());
    EXPECT_EQ(flags.column(0), QVariant(qint64(0)));
}

TEST_F(StatementTest, BoundTextIsNeverPartOfTheStatement)
{
    admin->exec(QStringLiteral("CREATE TABLE customers (name varchar(255))"));
    // Has quotes that would close a literal, a second statement, a comment mark, a parameter name
    // and a backslash. Put into the statement's text, it would change what the server runs; as a
    // bound value it must come back character for character.
    const QString hostile = QStringLiteral("O'Brien'); DROP TABLE customers; -- \" $1 \\ ' OR '1'='1");
    PreparedStatement insert(*admin, QStringLiteral("INSERT INTO customers (name) VALUES ($1)"));
    insert.bind(1, hostile);
    EXPECT_EQ(insert.run(), 1);
    insert.reset();
    insert.bind(1, QStringLiteral("Plain"));
    insert.run();

    // An aggregate without GROUP BY gives one row even when nothing matches, so step() succeeds
    // for both searches and the count tells them apart.
    PreparedStatement find(*admin, QStringLiteral("SELECT count(*), max(name) FROM customers WHERE name = $1"));
    find.bind(1, hostile);
    ASSERT_TRUE(find.step());
    EXPECT_EQ(find.column(0), QVariant(qint64(1)));
    EXPECT_EQ(find.column(1), QVariant(hostile));
    find.reset();
    // As part of the text this condition would hold for both rows and count 2. As a value it is a
    // name that no row has, so the count is 0.
    find.bind(1, QStringLiteral("x' OR '1'='1"));
    ASSERT_TRUE(find.step());
    EXPECT_EQ(find.column(0), QVariant(qint64(0)));
}

TEST_F(StatementTest, ALargeResultStreamsAsItIsSteppedAndOtherStatementsMayRunMeanwhile)
{
    // The division fails only at the 300 000th row: rows before it reach the caller first,
    // which they could not if the result were read whole.
    PreparedStatement failingLate(*admin, QStringLiteral("SELECT n, 1 / (300000 - n) FROM generate_series(1, 400000) AS n"));
    ASSERT_TRUE(failingLate.step());
    EXPECT_EQ(failingLate.column(0), QVariant(qint64(1)));
    // Starts at 1 for the row already stepped to. Rows 1 to 299999 have a divisor of at least 1,
    // and row 300000 divides by zero, so the count must stop at 299999.
    qint64 rows = 1;
    EXPECT_EQ(engineErrorOf([&] {
                  while (failingLate.step())
                      ++rows;
              }),
              11);   // division by zero
    EXPECT_EQ(rows, 299999);

    // A statement still streaming while others use the connection keeps its rows.
    admin->exec(QStringLiteral("CREATE TABLE numbers AS SELECT n FROM generate_series(1, 100000) AS n"));
    PreparedStatement walk(*admin, QStringLiteral("SELECT n FROM numbers ORDER BY n"));
    // Runs on the same connection as the walk, which is still in the middle of its result whenever
    // the lookup is stepped.
    PreparedStatement& lookup = admin->cached(QStringLiteral("SELECT n * 2 FROM numbers WHERE n = $1"));
    qint64 expected = 0, doubled = 0;
    while (walk.step()) {
        ++expected;
        // Checking each number in order shows a lost, repeated or swapped row at once, where a
        // final count might not.
        ASSERT_EQ(walk.column(0), QVariant(expected));
        // True five times in 100000 rows, so the lookups add up to 2 * 300000 = 600000.
        if (expected % 20000 == 0) {
            lookup.reset();
            lookup.bind(1, expected);
            ASSERT_TRUE(lookup.step());
            doubled += lookup.columnInt(0);
        }
    }
    EXPECT_EQ(expected, 100000);
    EXPECT_EQ(doubled, 2 * (20000 + 40000 + 60000 + 80000 + 100000));
}

TEST_F(StatementTest, KeptStatementsArePreparedOnceAndServeEveryTypeOfValue)
{
    admin->exec(QStringLiteral("CREATE TABLE amounts (id integer, amount double precision)"));
    PreparedStatement& insert = admin->cached(QStringLiteral("INSERT INTO amounts (id, amount) VALUES ($1, $2)"));
    // Compares addresses: asking again with the same text must give the same object, not an equal
    // one.
    EXPECT_EQ(&insert, &admin->cached(QStringLiteral("INSERT INTO amounts (id, amount) VALUES ($1, $2)")));
    // The second value is in turn a double, a null, a whole number and a double, so the one kept
    // statement has to cope with a parameter that changes type between runs.
    const std::vector<std::vector<QVariant>> rows = {{1, 2.5}, {2, QVariant()}, {3, qint64(7)}, {4, 0.25}};
    for (const auto& row : rows) {
        insert.reset();
        insert.bindAll(row);
        EXPECT_EQ(insert.run(), 1);
    }
    EXPECT_EQ(insert.parameterCount(), 2);
    // A double and a whole number for the same parameter: one server statement for each.
    PGresult* prepared = PQexec(admin->handle(), "SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE 'INSERT INTO amounts%'");
    // PQgetvalue points into the result, so the text is copied and compared before PQclear frees
    // it.
    EXPECT_EQ(QByteArray(PQgetvalue(prepared, 0, 0)), QByteArray("2"));
    PQclear(prepared);

    PreparedStatement total(*admin, QStringLiteral("SELECT sum(amount) AS total, count(amount) FROM amounts"));
    EXPECT_EQ(total.columnCount(), 2);   // known before any row is read
    EXPECT_EQ(total.columnName(0), QStringLiteral("total"));
    ASSERT_TRUE(total.step());
    // 2.5 + 7 + 0.25 = 9.75. Both sum and count(amount) pass over the null, which is why the count
    // is 3 for four rows.
    EXPECT_EQ(total.column(0), QVariant(9.75));
    EXPECT_EQ(total.column(1), QVariant(qint64(3)));

    PreparedStatement update(*admin, QStringLiteral("UPDATE amounts SET amount = amount + 1 WHERE amount IS NOT NULL"));
    EXPECT_EQ(update.run(), 3);
    EXPECT_EQ(admin->changes(), 3);
    admin->exec(QStringLiteral("DELETE FROM amounts WHERE id > 2"));
    // The rows with ids 3 and 4. changes() follows statements run through exec() as well as those
    // run through a PreparedStatement.
    EXPECT_EQ(admin->changes(), 2);
}

TEST_F(StatementTest, AReadAbandonedHalfWayLeavesTheConnectionAndItsTransactionAsTheyWere)
{
    admin->exec(QStringLiteral("CREATE TABLE notes (id integer)"));
    const QString manyRows = QStringLiteral("SELECT n, repeat('x', 200) FROM generate_series(1, 2000000) AS n");
    // The result is about 400 MB if read whole, so giving it up after a few rows has to work
    // without fetching the rest. A failed assertion inside the lambda leaves only the lambda, not
    // the test.
    const auto abandonAfter = [&](int rows) {
        PreparedStatement read(*admin, manyRows);
        for (int i = 0; i < rows; ++i)
            ASSERT_TRUE(read.step());
        read.reset();
    };
    abandonAfter(50);
    EXPECT_FALSE(admin->inTransaction());

    // Inside a transaction the rest is read to the end instead: the work before it stays.
    admin->exec(QStringLiteral("BEGIN; INSERT INTO notes VALUES (1)"));
    {
        // PostgreSQL treats a cancelled query as an error, and an error aborts the open
        // transaction. Cancelling this read would therefore lose the row inserted just before it.
        PreparedStatement read(*admin, QStringLiteral("SELECT n FROM generate_series(1, 5000) AS n"));
        ASSERT_TRUE(read.step());
        read.reset();
    }
    EXPECT_TRUE(admin->inTransaction());
    admin->exec(QStringLiteral("INSERT INTO notes VALUES (2); COMMIT"));

    // An action statement with rows to return runs to its end when they are not read.
    PreparedStatement insert(*admin, QStringLiteral("INSERT INTO notes SELECT n FROM generate_series(3, 100000) AS n RETURNING id"));
    ASSERT_TRUE(insert.step());
    insert.reset();
    PreparedStatement count(*admin, QStringLiteral("SELECT count(*) FROM notes"));
    ASSERT_TRUE(count.step());
    // Rows 1 and 2 from the transaction and 99998 from the insert, 3 to 100000. A smaller count
    // would mean that one of the two was lost.
    EXPECT_EQ(count.column(0), QVariant(qint64(100000)));
}
