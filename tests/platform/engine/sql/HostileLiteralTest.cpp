/*
 * Feeds random mixtures of quotes, brackets, comment marks and placeholder signs to the SQL
 * translator and checks that they stay data. HostileTexts makes the texts, dialectLiteral writes
 * them as the dialect would, and the fixture compares what the translated statement stores or
 * returns with the same value bound as a parameter. expectShape only prepares a translation;
 * db.query then runs it. The fixture's tests call reset() in each round they check, so no round
 * depends on rows left by an earlier one.
 */
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

using engine::sql::quoteText;
using engine::sql::translate;

namespace {

// Texts made of the pieces that break naive SQL building.
class HostileTexts {
public:
    // The seed is fixed by each test, so a failing text turns up again in the next run with the
    // same standard library.
    explicit HostileTexts(unsigned seed) : random_(seed) {}

    QString next()
    {
        static const QStringList pieces = {
            "'", "\"", "''", "\"\"", "'\"", "[", "]", "[Name]", "#", "#7/4/2006#", ";", "--", "/*", "*/", "\n", "\r\n", "\t",
            "\\", "\\'", "%", "*", "?", "?1", ":x", "@x", "$1", "_", " ", "  ", "a", "Z", "0", "42", "é", "ß", "€", "日本",
            "🚚", "\u00a0", "' OR '1'='1", "\" OR \"\"=\"", "'); DELETE FROM T; --", "\"; DROP TABLE T; --", "NULL",
            "SELECT", " UNION SELECT ", "&", "\" & [Name] & \"", "' & Name & '", "(", ")", ",", "X'00'", "||", "%1", "%2", "%L1", "$&",
        };
        // Zero pieces is a valid draw, so the empty text is among the values tested.
        std::uniform_int_distribution<int> length(0, 10);
        std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
        QString text;
        for (int n = length(random_); n > 0; --n)
            text += pieces[piece(random_)];
        return text;
    }
    // Draws from the same generator as next(), so adding or removing a coin() call changes all the
    // texts that follow.
    bool coin() { return std::uniform_int_distribution<int>(0, 1)(random_) == 1; }

private:
    std::mt19937 random_;
};

// The program writes a literal in either form of the dialect.
QString dialectLiteral(const QString& value, bool doubleQuoted)
{
    if (!doubleQuoted)
        return quoteText(value);
    QString doubled = value;
    // A double quote inside is written twice, so a"b becomes "a""b".
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

class HostileLiteralTest : public ::testing::Test {
protected:
    void SetUp() override { db.exec("CREATE TABLE T (Id INTEGER PRIMARY KEY, Name TEXT)"); }

    // Restores rows 1 and 2 and stores `value` as row 3, bound rather than printed.
    void reset(const QString& value)
    {
        db.exec("DELETE FROM T; INSERT INTO T VALUES (1, 'alpha'), (2, 'beta')");
        db.run("INSERT INTO T VALUES (3, ?1)", {value});
    }

    // The translated statement must be one statement with no placeholders, with the
    // expected number of result columns, and reading or writing as its template does.
    void expectShape(const QString& dialect, int columns, bool readOnly)
    {
        // The bytes stay in a named variable because `tail` points into them after the prepare.
        const QString sql = translate(dialect, db).sql;
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &statement, &tail), SQLITE_OK)
            << sql.toStdString();
        // SQLite compiles only the first statement and leaves `tail` at the rest. Text that
        // escaped its quotes and began a second statement would show up here.
        EXPECT_EQ(QByteArray(tail), QByteArray()) << sql.toStdString();
        // A ?, :x, @x or $1 from the value counts as a parameter only if it ended up outside the
        // quotes.
        EXPECT_EQ(sqlite3_bind_parameter_count(statement), 0) << sql.toStdString();
        EXPECT_EQ(sqlite3_column_count(statement), columns) << sql.toStdString();
        EXPECT_EQ(sqlite3_stmt_readonly(statement) != 0, readOnly) << sql.toStdString();
        sqlite3_finalize(statement);
    }

    QString names() { return text(db.run("SELECT Id, Name FROM T ORDER BY Id")); }

    TestDatabase db;
};

TEST_F(HostileLiteralTest, LiteralsArriveAsExactlyOneValueAndLeaveTheStatementAlone)
{
    HostileTexts texts(20260704);
    for (int round = 0; round < 3000; ++round) {
        const QString value = texts.next();
        const QString literal = dialectLiteral(value, texts.coin());
        SCOPED_TRACE(value.toStdString());
        // Row 3 gets the value through a binding, so it is a reference that owes nothing to the
        // quoting under test.
        reset(value);
        const QString before = names();

        const QString where = QStringLiteral("SELECT Id FROM T WHERE Name = %1").arg(literal);
        expectShape(where, 1, true);
        EXPECT_EQ(text(db.query(where)), QStringLiteral("3"));

        const QString echo = QStringLiteral("SELECT Id, %1 AS Echo FROM T WHERE Id = 1").arg(literal);
        expectShape(echo, 2, true);
        const Rows echoed = db.query(echo);
        ASSERT_EQ(echoed.size(), 1u);
        EXPECT_EQ(echoed[0][1].toString(), value);

        // Both literals go into one arg() call, which fills the places in a single pass and leaves
        // a %1 or %2 inside the value as it is.
        const QString in = QStringLiteral("SELECT Id FROM T WHERE Name IN (%1, %2) ORDER BY Id")
                               .arg(dialectLiteral(QStringLiteral("beta"), texts.coin()), literal);
        expectShape(in, 1, true);
        EXPECT_EQ(text(db.query(in)), QStringLiteral("2;3"));
        // None of the reads above may have changed a row.
        EXPECT_EQ(names(), before);

        // TOP 1 belongs to the first SELECT alone. A limit over the whole union would lose row 2.
        const QString topped = QStringLiteral("SELECT TOP 1 Id FROM T WHERE Name = %1 UNION ALL SELECT Id FROM T WHERE Id = 2")
                                   .arg(literal);
        expectShape(topped, 1, true);
        EXPECT_EQ(text(db.query(topped)), QStringLiteral("3;2"));

        const QString insert = QStringLiteral("INSERT INTO T (Id, Name) VALUES (4, %1)").arg(literal);
        // Preparing does not execute, so the row with Id 4 is inserted once, by db.query below.
        expectShape(insert, 0, false);
        db.query(insert);
        EXPECT_EQ(db.run("SELECT Name FROM T WHERE Id = 4").at(0).at(0).toString(), value);
        EXPECT_EQ(db.run("SELECT Count(*) FROM T").at(0).at(0).toInt(), 4);

        const QString update = QStringLiteral("UPDATE T SET Name = %1 WHERE Id = 1").arg(literal);
        expectShape(update, 0, false);
        db.query(update);
        // Row 1 was updated, row 3 was bound by reset() and row 4 was inserted, so these three
        // match the value while row 2 keeps its own.
        EXPECT_EQ(text(db.run("SELECT Id FROM T WHERE Name = ?1 ORDER BY Id", {value})), QStringLiteral("1;3;4"));
        EXPECT_EQ(db.run("SELECT Name FROM T WHERE Id = 2").at(0).at(0).toString(), QStringLiteral("beta"));
    }
}

TEST_F(HostileLiteralTest, BracketedNamesBecomeExactlyOneIdentifierOrParameter)
{
    HostileTexts texts(1728);
    for (int round = 0; round < 2000; ++round) {
        // A closing bracket would end the bracketed name early, so it is taken out.
        QString name = texts.next().remove(u']');
        // Blank names are skipped, and so are Id and Name in any case, because they would resolve
        // to columns of T instead of becoming parameters.
        if (name.trimmed().isEmpty() || name.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            continue;
        SCOPED_TRACE(name.toStdString());
        reset(QStringLiteral("gamma"));

        const QString aliased = QStringLiteral("SELECT Id AS [%1] FROM T WHERE Id = 2").arg(name);
        expectShape(aliased, 1, true);
        EXPECT_EQ(db.columnNames(translate(aliased, db).sql), QStringList{name});

        const QString asked = QStringLiteral("SELECT Id FROM T WHERE Name = [%1]").arg(name);
        EXPECT_EQ(translate(asked, db).parameters, QStringList{name});
        EXPECT_EQ(text(db.query(asked, {{name, QStringLiteral("gamma")}})), QStringLiteral("3"));
    }
}

TEST(QuotedLiterals, QuoteTextAndQuoteIdentifierRoundTripThroughSqlite)
{
    TestDatabase db;
    HostileTexts texts(42);
    for (int round = 0; round < 2000; ++round) {
        const QString value = texts.next();
        // The value may itself contain %2, which a second, chained arg() would replace. The added
        // x keeps the identifier from being empty when the value is.
        const Rows rows = db.run(QStringLiteral("SELECT %1 AS %2").arg(quoteText(value), engine::sql::quoteIdentifier(value + "x")));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].toString(), value);
        EXPECT_EQ(db.columnNames(QStringLiteral("SELECT 1 AS %1").arg(engine::sql::quoteIdentifier(value + "x"))),
                  QStringList{value + "x"});
    }
}

} // namespace
