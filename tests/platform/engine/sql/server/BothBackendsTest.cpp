// The same dialect statements on a file and on a database server give the same values:
// printed for SQLite and run on a SQLite database with the engine's functions, printed for
// the server and run on a database prepared by the server schema.

#include "../TestDatabase.h"
#include "SameRows.h"
#include "ServerDatabase.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/postgres/ServerSchema.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"
#include "platform/engine/sql/Translator.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using engine::sql::Dialect;
using engine::sql::Options;
using engine::sql::Statement;
using engine::sql::translate;

namespace {

// Every field type, written through the dialect's own statements on both sides.
const char* const Schema[] = {
    "CREATE TABLE Items (ItemID COUNTER PRIMARY KEY, Name TEXT(40), Code TEXT(10), Qty LONG, Small INTEGER, Tiny BYTE, "
    "Price CURRENCY, Weight DOUBLE, Due DATETIME, Done YESNO, Note MEMO)",
    "CREATE TABLE Groups (Code TEXT(10), Title TEXT(40))",
};

// The counter numbers the Items rows 1 to 7 in this order, and the expected keys in the tests
// below rest on that, so a new row belongs after the last Items row and an existing one keeps its
// place. Item 6 leaves Name, Qty and the columns it doesn't list Null. Codes 'a1' and 'A1' in
// Groups are equal without regard to case, so an item with code a1 joins to two groups; c3 has no
// group and d4 no item.
const char* const Rows_[] = {
    "INSERT INTO Items (Name, Code, Qty, Small, Tiny, Price, Weight, Due, Done, Note) "
    "VALUES ('Bracket', 'a1', 500, 3, 7, 12.5, 1.25, #7/4/2006#, True, 'first')",
    "INSERT INTO Items (Name, Code, Qty, Small, Tiny, Price, Weight, Due, Done, Note) "
    "VALUES ('Ärger', 'b2', 20, -4, 0, 3.1, 2.5, '7/5/2006', False, Null)",
    "INSERT INTO Items (Name, Code, Qty, Small, Tiny, Price, Weight, Due, Done, Note) "
    "VALUES ('ärger', 'a1', 500, 5, 255, 0, 0.1, '2006-07-06 13:30:00', 1, 'third')",
    "INSERT INTO Items (Name, Code, Qty, Small, Tiny, Price, Weight, Due, Done, Note) "
    "VALUES ('50% off', 'c3', 30, 0, 1, 1.005, 10, Null, 0, 'x')",
    "INSERT INTO Items (Name, Code, Qty, Small, Tiny, Price, Weight, Due, Done, Note) "
    "VALUES ('a_b', 'b2', 40, 1, 2, 2, 3, #12/31/2006 11:59:59 PM#, -1, Null)",
    "INSERT INTO Items (Name, Code, Qty, Done, Note) VALUES (Null, 'c3', Null, False, 'x')",
    "INSERT INTO Items (Name, Code, Qty, Small, Tiny, Price, Weight, Due, Done, Note) "
    "VALUES ('x.y', 'a1', 7, 2, 3, 4, 5, #2/29/2008#, False, 'first')",
    "INSERT INTO Groups (Code, Title) VALUES ('a1', 'Alpha')",
    "INSERT INTO Groups (Code, Title) VALUES ('A1', 'Alpha again')",
    "INSERT INTO Groups (Code, Title) VALUES ('b2', 'Beta')",
    "INSERT INTO Groups (Code, Title) VALUES ('d4', 'Delta')",
};

// The file, which is also the catalog of both; it knows the primary keys and spells the
// tables' names, as the server's catalog does.
class KeyedDatabase : public TestDatabase {
public:
    // Looks the name up without regard to case and returns it as the table was created, so "ITEMS"
    // gives "Items". A name that is no table comes back unchanged.
    QString tableName(const QString& table) const override
    {
        // The catalog's methods are const while run() is not, hence the cast; the query itself
        // changes nothing.
        const Rows rows = const_cast<KeyedDatabase*>(this)->run(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"), {table});
        return rows.empty() ? table : rows.front().front().toString();
    }

    // The key columns in key order, or an empty list for a table without a primary key, such as
    // Groups.
    QStringList primaryKey(const QString& table) const override
    {
        QStringList key;
        for (const Row& row : const_cast<KeyedDatabase*>(this)->run(
                 QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk"), {table}))
            key << row[0].toString();
        return key;
    }
};

// The file and the server database are made once and shared by the whole suite. The tests read
// Items and Groups without changing them, and those that write create their own table and drop it
// at the end. A test that altered the shared rows or left a table behind would disturb the ones
// that run after it.
class BothBackendsTest : public ::testing::Test {
protected:
    // The file has to exist before the first statement goes to the server, because the server's
    // SQL is translated against the file's catalog. The tables come before the rows for the same
    // reason.
    static void SetUpTestSuite()
    {
        file = std::make_unique<KeyedDatabase>();
        // The process id in the database name keeps two test runs on one server apart.
        server = std::make_unique<ServerDatabase>(
            QStringLiteral("tv_both_%1").arg(QCoreApplication::applicationPid()));
        for (const char* statement : Schema)
            onBoth(QString::fromUtf8(statement));
        for (const char* statement : Rows_)
            onBoth(QString::fromUtf8(statement));
    }

    // Static members would otherwise live until the program ends, so both databases are released
    // here, while the test program is still running.
    static void TearDownTestSuite()
    {
        server.reset();
        file.reset();
    }

    // Differs from the default options, which the file's translation uses, in the dialect alone.
    static Options serverOptions()
    {
        Options options;
        options.dialect = Dialect::Postgres;
        return options;
    }

    // Puts the values in the order in which the translated statement lists its parameters, since
    // the server binds by position. Names are matched without regard to case: parameter "Least"
    // takes the value given as "LEAST". A parameter without a value adds nothing and moves the
    // later values one place forward, so a caller must supply one for each.
    static QVariantList bound(const Statement& statement, const Values& values)
    {
        QVariantList list;
        for (const QString& name : statement.parameters)
            for (auto it = values.begin(); it != values.end(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    list << it.value();
        return list;
    }

    static Rows onFile(const QString& dialect, const Values& values = {}) { return file->query(dialect, values); }

    // Translates against the file's catalog, so a table the statement reads must already exist in
    // the file. What the translation or the server throws goes on to the caller.
    static Rows onServer(const QString& dialect, const Values& values = {})
    {
        const Statement statement = translate(dialect, *file, serverOptions());
        return server->run(statement.sql, bound(statement, values));
    }

    // A write or definition on the file first (the file is the catalog of both), then on the server.
    static void onBoth(const QString& dialect, const Values& values = {})
    {
        // If the file throws, the server is left untouched. A definition has already taken effect
        // in the catalog when the server's text is translated: a created table is known by then,
        // and a dropped one is gone.
        onFile(dialect, values);
        onServer(dialect, values);
    }

    // Runs on both and expects the same rows; returns the file's.
    static Rows expectSame(const QString& dialect, const Values& values = {})
    {
        // An error on the file is not caught and ends the test, because there would be nothing to
        // compare the server with.
        const Rows fileRows = onFile(dialect, values);
        Rows serverRows;
        try {
            serverRows = onServer(dialect, values);
        } catch (const std::exception& error) {
            // This failure is not fatal, so the remaining statements of a list are still tried and
            // reported in the same run. The file's rows are returned so that the caller can go on.
            ADD_FAILURE() << dialect.toStdString() << "\n  the server refused: " << error.what();
            return fileRows;
        }
        EXPECT_TRUE(sameRows(fileRows, serverRows))
            << dialect.toStdString() << "\n file:\n  " << described(fileRows).toStdString() << "\n server:\n  "
            << described(serverRows).toStdString() << "\n server SQL: "
            << translate(dialect, *file, serverOptions()).sql.toStdString();
        return fileRows;
    }

    // Two empty results are equal whatever the statement means, so a case that selects no rows
    // counts as a failure. Statements expected to select nothing have to go through expectSame
    // instead.
    static void expectSameCases(std::initializer_list<const char*> cases)
    {
        for (const char* dialect : cases)
            EXPECT_FALSE(expectSame(QString::fromUtf8(dialect)).empty()) << dialect << " selects no rows: no test";
    }

    // Inline, so they need no definition outside the class. Null outside the span between
    // SetUpTestSuite and TearDownTestSuite.
    static inline std::unique_ptr<KeyedDatabase> file;
    static inline std::unique_ptr<ServerDatabase> server;
};

// Checks agreement between the two sides, not particular values. Item 6 brings Null into each
// arithmetic expression on its columns. The quoted texts contain $1, ?1 and %, which have to stay
// plain characters and not become placeholders on either side.
TEST_F(BothBackendsTest, ArithmeticDivisionAndNullPropagation)
{
    expectSameCases({
        "SELECT ItemID, Qty / 3, Qty \\ 3, Qty Mod 7, -Qty, Qty * Weight, 7 / 2, 2 ^ 10, 7.5 \\ 2, 8.5 Mod 3 FROM Items ORDER BY ItemID",
        "SELECT ItemID, Qty + Small, Qty - Tiny, Price * 2, Price + Weight, Small * Tiny FROM Items ORDER BY ItemID",
        "SELECT ItemID, Name & Note, Note & Null, Null & Null, Name & Qty, Qty + Null, Name + Code, Null + Null FROM Items ORDER BY ItemID",
        "SELECT ItemID, 'it''s \\ \"quoted\" $1 ?1 %' & Name, \"a \"\"b\"\" \\n\" & Code FROM Items ORDER BY ItemID",
        "SELECT ItemID, Due & '', 'due ' & Due, CStr(Due), Name & Due FROM Items ORDER BY ItemID",
        "SELECT ItemID, Nz(Note, 'none'), IsNull(Note), IIf(Note Is Null, 'no', 'yes'), Nz(Qty, 0) + 1 FROM Items ORDER BY ItemID",
    });
}

// The rows store Done as True, 1 and -1 for items 1, 3 and 5. A side that kept the 1 as it was
// written would give another sum or count in the last statement. Qty alone as a condition tests
// that any number other than zero counts as true and that Null does not.
TEST_F(BothBackendsTest, TruthValuesAreMinusOneAndZeroAndTestedAsNotZero)
{
    expectSameCases({
        "SELECT ItemID, Qty > 100, Done, Not Done, Qty > 100 And Done, Qty > 100 Or Done, (Qty > 100) Xor Done, Done = True, "
        "Note Is Null, Qty Between 20 And 40, Code In ('a1', 'c3') FROM Items ORDER BY ItemID",
        "SELECT ItemID FROM Items WHERE Done ORDER BY ItemID",
        "SELECT ItemID FROM Items WHERE Not Done And Qty ORDER BY ItemID",
        "SELECT ItemID, IIf(Done, 'yes', 'no'), IIf(Qty, 1, 0) FROM Items ORDER BY ItemID",
        "SELECT Sum(Done), Count(*) FROM Items WHERE Done = Yes",
    });
}

// The join shows the folding in its count: items 1, 3 and 7 each meet both a1 and A1, which is 6,
// and items 2 and 5 each meet b2, which makes 8. An exact comparison would give 5. Grouping by
// Name likewise puts items 2 and 3 into one group.
TEST_F(BothBackendsTest, TextComparesWithoutRegardToCaseAlsoBeyondAscii)
{
    expectSameCases({
        "SELECT ItemID FROM Items WHERE Name = 'ÄRGER' ORDER BY ItemID",
        // Letters beyond ASCII are ordered differently (see below): ranges over the others.
        "SELECT ItemID FROM Items WHERE Name < 'BZ' AND ItemID Not In (2, 3) ORDER BY ItemID",
        "SELECT ItemID FROM Items WHERE Name In ('BRACKET', 'X.Y', 'ÄRGER') ORDER BY ItemID",
        "SELECT ItemID FROM Items WHERE Name Between 'a' And 'BZZ' AND ItemID Not In (2, 3) ORDER BY ItemID",
        "SELECT Min(ItemID), Count(*) FROM Items GROUP BY Name ORDER BY Min(ItemID)",
        "SELECT Count(*) FROM Items INNER JOIN Groups ON Items.Code = Groups.Code",
        "SELECT ItemID, UCase(Name), LCase(Name) FROM Items WHERE UCase(Name) = 'ärger' ORDER BY ItemID",
        "SELECT ItemID FROM Items WHERE ItemID Not In (2, 3) ORDER BY Name, ItemID",
        "SELECT ItemID FROM Items WHERE ItemID Not In (2, 3) ORDER BY Name DESC, ItemID",
    });
}

// Text compared with a date has to be read as a date: '7/5/2006' finds item 2. As the upper bound
// of Between, '12/31/2006' means midnight, so item 5, one second before the end of that day, lies
// outside it. DateSerial gets a month of 14 and a day of 0 to check that parts out of range carry
// over alike.
TEST_F(BothBackendsTest, DatesLiteralsArithmeticAndParts)
{
    expectSameCases({
        "SELECT ItemID, Due, Due + 1, Due - 1, 2 + Due, Due - #1/1/2006#, Due + 0.5 FROM Items ORDER BY ItemID",
        "SELECT ItemID, Year(Due), Month(Due), Day(Due), Hour(Due), Minute(Due), Second(Due), Weekday(Due), Weekday(Due, 2) "
        "FROM Items ORDER BY ItemID",
        "SELECT ItemID, DateAdd('m', 1, Due), DateAdd('yyyy', -1, Due), DateAdd('h', 12, Due), DateDiff('d', #1/1/2006#, Due), "
        "DateDiff('m', #1/31/2006#, Due), DateDiff('ww', #1/1/2006#, Due), DatePart('q', Due), DatePart('y', Due), "
        "DatePart('ww', Due), DateSerial(2006, 14, 1), DateSerial(6, 1, 0) FROM Items ORDER BY ItemID",
        "SELECT ItemID FROM Items WHERE Due > #7/4/2006# ORDER BY ItemID",
        "SELECT ItemID FROM Items WHERE Due = '7/5/2006' ORDER BY ItemID",
        "SELECT ItemID FROM Items WHERE Due Between #7/1/2006# And '12/31/2006' ORDER BY ItemID",
        "SELECT ItemID, DateValue(Due), TimeValue(Due), IsDate(Due), IsDate(Name) FROM Items ORDER BY ItemID",
    });
}

// Expected keys are written out here, because two sides that misread a pattern in the same way
// would still agree with each other.
TEST_F(BothBackendsTest, LikeWithTheDialectsWildcardsAndNotTheServers)
{
    struct Case {
        // In the dialect's wildcards: * for any run of characters, ? for one, # for a digit, and [
        // ] for a set, which a leading ! reverses.
        const char* pattern;
        const char* expected;   // on both
    };
    // The characters % and _ are wildcards in the server's own LIKE but plain text here, so "a_b"
    // finds item 5 and nothing else. "?rger" finds both spellings of Ärger, which shows that Ä
    // counts as one character. "[!ab]*" leaves out item 6 as well, since a Null name matches no
    // pattern, not even a reversed set.
    const Case cases[] = {
        {"br*", "1"},        {"*GER", "2;3"},   {"?rger", "2;3"},    {"ä*", "2;3"},     {"[ab]*", "1;5"},
        {"[!ab]*", "2;3;4;7"}, {"[a-c]_b", "5"}, {"a[_]b", "5"},     {"*%*", "4"},      {"*_*", "5"},
        {"*.*", "7"},        {"##%*", "4"},     {"a_b", "5"},       {"x?y", "7"},      {"*[*]*", ""},
    };
    for (const Case& c : cases) {
        const QString dialect = QStringLiteral("SELECT ItemID FROM Items WHERE Name Like '%1' ORDER BY ItemID").arg(QString::fromUtf8(c.pattern));
        // Goes through expectSame because the last pattern looks for a real asterisk, which no
        // name contains; expectSameCases would reject its empty result.
        EXPECT_EQ(text(expectSame(dialect)), QLatin1String(c.expected)) << c.pattern;
    }
    // Items 4, 5 and 7 have no r in their names. Item 6 is missing here too: Not Like on Null is
    // Null, not true.
    expectSameCases({"SELECT ItemID FROM Items WHERE Name Not Like '*r*' ORDER BY ItemID"});
    // The pattern is unknown while the statement is translated, so its wildcards have to be
    // converted when the query runs. "*R" finds the names ending in r in either case, items 2 and
    // 3.
    EXPECT_EQ(text(expectSame("SELECT ItemID FROM Items WHERE Name Like [p] ORDER BY ItemID", {{"p", QStringLiteral("*R")}})),
              QStringLiteral("2;3"));
    // A set that is never closed is an error, not a pattern that quietly matches nothing.
    EXPECT_ANY_THROW(onServer("SELECT ItemID FROM Items WHERE Name Like '[ab'"));
}

// TOP keeps the rows that tie with the last one: items 1 and 3 both have the greatest Qty, 500, so
// TOP 1 gives two rows. Half of seven rows is 3.5, so both sides have to round the percentage
// alike. DISTINCTROW lists items 1, 3 and 7 once each although they join to two groups.
TEST_F(BothBackendsTest, TopWithTiesPercentDistinctRowAndUnion)
{
    expectSameCases({
        "SELECT TOP 1 Qty FROM Items ORDER BY Qty DESC",
        "SELECT TOP 3 Code FROM Items ORDER BY Code",
        "SELECT TOP 50 PERCENT Qty FROM Items ORDER BY Qty",
        "SELECT TOP 2 ItemID FROM Items WHERE Qty > 0 UNION ALL SELECT TOP 1 ItemID FROM Items WHERE Qty < 0",
        "SELECT DISTINCTROW Items.ItemID FROM Items INNER JOIN Groups ON Items.Code = Groups.Code ORDER BY Items.ItemID",
        "SELECT DISTINCT Code FROM Items ORDER BY Code",
        "SELECT Code FROM Items WHERE Qty > 100 UNION SELECT Code FROM Groups WHERE Title = 'beta' ORDER BY Code",
        "SELECT Name FROM Items WHERE Qty < 10 UNION ALL SELECT Title FROM Groups ORDER BY Name",
    });
}

// The file matches names without regard to case; the server's quoted names are printed as
// the tables and the statement define them.
TEST_F(BothBackendsTest, NamesInAnyCaseAreTheTablesColumnsAndAliasesTheyName)
{
    expectSameCases({
        "SELECT itemid, NAME, i.qty FROM items AS I WHERE I.QTY > 10 ORDER BY i.ITEMID",
        "SELECT items.code, Count(*) AS N FROM ITEMS GROUP BY ITEMS.CODE HAVING Count(*) > 1 ORDER BY n DESC, items.Code",
        "SELECT g.TITLE, q.total FROM GROUPS AS G INNER JOIN (SELECT code, Sum(qty) AS Total FROM items GROUP BY CODE) AS Q "
        "ON g.code = q.CODE ORDER BY G.title",
        "SELECT ITEMS.*, groups.TITLE FROM items LEFT JOIN Groups ON ITEMS.code = GROUPS.Code ORDER BY items.itemid, groups.title",
        "SELECT itemid FROM items WHERE code IN (SELECT CODE FROM groups WHERE GROUPS.title Like 'a*') "
        "AND Exists (SELECT * FROM GROUPS AS g WHERE G.code = ITEMS.CODE) ORDER BY ITEMID",
        "SELECT DISTINCTROW ITEMS.itemid FROM items INNER JOIN groups ON items.code = groups.code ORDER BY items.ITEMID",
        "SELECT TOP 2 qty AS Amount FROM items ORDER BY AMOUNT DESC",
        "SELECT name AS label FROM items WHERE qty < 10 UNION SELECT TITLE FROM GROUPS ORDER BY LABEL",
        "SELECT q.CODE, q.N FROM (SELECT code, Count(*) AS n FROM items GROUP BY code) AS Q ORDER BY Q.code",
    });
    // The declaration, the use and the bound value spell the parameter in three ways that have to
    // meet. Items 1 and 3, with a Qty of 500, are the ones above 100.
    EXPECT_EQ(text(expectSame("PARAMETERS [Least] Long; SELECT itemid FROM items WHERE QTY > [least] ORDER BY Itemid",
                              {{"LEAST", qint64(100)}})),
              QStringLiteral("1;3"));
    // The saved query is added to the file's catalog alone, so the SQL for the server has to carry
    // the query's own statement in place of its name.
    file->saveQuery(QStringLiteral("Big Items"), QStringLiteral("SELECT itemid, QTY AS Amount FROM items WHERE qty > 100"));
    EXPECT_EQ(text(expectSame("SELECT [big items].ITEMID, [BIG ITEMS].amount FROM [BIG ITEMS] ORDER BY [Big Items].itemid")),
              QStringLiteral("1|500;3|500"));
    // A record set's filter over the tables of its statement.
    const auto filtered = [](const Options& options) {
        // The call needs a list for the parameters it meets; this filter has none, so the list is
        // not used afterwards.
        QStringList parameters;
        // Only the condition is translated. The SELECT around it is written by hand, with quoted
        // names spelled as in the tables, so that the same text runs on both sides.
        return QStringLiteral("SELECT \"ItemID\" FROM \"Items\" WHERE %1 ORDER BY \"ItemID\"")
            .arg(engine::sql::translateExpression(QStringLiteral("items.QTY > 10 AND name Is Not Null"), *file,
                                                  {QStringLiteral("ITEMS")}, parameters, {}, options));
    };
    const Rows fileRows = file->run(filtered({}));
    // Item 7 fails the test with a Qty of 7, and item 6 with a Null Qty and name.
    EXPECT_EQ(text(fileRows), QStringLiteral("1;2;3;4;5"));
    EXPECT_TRUE(sameRows(fileRows, server->run(filtered(serverOptions()))));
}

// The average leaves the Null out: 1097 / 6 is about 182.8, so items 1 and 3 lie above it. In the
// Exists case the a1 items still qualify, because 'Alpha again' differs from 'alpha' even though
// 'Alpha' does not.
TEST_F(BothBackendsTest, CorrelatedAndPlainSubqueries)
{
    expectSameCases({
        "SELECT ItemID, (SELECT Count(*) FROM Groups WHERE Groups.Code = Items.Code) FROM Items ORDER BY ItemID",
        "SELECT ItemID FROM Items WHERE Qty > (SELECT Avg(Qty) FROM Items) ORDER BY ItemID",
        "SELECT ItemID FROM Items WHERE Code In (SELECT Code FROM Groups) ORDER BY ItemID",
        "SELECT ItemID FROM Items AS i WHERE Exists (SELECT * FROM Groups AS g WHERE g.Code = i.Code AND g.Title <> 'alpha') "
        "ORDER BY ItemID",
        "SELECT q.Code, q.n FROM (SELECT Code, Count(*) AS n FROM Items GROUP BY Code) AS q ORDER BY q.Code",
    });
}

TEST_F(BothBackendsTest, ParametersOfEachDeclaredType)
{
    const QString dialect = QStringLiteral(
        "PARAMETERS [d] DateTime, [n] Long, [t] Text, [x] Double, [b] YesNo, [c] Currency, [s] Short, [m] Memo; "
        "SELECT ItemID, [n] + 1, [x] / 2, [t] & '!', [c] * 2, [s] \\ 2, [m] & [t] FROM Items WHERE Due >= [d] AND Qty > [n] "
        "AND Name <> [t] AND Weight < [x] AND Done = [b] AND Price < [c] AND Small > [s] ORDER BY ItemID");
    // Each condition has work to do: item 1 is excluded by its name without regard to case, item 2
    // by Done, item 4 by its Null date, and item 7 by its Qty. Items 3 and 5 remain.
    const Values values{{"d", QStringLiteral("2006-07-04 00:00:00")}, {"n", qint64(10)}, {"t", QStringLiteral("BRACKET")},
                        {"x", 9.5}, {"b", qint64(-1)}, {"c", 12.75}, {"s", qint64(-2)}, {"m", QStringLiteral("memo ")}};
    // The part before the first bar is the ItemID of the first row, so this line pins down item 3;
    // the rest of the rows are checked by the comparison inside expectSame.
    EXPECT_EQ(text(expectSame(dialect, values)).section(u'|', 0, 0), QStringLiteral("3"));
    // Undeclared, they take the type of the value bound; text compared with a date is a date.
    EXPECT_EQ(text(expectSame("SELECT ItemID FROM Items WHERE Name = [who] OR Qty = [q] ORDER BY ItemID",
                              {{"who", QStringLiteral("bracket")}, {"q", qint64(7)}})),
              QStringLiteral("1;7"));
    // Items 2, 3, 5 and 7 are due on or after the day given, and item 3 drops out with a Weight of
    // 0.1.
    EXPECT_EQ(text(expectSame("SELECT ItemID FROM Items WHERE Due >= [since] AND Weight > [w] ORDER BY ItemID",
                              {{"since", QStringLiteral("7/5/2006")}, {"w", 0.5}})),
              QStringLiteral("2;5;7"));
}

// Several cases aim at the edges. Halves such as CInt(2.5) and CInt(3.5) test the rounding rule,
// and Choose gets a Tiny of 0, 7 and 255 with three choices to pick from. Group c3 holds a single
// Qty that isn't Null, so StDev has one value to work on. First and Last depend on the order in
// which the rows were added.
TEST_F(BothBackendsTest, TheDialectsFunctions)
{
    expectSameCases({
        "SELECT ItemID, Len(Name), Left(Name, 2), Right(Name, 2), Mid(Name, 2, 3), Mid(Name, 2), InStr(Name, 'R'), "
        "InStr(2, Name, 'r', 0), Trim('  x  '), LTrim('  x '), RTrim(' x  '), Replace(Name, 'r', 'R'), Space(2) & '|' "
        "FROM Items ORDER BY ItemID",
        "SELECT ItemID, Val('12abc'), Val(' 1 2.5e1x'), Val('x'), Str(Qty), CStr(Qty), CStr(Weight), CLng(Weight), CInt(2.5), "
        "CInt(3.5), CDbl(Price), CBool(Qty), Int(-2.5), Fix(-2.5), Round(Weight, 1), Round(2.5), Abs(-Qty), Sgn(-Qty), Sqr(16) "
        "FROM Items ORDER BY ItemID",
        "SELECT ItemID, Format(Due, 'yyyy-mm-dd hh:nn:ss'), Format(Due, 'mmm d, yyyy'), Format(Weight, '0.00'), "
        "Switch(Qty > 100, 'many', Qty > 0, 'some'), Choose(Tiny, 'one', 'two', 'three'), Chr(65), Asc(Name) "
        "FROM Items ORDER BY ItemID",
        "SELECT ItemID, TimeSerial(Small, 30, 15), String(3, 'xyz'), String(2, 65), Hex(Qty), Hex(-Small), "
        "StrComp(Code, 'A1'), StrComp(Code, 'A1', 0), StrComp(Code, Note), StrComp(Code, 'B2'), IsNumeric(Qty), IsNumeric(Code), IsNumeric(' 1.5e3 '), "
        "InStrRev(Name, 'r'), InStrRev(Name, 'R', 4, 0), InStrRev(Code, '1', 5) FROM Items ORDER BY ItemID",
        "SELECT Code, Count(*), Count(Qty), Sum(Qty), Avg(Weight), Min(Qty), Max(Due), First(Qty), Last(Note), "
        "StDev(Qty), VarP(Weight) FROM Items GROUP BY Code ORDER BY Code",
    });
}

// What a record set reads by key: the row key of the base table, the rows it reaches by
// it, as the engine puts them together from the pieces.
TEST_F(BothBackendsTest, TheRowKeyIsTheRowidInTheFileAndThePrimaryKeyOnTheServer)
{
    const QString dialect = QStringLiteral(
        "SELECT i.Name, g.Title FROM Items AS i LEFT JOIN Groups AS g ON i.Code = g.Code WHERE i.Qty > 10 ORDER BY i.Qty DESC, g.Title");
    // The same statement translated twice against one catalog, so a difference between the parts
    // comes from the dialect alone.
    const engine::sql::SelectParts fileParts = translate(dialect, *file).select;
    const engine::sql::SelectParts serverParts = translate(dialect, *file, serverOptions()).select;
    // The key covers Items and not Groups: the joined table may have no matching row, and then
    // nothing to identify it by.
    EXPECT_EQ(fileParts.rowKey, QStringList{QStringLiteral("\"i\".rowid")});
    EXPECT_EQ(serverParts.rowKey, QStringList{QStringLiteral("\"i\".\"ItemID\"")});
    // Puts the parts together with the row key in front, and adds the key to the end of the ORDER
    // BY to settle ties: items 1 and 3 have the same Qty and the same titles. The texts are passed
    // in a single arg() call, so a % followed by a digit inside one of them is not taken for a
    // place marker.
    const auto keys = [](const engine::sql::SelectParts& p) {
        return QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %5, %1")
            .arg(p.rowKey.join(QStringLiteral(", ")), p.columns, p.from, p.where, p.orderBy);
    };
    const Rows fileRows = file->run(keys(fileParts));
    // Items 1 to 5 have a Qty above 10. Items 1 and 3 appear twice for their two groups, and item
    // 4 once without a group: 2 + 1 + 2 + 1 + 1 = 7.
    EXPECT_EQ(fileRows.size(), 7u);
    EXPECT_TRUE(sameRows(fileRows, server->run(keys(serverParts)))) << described(fileRows).toStdString();
}

TEST_F(BothBackendsTest, TheSchemaRunsAgainOnAPreparedDatabase)
{
    // The fixture's tables and rows are already there, so each schema statement has to accept what
    // exists. The query afterwards shows that matching and comparing text still work.
    for (const QString& statement : engine::postgres::serverSchemaStatements())
        server->run(statement);
    EXPECT_EQ(text(expectSame("SELECT ItemID FROM Items WHERE Name Like 'Ä*' AND Name = 'ärger' ORDER BY ItemID")),
              QStringLiteral("2;3"));
}

// Today comes from the program's clock on both sides.
TEST_F(BothBackendsTest, DateNowAndTimeFollowTheProgramsClock)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(10, 11, 12));
    // Fixes the clock for the program, which the file's functions read. The server can't see it
    // and is told the same moment through a setting of its session.
    runtime::Clock::fix(moment);
    // The last argument, false, makes the setting outlast the current transaction, so that the
    // later statements on this connection still see it.
    server->run(QStringLiteral("SELECT set_config('%1', $1, false)").arg(QLatin1String(engine::postgres::ClockSetting)),
                {runtime::CanonicalDateText(moment)});
    // Time() is a time of day on the dialect's day zero, 1899-12-30. From January 1 to March 5,
    // 2024 is 31 + 29 + 4 = 64 days, the leap day included.
    EXPECT_EQ(text(expectSame("SELECT Date(), Now(), Time(), Year(Date()), DateDiff('d', #1/1/2024#, Date())")),
              QStringLiteral("2024-03-05 00:00:00|2024-03-05 10:11:12|1899-12-30 10:11:12|2024|64"));
    // 6000 days before March 5, 2024 is October 1, 2007, so the items due in 2006 are selected and
    // item 7, due in 2008, is not.
    expectSameCases({"SELECT ItemID FROM Items WHERE Due < Date() - 6000 ORDER BY ItemID"});
    // The program's clock and the server session are both shared with the tests that follow, so
    // both are set back here.
    runtime::Clock::release();
    server->run(QStringLiteral("SELECT set_config('%1', '', false)").arg(QLatin1String(engine::postgres::ClockSetting)));
    // Without a fixed moment, the server's today is its own current date again. A true result
    // arrives as -1, as in the dialect.
    EXPECT_EQ(server->run(QStringLiteral("SELECT tv_today() = CURRENT_DATE")).front().front(), qint64(-1));
}

// Writes: each test works on a table of its own, made by the dialect's DDL on both sides.
TEST_F(BothBackendsTest, DefinitionThenWritesOfEachTypeStoreTheSameOrAreRefusedAlike)
{
    // One column for each type, along with a required column and two defaults, so that an INSERT
    // naming few columns also compares what gets filled in.
    onBoth("CREATE TABLE Typed (ID COUNTER PRIMARY KEY, T TEXT(5), M MEMO, B BYTE, I SHORT, L LONG, C CURRENCY, "
           "D DOUBLE, W DATETIME, Y YESNO, Required TEXT(5) NOT NULL DEFAULT 'r', S SINGLE, Since DATETIME DEFAULT #1/1/2000#)");
    // Each statement adds exactly one row, the INSERT from Items included, since it selects a
    // single item. The count further down relies on this, and the rows get the IDs 1 to 10 in this
    // order.
    const char* const accepted[] = {
        "INSERT INTO Typed (T, M, B, I, L, C, D, W, Y, S) VALUES ('abc', 'memo', 255, -32768, 2147483647, 1.2345, 0.1, #1/2/2024#, True, 0.5)",
        "INSERT INTO Typed (T, B, I, L, C, D, W, Y) VALUES ('12', '7', '12', '2.5', '3.5', '1e3', '1/2/2024 1:30 PM', 1)",
        "INSERT INTO Typed (L, I, W, Y) VALUES (3.5, 2.5, '2024-02-29 00:00:00', 0)",
        "INSERT INTO Typed (T, W, Y) VALUES (Null, Null, Null)",
        "INSERT INTO Typed (L, W) SELECT Qty, Due FROM Items WHERE ItemID = 1",
        // Currency keeps four decimals, rounded half away from zero.
        "INSERT INTO Typed (C, D) VALUES (1.23455, 1.23455)",
        "INSERT INTO Typed (C) VALUES (-2.00005)",
        "INSERT INTO Typed (C) VALUES (0.00015)",
        "INSERT INTO Typed (C) VALUES ('1234567.89125')",
        "INSERT INTO Typed (C) VALUES (92233720368.54775)",
    };
    for (const char* statement : accepted)
        onBoth(QString::fromUtf8(statement));
    // Refused alike: the file's error and the server's, as the engine numbers them.
    struct Refusal {
        const char* statement;
        // The engine's error number expected from the server; for the file it is enough that the
        // statement throws.
        int number;
    };
    // Each value lies just outside what its column takes: eight characters for TEXT(5), 256 for a
    // BYTE that accepts 255, 40000 for a SHORT, and a February 30.
    const Refusal refused[] = {
        {"INSERT INTO Typed (T) VALUES ('too long')", engine::err::FieldTooSmall},
        {"INSERT INTO Typed (B) VALUES (256)", engine::err::ConversionError},
        {"INSERT INTO Typed (I) VALUES (40000)", engine::err::ConversionError},
        {"INSERT INTO Typed (W) VALUES ('not a date')", engine::err::ConversionError},
        {"INSERT INTO Typed (W) VALUES ('2/30/2024')", engine::err::ConversionError},
        {"INSERT INTO Typed (L) VALUES ('abc')", engine::err::ConversionError},
    };
    for (const Refusal& refusal : refused) {
        const QString statement = QString::fromUtf8(refusal.statement);
        EXPECT_ANY_THROW(onFile(statement)) << refusal.statement;
        try {
            onServer(statement);
            // Reached when the server accepts the value. An exception other than an EngineError is
            // not caught here and ends the test.
            ADD_FAILURE() << refusal.statement << " is not refused on the server";
        } catch (const engine::EngineError& error) {
            EXPECT_EQ(error.number(), refusal.number) << refusal.statement << ": " << error.what();
        }
    }
    // The count also shows that the refused statements left no row behind.
    EXPECT_EQ(expectSame("SELECT * FROM Typed ORDER BY ID").size(), std::size(accepted));
    // The right-hand sides read the row as it was before the update, so Y is worked out from the
    // old L and not from the doubled one.
    onBoth("UPDATE Typed SET W = '3/4/2024', L = L * 2, Y = L > 10 WHERE ID = 3");
    onBoth("ALTER TABLE Typed ADD COLUMN Extra LONG");
    // Fills the column just added, in rows that were written before it existed.
    onBoth("UPDATE Typed SET Extra = ID * 10");
    expectSame("SELECT * FROM Typed ORDER BY ID");
    // Rows written with their counters: new ones go on after the greatest.
    onBoth("INSERT INTO Typed (ID, T) VALUES (40, 'x')");
    // Ten rows were numbered by the counter so far. After the given key 40 the next one has to be
    // 41, not 11.
    onBoth("INSERT INTO Typed (T) VALUES ('y')");
    EXPECT_EQ(text(expectSame("SELECT ID FROM Typed WHERE T In ('x', 'y') ORDER BY ID")), QStringLiteral("40;41"));
    onBoth("DELETE FROM Typed WHERE ID >= 40");
    // Eight of the ten rows have a Null T, so the index can be made only if Nulls don't count as
    // equal to each other.
    onBoth("CREATE UNIQUE INDEX TypedText ON Typed (T)");
    // The first accepted row holds 'abc'.
    EXPECT_ANY_THROW(onServer("INSERT INTO Typed (T) VALUES ('ABC')")) << "unique without regard to case";
    onBoth("DROP TABLE Typed");
}

// An index keeps its rows in the order the dialect's ORDER BY asks for, Nulls first as in the
// file, so the server reads the rows in order along it instead of sorting them.
TEST_F(BothBackendsTest, AnIndexServesTheOrderTheDialectAsksFor)
{
    // The file's table stays empty. It is there so that the catalog knows the columns when the
    // server's statements are translated.
    onBoth("CREATE TABLE Ordered (ID COUNTER PRIMARY KEY, Day DATETIME, Amount LONG)");
    // Written in the server's own SQL, since generate_series belongs to it. Day is Null in all
    // 2000 rows, so the place of Nulls in the index decides whether it fits the order asked for.
    server->run(QStringLiteral("INSERT INTO \"Ordered\" (\"Day\", \"Amount\") SELECT NULL, g FROM generate_series(1, 2000) AS g"));
    onBoth("CREATE INDEX OrderedByDay ON Ordered (Day, Amount DESC)");
    // Gives the planner current statistics on the new rows before its plans are examined.
    server->run(QStringLiteral("ANALYZE \"Ordered\""));
    // The second order is the exact reverse of the first, so the same index serves it when read
    // backwards.
    for (const char* order : {"Day, Amount DESC", "Day DESC, Amount"}) {
        const Statement select = translate(QStringLiteral("SELECT Day, Amount FROM Ordered ORDER BY %1").arg(QLatin1String(order)),
                                           *file, serverOptions());
        // Steers the planner away from reading the whole table and sorting it, which it might
        // prefer on a small table. A Sort that still appears means the index doesn't give the
        // order.
        server->run(QStringLiteral("SET enable_seqscan = off"));
        const QString plan = text(server->run(QStringLiteral("EXPLAIN ") + select.sql));
        // Put back at once, because the setting belongs to the session that the other tests use
        // too.
        server->run(QStringLiteral("RESET enable_seqscan"));
        EXPECT_FALSE(plan.contains(QLatin1String("Sort"))) << order << ": " << plan.toStdString();
    }
    onBoth("DROP TABLE Ordered");
}

// Text sorts as in the file: by its case-folded characters, punctuation and letters beyond
// ASCII included, where the text collation's own order would put them elsewhere.
TEST_F(BothBackendsTest, TextSortsAsInTheFile)
{
    // The names include pairs that differ in case alone, such as ACME and acme. They tie when
    // sorted by Name, and ID then settles their order so that the rows can be compared one by one.
    onBoth("CREATE TABLE Names (ID COUNTER PRIMARY KEY, Name TEXT(20))");
    for (const char* name : {"zeta", "Éclair", "eclair", "A-1", "a1", "A 1", "_under", "{brace", "Ärger", "ACME", "acme", "b", "B"})
        onBoth(QStringLiteral("INSERT INTO Names (Name) VALUES ('%1')").arg(QString::fromUtf8(name)));
    onBoth("INSERT INTO Names (Name) VALUES (Null)");
    expectSame("SELECT Name, ID FROM Names ORDER BY Name, ID");
    expectSame("SELECT Name, ID FROM Names ORDER BY Name DESC, ID DESC");
    // The Null added above sorts first and takes one of the three places.
    expectSame("SELECT TOP 3 Name FROM Names ORDER BY Name");
    onBoth("DROP TABLE Names");
}

// A key an INSERT gives the counter moves it on when it is past it, never back; the key of a
// row deleted is not given out again.
TEST_F(BothBackendsTest, AKeyGivenToACounterMovesItOnAndADeletedKeyStaysUsed)
{
    onBoth("CREATE TABLE Tickets (ID COUNTER PRIMARY KEY, T TEXT(10))");
    // The keys go as follows: 1, then the given 40, then 41. The given 10 is below the counter, so
    // the next is 42. That row is deleted, and the next is still 43. The copy turns 41 and 43 into
    // 141 and 143, which moves the counter to 143. Deleting 143 doesn't free it, so the last row
    // gets 144.
    for (const char* statement : {
             "INSERT INTO Tickets (T) VALUES ('first')",
             "INSERT INTO Tickets (ID, T) VALUES (40, 'given')",
             "INSERT INTO Tickets (T) VALUES ('after')",
             "INSERT INTO Tickets (ID, T) VALUES (10, 'below')",
             "INSERT INTO Tickets (T) VALUES ('still')",
             "DELETE FROM Tickets WHERE ID = 42",
             "INSERT INTO Tickets (T) VALUES ('not 42')",
             "INSERT INTO Tickets (ID, T) SELECT ID + 100, 'copied' FROM Tickets WHERE ID > 40",
             "DELETE FROM Tickets WHERE ID = 143",
             "INSERT INTO Tickets (T) VALUES ('last')"})
        onBoth(QString::fromUtf8(statement));
    EXPECT_EQ(text(expectSame("SELECT ID, T FROM Tickets ORDER BY ID")),
              QStringLiteral("1|first;10|below;40|given;41|after;43|not 42;141|copied;144|last"));
    onBoth("DROP TABLE Tickets");
}

// The codes differ in case between the two tables ('a1' and 'A1', 'B2' and 'b2'), so the joins
// have to fold case to find their rows. Stock 3 has no partner in Names.
TEST_F(BothBackendsTest, UpdateThroughALeftJoinAndDeleteThroughAJoin)
{
    onBoth("CREATE TABLE Stock (StockID LONG PRIMARY KEY, Code TEXT(10), Label TEXT(40), Count LONG)");
    onBoth("CREATE TABLE Names (Code TEXT(10) PRIMARY KEY, Title TEXT(40))");
    for (const char* statement : {
             "INSERT INTO Stock VALUES (1, 'a1', Null, 5)", "INSERT INTO Stock VALUES (2, 'B2', Null, 6)",
             "INSERT INTO Stock VALUES (3, 'zz', Null, 7)", "INSERT INTO Names VALUES ('A1', 'Alpha')",
             "INSERT INTO Names VALUES ('b2', 'Beta')"})
        onBoth(QString::fromUtf8(statement));
    // The LEFT JOIN keeps stock 3 in the update with a Null title, which Nz turns into 'none'. An
    // inner join would leave its Label Null and its Count at 7.
    onBoth("UPDATE Stock LEFT JOIN Names ON Stock.Code = Names.Code SET Stock.Label = Nz(Names.Title, 'none') & '!', "
           "Stock.Count = Stock.Count + 1 WHERE Stock.StockID > 0");
    EXPECT_EQ(text(expectSame("SELECT StockID, Label, Count FROM Stock ORDER BY StockID")),
              QStringLiteral("1|Alpha!|6;2|Beta!|7;3|none!|8"));
    onBoth("UPDATE Stock INNER JOIN Names ON Stock.Code = Names.Code SET Stock.Count = 0 WHERE Names.Title = 'BETA'");
    // Deletes from Stock alone. Stock 1 goes, because its title Alpha matches 'a*'; the rows of
    // Names are left as they are.
    onBoth("DELETE Stock.* FROM Stock INNER JOIN Names ON Stock.Code = Names.Code WHERE Names.Title Like 'a*'");
    EXPECT_EQ(text(expectSame("SELECT StockID, Count FROM Stock ORDER BY StockID")), QStringLiteral("2|0;3|8"));
    onBoth("DROP TABLE Stock");
    // TextSortsAsInTheFile creates a table with this name too, so either test has to drop its own.
    onBoth("DROP TABLE Names");
}

// The crosstab's pieces on each side: the headings first, then the grouped statement.
TEST_F(BothBackendsTest, CrosstabsWithANullHeading)
{
    const QString dialects[] = {
        QStringLiteral("TRANSFORM Sum(Qty) AS Total SELECT Code FROM Items GROUP BY Code ORDER BY Code PIVOT Note"),
        QStringLiteral("TRANSFORM Count(*) SELECT Done FROM Items GROUP BY Done PIVOT Year(Due)"),
        QStringLiteral("TRANSFORM Max(Note) SELECT Code FROM Items GROUP BY Code PIVOT Code IN ('A1', 'b2', 'q9')"),
        // Names in any case, as the file takes them.
        QStringLiteral("TRANSFORM Sum(i.QTY) AS total SELECT i.code FROM ITEMS AS I GROUP BY I.CODE ORDER BY i.Code PIVOT i.done"),
    };
    // Taken by reference, because the check for the null heading below compares the address of the
    // statement with the first array element; a copy would never match it.
    for (const QString& dialect : dialects) {
        const Statement onTheFile = translate(dialect, *file);
        const Statement onTheServer = translate(dialect, *file, serverOptions());
        QVariantList fileHeadings = onTheFile.crosstab.fixedHeadings;
        QVariantList serverHeadings = onTheServer.crosstab.fixedHeadings;
        // With an IN list the headings are known from the statement, and the data is not asked for
        // them. 'q9' is in that list though no item has the code, so it still becomes a column.
        if (!onTheFile.crosstab.headingsFixed) {
            for (const Row& row : file->run(onTheFile.crosstab.pivotValuesSql))
                fileHeadings << row[0];
            for (const Row& row : server->run(onTheServer.crosstab.pivotValuesSql))
                serverHeadings << row[0];
        }
        QStringList fileNames, serverNames;
        for (const QVariant& heading : fileHeadings)
            fileNames << engine::sql::pivotHeading(heading);
        for (const QVariant& heading : serverHeadings)
            serverNames << engine::sql::pivotHeading(heading);
        // Names are compared in order, since the headings become the columns of the grouped
        // statement from left to right.
        EXPECT_EQ(fileNames, serverNames) << dialect.toStdString();
        if (&dialect == &dialects[0]) {
            // Items 2 and 5 have a Null Note, and the heading made from it is named "<>".
            EXPECT_TRUE(fileNames.contains(QStringLiteral("<>"))) << "a null heading";
        }
        // Each side's statement is built from its own crosstab parts and from the headings it read
        // itself, as a program working on one backend would do.
        const Rows fileRows = file->run(engine::sql::crosstabSql(onTheFile.crosstab, fileHeadings));
        const Rows serverRows = server->run(engine::sql::crosstabSql(onTheServer.crosstab, serverHeadings));
        // Two empty results would agree and prove nothing.
        EXPECT_FALSE(fileRows.empty());
        EXPECT_TRUE(sameRows(fileRows, serverRows)) << dialect.toStdString() << "\n file:\n  " << described(fileRows).toStdString()
                                                    << "\n server:\n  " << described(serverRows).toStdString();
    }
}

} // namespace
