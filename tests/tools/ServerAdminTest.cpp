// tarvelo-admin against a database server (the PgCluster fixture): migrate, create, demo and
// query on a server URI, run as the administrator runs them, and what they leave on the server
// read back through the engine's server connection.

#include "TempFolder.h"
#include "pg/TestServer.h"

#include "platform/engine/postgres/ChangeNotices.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/PreparedStatement.h"
#include "platform/engine/postgres/ServerSecurity.h"
#include "platform/engine/security/RightBits.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using engine::postgres::Connection;
using engine::postgres::PreparedStatement;

namespace {

// Exit code and both output streams of one run of the tool. The code stays at -1 when the process
// crashed, so a crash can never pass for the exit codes 0, 1 and 2 that the tests expect.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool to its end and returns what it printed. The wait has no timeout: a tool that hangs
// hangs the test too. Whatever is to be typed, such as a password line, has to be passed in whole
// as input, since nothing can be written once the tool is running.
Result runAdmin(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(TARVELO_ADMIN_PATH), arguments);
    process.write(input);
    // Gives the tool an end of input after the given bytes. Without it a tool that reads a
    // password from standard input would wait for more, and the wait below would not return.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The engine error number `work` raised; 0 for none.
int engineErrorOf(const std::function<void()>& work)
{
    // Only engine errors are turned into a number. Another kind of exception passes through and
    // fails the test.
    try {
        work();
    } catch (const engine::EngineError& error) {
        return error.number();
    }
    return 0;
}

// Encloses a name in double quotes and doubles those within it, so a"b becomes "a""b". Both SQLite
// and the server read this form, and the server then keeps the name's capitals instead of folding
// them to lower case.
QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// A value in the storage form, with its type, as text: rows compare as lists of these.
QString tagged(const QVariant& value)
{
    // A null gets no type, so nulls from the file and from the server compare equal whatever the
    // column's type is.
    if (value.isNull())
        return QStringLiteral("null");
    // The type goes before the first colon: the integer 401 becomes qlonglong:401, and an integer
    // 1 differs from a floating 1. Seventeen significant digits tell any two doubles apart.
    // Callers that want the bare value take section(':', 1), which keeps all that follows the
    // first colon, further colons included.
    return QStringLiteral("%1:%2").arg(QLatin1String(value.typeName()),
                                      value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 17)
                                                                          : value.toString());
}

using Rows = QList<QStringList>;

// Runs SQL on a file with SQLite itself: the values as SQLite keeps them.
Rows fileRows(const QString& path, const QString& sql)
{
    // Opened without the create flag, so a wrong path gives an error rather than a new empty
    // database.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* statement = nullptr;
    // A statement that does not compile is reported as a test failure and leaves the pointer null.
    // The loop below is then skipped and the caller gets no rows.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql.toStdString();
    Rows rows;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // SQLite keeps a type with each value, not with each column, so the type is asked for
            // cell by cell. A column declared as a number that holds text in one row therefore
            // shows up as a difference.
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_NULL: row << tagged(QVariant()); break;
            case SQLITE_INTEGER: row << tagged(qint64(sqlite3_column_int64(statement, i))); break;
            case SQLITE_FLOAT: row << tagged(sqlite3_column_double(statement, i)); break;
            case SQLITE_BLOB:
                row << tagged(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, i)), sqlite3_column_bytes(statement, i)));
                break;
            default: row << tagged(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
            }
        }
        rows << row;
    }
    // The statement goes first, because sqlite3_close refuses to close a database that still has
    // one open. Finalizing a null statement does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// Changes a file behind the tool's back, without the engine's conversions and checks. The SQL may
// hold several statements. SQLite allocates the error text, so it is freed here; freeing null is
// harmless when there was no error.
void changeFile(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
        ADD_FAILURE() << message << ": " << sql.toStdString();
    sqlite3_free(message);
    sqlite3_close(db);
}

// Gives each test an empty server database of its own and a temporary folder for files. The tool
// runs as a separate process against uri(), while server() is the test's own connection for
// looking at the result. Administrative statements go through short-lived superuser connections.
class ServerAdminTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sixteen hex digits, padded with zeros: 42 gives tv_admin_000000000000002a. The name is
        // all lower case, so it can stand unquoted in SQL and still equal the name the server
        // stores, which the prefix search in TearDown relies on.
        database_ = QStringLiteral("tv_admin_%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        superuser()->exec(QStringLiteral("CREATE DATABASE %1").arg(database_));
    }

    // The order matters. The test's connection closes first, then the database goes, with FORCE to
    // end sessions that are still open. The roles come last, since the server refuses to drop a
    // role that still owns objects or holds rights in a database.
    void TearDown() override
    {
        connection_.reset();
        superuser()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_));
        // The accounts' roles of the database, which outlive it.
        auto cluster = superuser();
        // Roles belong to the whole cluster, so they are recognised by the database's name at the
        // start of theirs. starts_with takes the underscores literally, where LIKE would read them
        // as wildcards.
        PreparedStatement accounts(*cluster, QStringLiteral("SELECT rolname FROM pg_roles WHERE starts_with(rolname, $1)"));
        accounts.bind(1, database_);
        while (accounts.step())
            roles_ << quoted(accounts.column(0).toString());
        for (const QString& role : std::as_const(roles_))
            cluster->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }

    // Opens a new connection at each call, which the caller owns. Used as a temporary it closes at
    // the end of the statement, so none lingers on the cluster.
    static std::unique_ptr<Connection> superuser()
    {
        return std::make_unique<Connection>(test_pg::superuserConninfo(), QString(), QString());
    }

    // The test database as the tool is given it (libpq keywords; the password is in PGPASSFILE).
    QString uri() const { return test_pg::conninfoFor(database_); }

    // Connects at first use and keeps the connection for the rest of the test. A test that drops
    // and remakes the database has to reset connection_ before it calls this again.
    Connection& server()
    {
        if (!connection_)
            connection_ = std::make_unique<Connection>(uri(), QString(), QString());
        return *connection_;
    }

    // The counterpart of fileRows for the server: the values go through the same tagging, so the
    // two results can be compared directly. Rows come in the order of the SQL, and without an
    // ORDER BY that order means nothing.
    Rows serverRows(const QString& sql)
    {
        PreparedStatement statement(server(), sql);
        Rows rows;
        while (statement.step()) {
            QStringList row;
            for (int i = 0; i < statement.columnCount(); ++i)
                row << tagged(statement.column(i));
            rows << row;
        }
        return rows;
    }

    // Tables, views, sequences and functions of the test database's own schema.
    QStringList serverObjects()
    {
        // pg_class lists indexes as well as tables, views and sequences, so a leftover of any of
        // these shows. An empty list is the proof that a failed command left nothing behind. The
        // type tag is cut from each name.
        QStringList names;
        for (const QStringList& row : serverRows(QStringLiteral(
                 "SELECT c.relname FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace "
                 "WHERE n.nspname = 'public' UNION ALL SELECT p.proname FROM pg_proc AS p "
                 "JOIN pg_namespace AS n ON n.oid = p.pronamespace WHERE n.nspname = 'public' ORDER BY 1")))
            names << row.front().section(u':', 1);
        return names;
    }

    // A demo shipments file of its own.
    QString demoFile(int shipments)
    {
        // The name is fixed, so a test calls this once and copies the file when it needs another.
        // The check is an EXPECT because an ASSERT can only stand in a function that returns void.
        const QString path = folder_.file(QStringLiteral("shipments.db"));
        const Result made = runAdmin({"create", path, "--shipments", QString::number(shipments)});
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        return path;
    }

    // Also the prefix by which TearDown finds the roles made for the accounts.
    QString database_;
    // Names ready to be put into SQL as they are. A test adds here the roles that do not begin
    // with the database's name; TearDown adds the others.
    QStringList roles_;
    TempFolder folder_;
    // Null until server() is first called, and again after a reset.
    std::unique_ptr<Connection> connection_;
};

// Compares table by table what SQLite reads from the file with what the engine reads from the
// server, then tries the defaults, checks and keys of the copied tables with new changes.
TEST_F(ServerAdminTest, MigrateCopiesEveryRowOfEveryTableValueByValue)
{
    const QString file = demoFile(400);
    // Keys given out once are not given out again, on the server either.
    changeFile(file, QStringLiteral("DELETE FROM Shipments WHERE ShipmentID > 395"));
    const Result migrated = runAdmin({"migrate", file, uri()});
    ASSERT_EQ(migrated.exitCode, 0) << migrated.err.toStdString();
    EXPECT_TRUE(migrated.out.contains(QStringLiteral("Shipments: 395 rows"))) << migrated.out.toStdString();

    // Leaves out SQLite's own tables and those whose names begin with tv. The saved queries in
    // tv_querydefs are compared separately further down.
    const Rows tables = fileRows(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                      "AND name NOT LIKE 'sqlite%' AND name NOT LIKE 'tv%' ORDER BY name"));
    // Fixes the number of tables, so that the loop cannot pass by running over an empty or
    // shortened list.
    ASSERT_EQ(tables.size(), 7);
    for (const QStringList& table : tables) {
        const QString name = table.front().section(u':', 1);
        // The columns are named in the file's order and used in both queries, so cells line up
        // even if the server were to list its columns differently.
        QStringList columns;
        for (const QStringList& column : fileRows(file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(name)))
            columns << quoted(column.front().section(u':', 1));
        const QString select = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u", "), quoted(name));
        Rows inFile = fileRows(file, select);
        Rows onServer = serverRows(select);
        // Two empty tables would compare equal and prove nothing.
        ASSERT_FALSE(inFile.isEmpty()) << name.toStdString() << " has no rows: no test";
        // Neither query has an ORDER BY, and the two databases could sort text differently, so
        // both sides are sorted here by their tagged text.
        std::sort(inFile.begin(), inFile.end());
        std::sort(onServer.begin(), onServer.end());
        ASSERT_EQ(onServer.size(), inFile.size()) << name.toStdString();
        for (qsizetype i = 0; i < inFile.size(); ++i)
            ASSERT_EQ(onServer[i], inFile[i]) << name.toStdString() << " row " << i;
    }
    // Its saved queries, once, in the dialect.
    EXPECT_EQ(serverRows(QStringLiteral("SELECT name, sql FROM tv_querydefs ORDER BY name COLLATE \"C\"")),
              fileRows(file, QStringLiteral("SELECT name, sql FROM tv_querydefs ORDER BY name COLLATE BINARY")));

    // A new shipment takes the next key and the defaults of a new shipment.
    server().exec(QStringLiteral("INSERT INTO \"Shipments\" (\"Customer\") VALUES ('New')"));
    // The demo gave out keys 1 to 400 and the last five rows were deleted. The next key must be
    // 401, where a counter set from the highest remaining row would give 396. Asking for 'new'
    // finds the row stored as 'New', so text compares without regard to case. OKToShip defaults to
    // yes, which is stored as -1.
    EXPECT_EQ(serverRows(QStringLiteral("SELECT \"ShipmentID\", \"Late\", \"Canceled\", \"OKToShip\" FROM \"Shipments\" "
                                        "WHERE \"Customer\" = 'new'")),
              Rows({{tagged(qint64(401)), tagged(qint64(0)), tagged(qint64(0)), tagged(qint64(-1))}}));
    // The file's checks and keys hold on the server.
    EXPECT_ANY_THROW(server().exec(QStringLiteral("UPDATE \"Shipments\" SET \"Late\" = 1")));
    EXPECT_ANY_THROW(server().exec(QStringLiteral("INSERT INTO \"TruckLines\" (\"TruckLineAbbr\") VALUES ('ups')")))
        << "a key equal but for case";
}

// The round trip: file to server, then server to a second file, which must match the first in
// schema, saved queries, counters and rows.
TEST_F(ServerAdminTest, MigrateMovesTheDemoFileToTheServerAndBackUnchanged)
{
    const QString file = demoFile(300);
    changeFile(file, QStringLiteral("DELETE FROM Shipments WHERE ShipmentID > 290"));
    const Result there = runAdmin({"migrate", file, uri()});
    ASSERT_EQ(there.exitCode, 0) << there.err.toStdString();
    const QString back = folder_.file(QStringLiteral("back.db"));
    const Result copied = runAdmin({"migrate", uri(), back});
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    // Each table's rows with the same digest both ways.
    static const QRegularExpression tableLine(QStringLiteral("^  .*: [0-9]+ rows \\(digest [0-9a-f]{32}\\)$"), QRegularExpression::MultilineOption);
    // Whole lines are collected, so name, row count and digest are compared together.
    QStringList tablesThere, tablesBack;
    for (auto match = tableLine.globalMatch(there.out); match.hasNext();)
        tablesThere << match.next().captured(0);
    for (auto match = tableLine.globalMatch(copied.out); match.hasNext();)
        tablesBack << match.next().captured(0);
    // The two runs may list the tables in different orders, so the lines are sorted before they
    // are compared.
    tablesThere.sort(Qt::CaseInsensitive);
    tablesBack.sort(Qt::CaseInsensitive);
    EXPECT_EQ(tablesThere.size(), 7) << there.out.toStdString();
    EXPECT_EQ(tablesBack, tablesThere);
    EXPECT_TRUE(copied.out.contains(QStringLiteral("Shipments: 290 rows"))) << copied.out.toStdString();

    // The same tables, checks, keys and indexes, the same saved queries and counters.
    const QString everything = QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    // sqlite_master holds the text of each CREATE statement, so this compares the definitions word
    // for word and not just the names.
    EXPECT_EQ(fileRows(back, everything), fileRows(file, everything));
    // sqlite_sequence matters because rows 291 to 300 were deleted: the counter is ahead of the
    // highest remaining key and cannot be worked out again from the rows.
    for (const QString& kept : {QStringLiteral("SELECT name, sql FROM tv_querydefs ORDER BY name"),
                                QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name")})
        EXPECT_EQ(fileRows(back, kept), fileRows(file, kept)) << kept.toStdString();
    // Every row, value by value.
    for (const QStringList& table : fileRows(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                                  "AND name NOT LIKE 'sqlite%' AND name NOT LIKE 'tv%'"))) {
        // The star is good enough here, because the definitions compared above fix the same
        // columns in the same order.
        const QString rows = QStringLiteral("SELECT * FROM %1").arg(quoted(table.front().section(u':', 1)));
        Rows original = fileRows(file, rows);
        Rows copy = fileRows(back, rows);
        std::sort(original.begin(), original.end());
        std::sort(copy.begin(), copy.end());
        EXPECT_FALSE(original.isEmpty()) << rows.toStdString();
        EXPECT_EQ(copy, original) << rows.toStdString();
    }
    // Runs a saved query through the tool, so the copied query has to work in the new file and not
    // merely have the same text.
    const auto currentOn = [](const QString& database) {
        return runAdmin({"query", database, "Select Current Shipments Query", "--param",
                         "ThatDate=" + QDate::currentDate().toString(Qt::ISODate)})
            .out;
    };
    // One line is only the header. More than one means that the comparison below has rows to
    // compare.
    EXPECT_GT(currentOn(file).count(u'\n'), 1);
    EXPECT_EQ(currentOn(back), currentOn(file));

    // The target now exists from the first copy, so the same command must fail.
    const Result refused = runAdmin({"migrate", uri(), back});
    EXPECT_EQ(refused.exitCode, 1) << "an existing file is kept";
    EXPECT_TRUE(refused.err.contains(QStringLiteral("exists already"))) << refused.err.toStdString();
}

// Runs each query through the tool on both databases and expects the same output to the last
// character, headers and number formats included.
TEST_F(ServerAdminTest, SavedQueriesGiveTheSameRowsOnTheServerAsOnTheFile)
{
    const QString file = demoFile(3000);
    ASSERT_EQ(runAdmin({"migrate", file, uri()}).exitCode, 0);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The latest shipping date that is not in the future, cut to its ten-character date part. It
    // serves as a parameter that is sure to match at least one shipment.
    const QString shipped = fileRows(file, QStringLiteral("SELECT substr(max(ActShipDate), 1, 10) FROM Shipments "
                                                          "WHERE ActShipDate <= date('now')"))
                                .front().front().section(u':', 1);
    // Takes the first shipment whose job is also in the lookup table, so the label queries, which
    // are given its job and key, have something to find.
    const QStringList labelled = fileRows(file, QStringLiteral("SELECT s.ShipmentID, s.JobNum FROM Shipments AS s "
                                                               "JOIN [Job Lookup Table] AS j ON j.[Job Number] = s.JobNum "
                                                               "ORDER BY s.ShipmentID LIMIT 1"))
                                     .front();
    const QString shipment = labelled[0].section(u':', 1);
    const QString job = labelled[1].section(u':', 1);
    // The order counts. The update of late shipments changes the data for all queries after it,
    // which is why the current shipments are asked for before and after it, and why the last query
    // can look for late ones. The job number in lower case tries that parameters match without
    // regard to case.
    const QList<QStringList> queries = {
        {"Select Current Shipments Query", "--param", "ThatDate=" + today},
        {"zzLateShipQuery_Crosstab", "--param", "LoDate=" + QDate::currentDate().addDays(-30).toString(Qt::ISODate),
         "--param", "HiDate=" + QDate::currentDate().addDays(30).toString(Qt::ISODate)},
        {"Update Late Shipments Query"},
        {"Select Current Shipments Query", "--param", "ThatDate=" + today},
        {"CustomersWithLabelsTodayQuery", "--param", "ShipDate=" + shipped},
        {"Get Truck Lines Query"},
        {"Box Label Query", "--param", "JOB NUMBER TO PRINT=" + job.toLower(), "--param", "LOT NUMBER=L-7"},
        {"Pallet Label Query", "--param", "JOB NUMBER TO PRINT=" + job, "--param", "SHIPID=" + shipment},
        {"Shipment Label Query", "--param", "JOB NUMBER TO PRINT=" + job, "--param", "SHIPID=" + shipment},
        {"SELECT Customer, Count(*) AS N, Sum(Quantity) AS Q FROM Shipments WHERE Late = Yes AND Customer Like 'c*' "
         "GROUP BY Customer ORDER BY Customer"},
    };
    // Each query runs once on each side, so the file and the server go through the same changes
    // and stay comparable.
    for (const QStringList& query : queries) {
        const Result onFile = runAdmin(QStringList{"query", file} + query);
        const Result onServer = runAdmin(QStringList{"query", uri()} + query);
        ASSERT_EQ(onFile.exitCode, 0) << onFile.err.toStdString();
        EXPECT_EQ(onServer.exitCode, 0) << onServer.err.toStdString();
        // A query must return more than its header line, or report a change count that is not
        // zero: "12 rows changed." passes and "0 rows changed." fails.
        EXPECT_TRUE(onFile.out.count(u'\n') > 1 || (onFile.out.endsWith(QStringLiteral(" rows changed.\n")) && !onFile.out.startsWith(u'0')))
            << query.front().toStdString() << ": no rows, no test";
        EXPECT_EQ(onServer.out, onFile.out) << query.join(u' ').toStdString();
    }
}

// Damages a good file in two ways, each of which makes migrate fail after it has begun, and checks
// that nothing it made stays on the server.
TEST_F(ServerAdminTest, AFailureHalfWayLeavesTheServerDatabaseEmpty)
{
    struct Case {
        const char* change;   // made to the file with SQLite, past the engine's own conversions
        // A part of the error text that tells the two failures apart: one row refused by the
        // server, the other accepted but found different when the copy is checked.
        const char* message;
    };
    const Case cases[] = {
        // The server holds no NUL character in text.
        {"UPDATE Shipments SET Comments = 'a' || char(0) || 'b' WHERE ShipmentID = 7",
         "The server refused a row of the table 'Shipments'"},
        // The server keeps currency to four places: the digests differ.
        {"UPDATE Prices SET Price = 1.23456", "The copy of the table 'Prices' differs from its original"},
    };
    const QString file = demoFile(50);
    ASSERT_EQ(runAdmin({"query", file, "CREATE TABLE Prices (PriceID LONG PRIMARY KEY, Price CURRENCY)"}).exitCode, 0);
    ASSERT_EQ(runAdmin({"query", file, "INSERT INTO Prices VALUES (1, 2.5)"}).exitCode, 0);
    // Each case starts from this copy, so the damage of one does not carry over into the next.
    const QString pristine = folder_.file(QStringLiteral("pristine.db"));
    ASSERT_TRUE(QFile::copy(file, pristine));
    for (const Case& failure : cases) {
        // QFile::copy does not overwrite, so the damaged file has to go first.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(pristine, file));
        changeFile(file, QString::fromUtf8(failure.change));
        const Result refused = runAdmin({"migrate", file, uri()});
        EXPECT_EQ(refused.exitCode, 1) << failure.change;
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8(failure.message))) << refused.err.toStdString();
        // The next round depends on this too: migrate refuses a database that is not empty, and
        // would then fail with the wrong message.
        EXPECT_EQ(serverObjects(), QStringList()) << failure.change;
    }
    // Without the faults it goes through.
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(pristine, file));
    const Result migrated = runAdmin({"migrate", file, uri()});
    EXPECT_EQ(migrated.exitCode, 0) << migrated.err.toStdString();
    EXPECT_TRUE(migrated.out.contains(QStringLiteral("Prices: 1 rows"))) << migrated.out.toStdString();
}

// One foreign table is enough for migrate, create and demo each to refuse, naming the table, and
// to leave it and its row alone.
TEST_F(ServerAdminTest, ADatabaseThatHoldsATableAlreadyIsRefusedAndLeftAsItWas)
{
    const QString file = demoFile(20);
    // Has the name of a table the tool would create, but other columns, so any replacement would
    // show in the query on id below.
    server().exec(QStringLiteral("CREATE TABLE \"Shipments\" (id integer); INSERT INTO \"Shipments\" VALUES (1)"));
    for (const QStringList& command : {QStringList{"migrate", file, uri()}, QStringList{"create", uri()},
                                       QStringList{"demo", "--shipments", "5", uri()}}) {
        const Result refused = runAdmin(command);
        EXPECT_EQ(refused.exitCode, 1) << command.front().toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("is not empty: it holds 'Shipments'"))) << refused.err.toStdString();
        EXPECT_EQ(serverObjects(), QStringList{"Shipments"});
        EXPECT_EQ(serverRows(QStringLiteral("SELECT id FROM \"Shipments\"")), Rows({{tagged(qint64(1))}}));
    }
    const Result forced = runAdmin({"create", uri(), "--force"});
    // Not the 1 of the refusals above: the option itself is turned down for a server database.
    EXPECT_EQ(forced.exitCode, 2) << "a server database is never replaced";
}

TEST_F(ServerAdminTest, CreateAndDemoOnAServerMakeTheBookThere)
{
    const Result created = runAdmin({"create", uri()});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    // The output is a header line and one value, each ended by a carriage return and a line feed.
    EXPECT_EQ(runAdmin({"query", uri(), "SELECT Count(*) AS N FROM Shipments"}).out, "N\r\n0\r\n");
    EXPECT_EQ(runAdmin({"query", uri(), "SELECT Count(*) AS N FROM [Get Truck Lines Query]"}).out, "N\r\n0\r\n");

    // Demo needs an empty database, so this one is made anew. FORCE would cut a connection still
    // held here and leave it useless; after the reset serverRows opens a new one.
    connection_.reset();
    superuser()->exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database_));
    superuser()->exec(QStringLiteral("CREATE DATABASE %1").arg(database_));
    const Result demo = runAdmin({"demo", "--shipments", "25", uri()});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    EXPECT_EQ(runAdmin({"query", uri(), "SELECT Count(*) AS N FROM Shipments"}).out, "N\r\n25\r\n");
    // Selects from the saved query by name in the server's own SQL, without the tool, which works
    // only if it exists there as a view.
    EXPECT_EQ(serverRows(QStringLiteral("SELECT count(*) FROM \"Get Late Reasons Query\"")), Rows({{tagged(qint64(6))}}))
        << "the plain saved queries are views";
}

// Signs in with each demo account through the engine and tries what it may and may not do.
TEST_F(ServerAdminTest, TheDemoOnAServerHasItsAccountsAsRolesWithTheirRights)
{
    const Result demo = runAdmin({"demo", "--shipments", "15", uri()});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    // Full rights, reading only, no entry: as in the demo folder.
    auto shipping = engine::postgres::signIn(uri(), QStringLiteral("shipping"), QStringLiteral("shipping"));
    shipping->exec(QStringLiteral("UPDATE \"Shipments\" SET \"Quantity\" = 5 WHERE \"ShipmentID\" = 2"));
    // An account that may add rows moves the counter on with a key it gives, holding no right on it.
    shipping->exec(QStringLiteral("INSERT INTO \"Shipments\" (\"ShipmentID\", \"Customer\") VALUES (500, 'Given')"));
    shipping->exec(QStringLiteral("INSERT INTO \"Shipments\" (\"Customer\") VALUES ('Next')"));
    // Key 500 was given by hand, far beyond the 15 demo rows. The row after it must get 501, which
    // shows that the counter followed the given key.
    EXPECT_EQ(serverRows(QStringLiteral("SELECT \"ShipmentID\" FROM \"Shipments\" WHERE \"Customer\" = 'next'")),
              Rows({{tagged(qint64(501))}}));
    auto sales = engine::postgres::signIn(uri(), QStringLiteral("sales"), QStringLiteral("sales"));
    // Sales reads the quantity that shipping has just written, which shows that it may read and
    // that both work on the same rows.
    PreparedStatement count(*sales, QStringLiteral("SELECT count(*) FROM \"Shipments\" WHERE \"Quantity\" = 5 AND \"ShipmentID\" = 2"));
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.column(0), QVariant(qint64(1)));
    // Only one step was taken, so the statement is given up before the same connection is used for
    // the DELETE.
    count.reset();
    EXPECT_EQ(engineErrorOf([&] { sales->exec(QStringLiteral("DELETE FROM \"Shipments\"")); }), engine::err::NoPermission);
    // The password is right but the account may not open the database, so the error is about
    // permission. The wrong password below gives the other error, and the two must not be
    // confused.
    EXPECT_EQ(engineErrorOf([&] { engine::postgres::signIn(uri(), QStringLiteral("visitor"), QStringLiteral("visitor")); }),
              engine::err::NoPermission);
    EXPECT_EQ(engineErrorOf([&] { engine::postgres::signIn(uri(), QStringLiteral("sales"), QStringLiteral("shipping")); }),
              engine::err::BadAccount);
}

// With a workgroup file, migrate brings over the accounts and their rights as well as the data.
TEST_F(ServerAdminTest, MigrateMakesTheWorkgroupsAccountsAndGrantsTheFilesRights)
{
    const QString demo = folder_.file(QStringLiteral("demo"));
    ASSERT_EQ(runAdmin({"demo", demo, "--shipments", "10"}).exitCode, 0);
    // The account and the password line are for opening the source file, whose rights are
    // enforced. The server is reached by what the URI says.
    const Result migrated = runAdmin({"migrate", demo + "/shipments.db", uri(), "--workgroup", demo + "/workgroup.db",
                                      "--user", "shipping"},
                                     "shipping\n");
    ASSERT_EQ(migrated.exitCode, 0) << migrated.err.toStdString();
    engine::postgres::ServerSecurity security(server());
    EXPECT_TRUE(security.hasAccount(QStringLiteral("visitor")));
    // Rights are compared as whole values and not tested bit by bit, so a right too many fails as
    // surely as one too few. Open is looked up under an empty object name and Read under '*'; they
    // are separate entries.
    EXPECT_EQ(security.rightsOf(QStringLiteral("sales"), QString()), unsigned(engine::security::Rights::Open));
    EXPECT_EQ(security.rightsOf(QStringLiteral("sales"), QStringLiteral("*")), unsigned(engine::security::Rights::Read));
    EXPECT_EQ(security.rightsOf(QStringLiteral("visitor"), QStringLiteral("*")), 0u);
    // The workgroup keeps hashes only: no password reached the server.
    EXPECT_EQ(engineErrorOf([&] { engine::postgres::signIn(uri(), QStringLiteral("shipping"), QStringLiteral("shipping")); }),
              engine::err::BadAccount);
}

// Gives the visitor the right to read a saved query but not the table beneath it, and expects a
// refusal on the file and on the server alike.
TEST_F(ServerAdminTest, ARightOnASavedQueryReachesNoFurtherThanItsTablesRightsOnTheServerAsOnTheFile)
{
    const QString demo = folder_.file(QStringLiteral("demo"));
    ASSERT_EQ(runAdmin({"demo", demo, "--shipments", "5"}).exitCode, 0);
    const QString file = demo + QStringLiteral("/shipments.db");
    const QString workgroup = demo + QStringLiteral("/workgroup.db");
    const QString query = QStringLiteral("Get Late Reasons Query");
    // The visitor starts with no right to open the file. Without this grant the query would fail
    // at the door and not at the table.
    ASSERT_EQ(runAdmin({"grant", file, "visitor", "open"}).exitCode, 0);
    ASSERT_EQ(runAdmin({"grant", file, "visitor", "read", "--object", query}).exitCode, 0);
    // The error has to name the table LateReasons, not the query, which shows that the right on
    // the query was accepted and the one on its table was missed.
    const Result onFile = runAdmin({"query", file, query, "--workgroup", workgroup, "--user", "visitor"}, "visitor\n");
    EXPECT_EQ(onFile.exitCode, 1);
    EXPECT_TRUE(onFile.err.contains(QStringLiteral("No permission to read 'LateReasons'."))) << onFile.err.toStdString();

    const Result migrated = runAdmin({"migrate", file, uri(), "--workgroup", workgroup, "--user", "shipping"}, "shipping\n");
    ASSERT_EQ(migrated.exitCode, 0) << migrated.err.toStdString();
    engine::postgres::ServerSecurity security(server());
    EXPECT_EQ(security.rightsOf(QStringLiteral("visitor"), query), unsigned(engine::security::Rights::Read));
    // Migrated accounts come without a password, so the visitor needs one before signing in.
    security.setPassword(QStringLiteral("visitor"), QStringLiteral("visitor"));
    auto visitor = engine::postgres::signIn(uri(), QStringLiteral("visitor"), QStringLiteral("visitor"));
    // Prepares the statement anew at each call, so that the second attempt is judged by the rights
    // held at that time.
    const auto readQuery = [&] {
        PreparedStatement count(*visitor, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(query)));
        count.step();
    };
    EXPECT_EQ(engineErrorOf(readQuery), engine::err::NoPermission);
    // Granted while the visitor is signed in: the open session gets through without signing in
    // again.
    security.grant(QStringLiteral("visitor"), QStringLiteral("LateReasons"), engine::security::Rights::Read);
    EXPECT_EQ(engineErrorOf(readQuery), 0) << "with the right on its table too";
}

// Listens on one connection, changes rows on another, and checks which statements send a notice
// and how many.
TEST_F(ServerAdminTest, AShipmentChangedByAnotherSessionIsAnnounced)
{
    // The application keeps a reference to argc, so the variable is declared first and outlives
    // it. The event loop and the socket notifier below need an application object.
    int argc = 0;
    QCoreApplication application(argc, nullptr);
    ASSERT_EQ(runAdmin({"migrate", demoFile(20), uri()}).exitCode, 0);
    // A second session, apart from server(). It must listen before the first change, because the
    // server delivers a notice only to sessions that are already listening.
    Connection listener(uri(), QString(), QString());
    listener.listen(engine::postgres::ChangesChannel);

    // Runs a change and returns the notices that reach the listener, each as channel, space and
    // payload. It stops at the first batch that is not empty.
    const auto noticesAfter = [&](const QString& change) {
        server().exec(change);
        std::vector<engine::postgres::Notification> received;
        QEventLoop loop;
        // Made after the change has run, and still in time: a notice that has already arrived
        // waits unread in the socket, which fires as soon as the loop starts.
        QSocketNotifier notifier(listener.socketDescriptor(), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            for (engine::postgres::Notification& notice : listener.takeNotifications())
                received.push_back(std::move(notice));
            // The socket can become readable without a complete notice having come, so the loop
            // goes on until there is one.
            if (!received.empty())
                loop.quit();
        });
        // Ends the wait after a second. For a change that must not be announced this is the normal
        // way out, and the list stays empty.
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        QStringList payloads;
        for (const engine::postgres::Notification& notice : received)
            payloads << notice.channel + u' ' + notice.payload;
        return payloads;
    };
    const QString announced = engine::postgres::ChangesChannel + QStringLiteral(" Shipments");
    EXPECT_EQ(noticesAfter(QStringLiteral("UPDATE \"Shipments\" SET \"Quantity\" = \"Quantity\" + 1 WHERE \"ShipmentID\" = 3")),
              QStringList{announced});
    EXPECT_EQ(noticesAfter(QStringLiteral("BEGIN; DELETE FROM \"Shipments\"; ROLLBACK")), QStringList())
        << "a change rolled back is none";
    EXPECT_EQ(noticesAfter(QStringLiteral("UPDATE \"TruckLines\" SET \"TruckLineName\" = 'x'")), QStringList());
    // Two rows in one INSERT give a single notice, so a large change does not flood the listeners.
    EXPECT_EQ(noticesAfter(QStringLiteral("INSERT INTO \"Shipments\" (\"Customer\") VALUES ('A'), ('B')")),
              QStringList{announced})
        << "once per statement";
}

// The rights stored in a file bind migrate as well: it reads the source only as an account that
// may open it.
TEST_F(ServerAdminTest, AFileWithRightsIsReadAsTheAccountThatSignsIn)
{
    const QString demo = folder_.file(QStringLiteral("demo"));
    ASSERT_EQ(runAdmin({"demo", demo, "--shipments", "30"}).exitCode, 0);
    const QString file = demo + QStringLiteral("/shipments.db");
    const QString workgroup = demo + QStringLiteral("/workgroup.db");
    // The cases are no account at all, an account with the right password but no right to open,
    // and an account with rights but a wrong password.
    const struct {
        QStringList account;
        QByteArray password;
        const char* message;
    } refusals[] = {
        {{}, {}, "no permission to open"},
        {{"--workgroup", workgroup, "--user", "visitor"}, "visitor\n", "no permission to open"},
        {{"--workgroup", workgroup, "--user", "shipping"}, "wrong\n", "Not a valid account name or password."},
    };
    for (const auto& refusal : refusals) {
        const Result refused = runAdmin(QStringList{"migrate", file, uri()} + refusal.account, refusal.password);
        EXPECT_EQ(refused.exitCode, 1) << refusal.message;
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8(refusal.message))) << refused.err.toStdString();
        // A refused sign-in must come before anything is created on the server. This also keeps
        // the database empty for the next case and for the migration at the end.
        EXPECT_EQ(serverObjects(), QStringList());
    }
    const Result migrated = runAdmin({"migrate", file, uri(), "--workgroup", workgroup, "--user", "shipping"}, "shipping\n");
    ASSERT_EQ(migrated.exitCode, 0) << migrated.err.toStdString();
    EXPECT_TRUE(migrated.out.contains(QStringLiteral("Shipments: 30 rows"))) << migrated.out.toStdString();
}

// Uses a role with a password made up for this run, which the tool can get only from its standard
// input.
TEST_F(ServerAdminTest, TheServerPasswordIsAskedOnStandardInputWhenNothingElseGivesIt)
{
    const QString role = QStringLiteral("tv_clerk_%1").arg(QRandomGenerator::system()->generate() % 1000000);
    const QString password = QStringLiteral("s3cret-%1").arg(QRandomGenerator::system()->generate());
    superuser()->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password));
    // This name does not begin with the database's name, so TearDown would not find it by itself.
    // It is noted right after it is made, so that a failed ASSERT further down still gets it
    // dropped.
    roles_ << role;
    // The role must be able to create tables, so it is made owner of the database and of the
    // schema they go into.
    superuser()->exec(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(database_, role));
    server().exec(QStringLiteral("ALTER SCHEMA public OWNER TO %1").arg(role));
    // Adds the role to the connection keywords; in such a string the last value given for a
    // keyword counts.
    const QString asRole = uri() + QStringLiteral(" user=") + role;
    const QString file = demoFile(10);

    const Result wrong = runAdmin({"migrate", file, asRole}, "not-it\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("Not a valid account name or password."))) << wrong.err.toStdString();
    // Standard input is closed at once here, so the tool must give up with an error rather than
    // wait.
    const Result none = runAdmin({"migrate", file, asRole});
    EXPECT_EQ(none.exitCode, 1) << "no password to be had";
    const Result right = runAdmin({"migrate", file, asRole}, password.toUtf8() + "\n");
    ASSERT_EQ(right.exitCode, 0) << right.err.toStdString();
    // The password must not appear in any message, whether the run failed or succeeded.
    for (const Result& result : {wrong, none, right})
        EXPECT_FALSE((result.out + result.err).contains(password));
    // The owner of the new table shows that the tool worked as this role and not as the superuser.
    EXPECT_EQ(serverRows(QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = 'Shipments'")),
              Rows({{tagged(role)}}));
}

} // namespace
