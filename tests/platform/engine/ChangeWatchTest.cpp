// What a database's change watch reports of other users' changes: on the test server the
// tables their committed transactions changed, through the engine's own connection, also
// after it was made again; on a file nothing.

#include "Backends.h"
#include "EngineErrors.h"

#include "platform/engine/ChangeWatch.h"
#include "platform/engine/postgres/ChangeNotices.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/PreparedStatement.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <poll.h>

using namespace engine;

namespace {

// Waits on the watch's socket as a window's notifier would, and collects what it reports
// until `last` is among it; gives up after five seconds (the server announces at once).
QStringList changesUntil(ChangeWatch& watch, const QString& last)
{
    QStringList changed;
    QElapsedTimer clock;
    clock.start();
    while (!changed.contains(last) && clock.elapsed() < 5000) {
        pollfd socket{watch.socket().descriptor, POLLIN, 0};
        if (socket.fd < 0 || ::poll(&socket, 1, 100) > 0)
            changed += watch.takeChangedTables();
    }
    return changed;
}

// A database on the test server with two tables that announce their changes, open in the
// engine, and another user's session on it.
class ChangeWatchTest : public ::testing::Test {
protected:
    ChangeWatchTest() : empty(Backend::Server, folder)
    {
        other = std::make_unique<postgres::Connection>(empty.name(), QString(), QString());
        for (const char* table : {"Shipments", "TruckLines"}) {
            other->exec(QStringLiteral("CREATE TABLE \"%1\" (id integer PRIMARY KEY, quantity integer)").arg(QLatin1String(table)));
            for (const QString& statement : postgres::announceChangesStatements(QLatin1String(table)))
                other->exec(statement);
            other->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (1, 10)").arg(QLatin1String(table)));
        }
        db = empty.open(dbEngine);
    }
    ~ChangeWatchTest() override { db->Close(); }

    // A change the other user commits to TruckLines: whatever was announced before it has come
    // when it comes.
    void commitLastChange() { other->exec(QStringLiteral("UPDATE \"TruckLines\" SET quantity = quantity + 1")); }

    TempFolder folder;
    EmptyDatabase empty;
    DBEngine dbEngine;
    std::shared_ptr<Database> db;
    std::unique_ptr<postgres::Connection> other;
};

} // namespace

TEST_F(ChangeWatchTest, ReportsTheTablesOtherUsersCommittedChangesTo)
{
    ChangeWatch watch = db->watchChanges();
    EXPECT_GE(watch.socket().descriptor, 0);
    EXPECT_EQ(watch.takeChangedTables(), QStringList());

    other->exec(QStringLiteral("UPDATE \"Shipments\" SET quantity = 12 WHERE id = 1"));
    commitLastChange();
    EXPECT_EQ(changesUntil(watch, QStringLiteral("TruckLines")), (QStringList{"Shipments", "TruckLines"}));
    EXPECT_EQ(watch.takeChangedTables(), QStringList());   // taken once
}

TEST_F(ChangeWatchTest, LeavesOutChangesRolledBackAndThoseMadeThroughItsOwnConnection)
{
    ChangeWatch watch = db->watchChanges();
    other->exec(QStringLiteral("BEGIN; UPDATE \"Shipments\" SET quantity = 99; ROLLBACK"));
    db->server()->exec(QStringLiteral("UPDATE \"Shipments\" SET quantity = 13 WHERE id = 1"));
    commitLastChange();
    EXPECT_EQ(changesUntil(watch, QStringLiteral("TruckLines")), QStringList{"TruckLines"});
}

TEST_F(ChangeWatchTest, AfterTheConnectionIsMadeAgainItWaitsOnTheNewSocket)
{
    ChangeWatch watch = db->watchChanges();
    const ChangeWatch::Socket before = watch.socket();
    postgres::PreparedStatement end(*other, QStringLiteral("SELECT pg_terminate_backend($1::integer, 5000)"));
    end.bind(1, db->server()->serverProcessId());
    ASSERT_TRUE(end.step());

    // The watch finds the connection lost; until the next operation connects again there is
    // nothing to wait on.
    int lost = 0;
    QElapsedTimer clock;
    clock.start();
    while (lost == 0 && watch.socket().descriptor >= 0 && clock.elapsed() < 5000) {
        pollfd socket{watch.socket().descriptor, POLLIN, 0};
        if (::poll(&socket, 1, 100) > 0)
            lost = engineErrorOf([&] { watch.takeChangedTables(); });
    }
    EXPECT_EQ(lost, err::ConnectionFailed);
    EXPECT_EQ(watch.socket(), ChangeWatch::Socket{});
    EXPECT_EQ(watch.takeChangedTables(), QStringList());

    EXPECT_EQ(db->TableDefNames(), (QStringList{"Shipments", "TruckLines"}));   // connects again
    const ChangeWatch::Socket after = watch.socket();
    EXPECT_GE(after.descriptor, 0);
    EXPECT_NE(after, before);
    other->exec(QStringLiteral("DELETE FROM \"Shipments\""));
    commitLastChange();
    EXPECT_EQ(changesUntil(watch, QStringLiteral("TruckLines")), (QStringList{"Shipments", "TruckLines"}));
}

TEST(ChangeWatchOfAFile, HasNothingToWaitOnAndReportsNothing)
{
    const TempFolder folder;
    const EmptyDatabase empty(Backend::File, folder);
    DBEngine dbEngine;
    const auto db = empty.open(dbEngine);
    db->Execute(QStringLiteral("CREATE TABLE Shipments (ShipmentID COUNTER PRIMARY KEY, Quantity LONG)"));
    ChangeWatch watch = db->watchChanges();

    DBEngine otherEngine;
    otherEngine.OpenDatabase(empty.name())->Execute(QStringLiteral("INSERT INTO Shipments (Quantity) VALUES (5)"));
    EXPECT_EQ(watch.socket(), ChangeWatch::Socket{});
    EXPECT_EQ(watch.takeChangedTables(), QStringList());
    db->Close();
}

TEST_F(ChangeWatchTest, AClosedDatabaseHasNothingToWaitOn)
{
    ChangeWatch watch = db->watchChanges();
    db->Close();
    other->exec(QStringLiteral("UPDATE \"Shipments\" SET quantity = 14"));
    EXPECT_EQ(watch.socket(), ChangeWatch::Socket{});
    EXPECT_EQ(watch.takeChangedTables(), QStringList());
}

// A window's notifier would wake without end on a socket that stays readable.
TEST_F(ChangeWatchTest, WhileAStatementStreamsItsRowsTheSocketIsReadAndTheChangeComesAfterThem)
{
    ChangeWatch watch = db->watchChanges();
    postgres::PreparedStatement rows(*db->server(),
                                     QStringLiteral("SELECT g, repeat('x', 100) FROM generate_series(1, 20000) AS g"));
    ASSERT_TRUE(rows.step());
    other->exec(QStringLiteral("UPDATE \"Shipments\" SET quantity = 15"));

    QStringList changed;
    bool quiet = false;
    QElapsedTimer clock;
    clock.start();
    while (!quiet && clock.elapsed() < 5000) {
        pollfd socket{watch.socket().descriptor, POLLIN, 0};
        quiet = ::poll(&socket, 1, 100) == 0;
        changed += watch.takeChangedTables();
    }
    EXPECT_TRUE(quiet);
    int read = 1;
    while (rows.step())
        ++read;
    EXPECT_EQ(read, 20000);
    changed += watch.takeChangedTables();
    EXPECT_EQ(changed, QStringList{"Shipments"});
}
