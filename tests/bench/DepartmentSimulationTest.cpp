// Runs the department simulation with two clerks for a few rounds and checks its own check:
// the run's committed changes are all found in the book, each kind of change taken out of
// the book afterwards is named as lost, and writes locked out by another writer are retried,
// counted, and lose nothing. The same run on the test server (the PgCluster fixture) is
// found there again, and a shipment taken out of the server's book is named as lost.

#include "ClerkLog.h"
#include "TempFolder.h"

#include "pg/TestServer.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/PreparedStatement.h"
#include "platform/engine/sql/Translator.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <functional>

namespace {

// The exit code stays -1 unless the program ended normally, so a crash matches neither the 0 nor
// the 1 the tests expect.
struct Result {
    int exitCode = -1;
    QString out;
};

// Runs the bench program to its end in a process of its own and collects what it printed. Standard
// error is merged into the output, so a failing test shows both in the order they were written.
Result simulate(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TARVELO_BENCH_DEPARTMENT), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

class DepartmentSimulation : public ::testing::Test {
protected:
    // Makes a small run in the work folder and requires that it passes its own check, so that a
    // loss reported later comes from what the test changed. Only the first clerk's log is read, so
    // the counts in the tests are those of one clerk.
    void SetUp() override
    {
        const Result run = simulate({QStringLiteral("run"), QStringLiteral("--clerks"), QStringLiteral("2"),
                                     QStringLiteral("--rounds"), QStringLiteral("3"), QStringLiteral("--work"), work.path()});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
        ASSERT_TRUE(run.out.contains(QLatin1String("all present, quantity totals hold"))) << run.out.toStdString();
        clerk = department::ClerkLog::read(runFolder() + QStringLiteral("/clerk-0.log"));
    }

    // The run makes its own folder inside the work folder, with the book and the clerks' logs in
    // it.
    QString runFolder() const { return work.path() + QStringLiteral("/2-clerks-1"); }

    // Changes the book behind the clerks' backs, through SQLite.
    void change(const QString& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((runFolder() + QStringLiteral("/shipments.db")).toUtf8().constData(), &db), SQLITE_OK);
        char* error = nullptr;
        const int result = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        // Read before the connection closes, since the count belongs to it.
        const int changed = sqlite3_changes(db);
        sqlite3_close(db);
        ASSERT_EQ(result, SQLITE_OK) << (error ? error : "");
        // A statement that matches no row succeeds in SQLite too. Without this check a wrong undo
        // would look like a loss the simulation overlooked. A failed assertion here leaves only
        // this helper; the calling test goes on.
        ASSERT_GT(changed, 0) << sql.toStdString();
    }

    // Takes the run's own folder, while "run" takes the work folder above it.
    Result verify() { return simulate({QStringLiteral("verify"), QStringLiteral("--work"), runFolder()}); }

    TempFolder work;
    department::ClerkRecords clerk;
};

TEST_F(DepartmentSimulation, EveryRoundOfEveryClerkIsCommittedAndFoundAgain)
{
    // Three rounds: one edit, move and shipment each, the shipments a partial, an exact and an over one.
    ASSERT_EQ(clerk.edits.size(), 3);
    ASSERT_EQ(clerk.moves.size(), 3);
    ASSERT_EQ(clerk.ships.size(), 3);
    EXPECT_LT(clerk.ships[0].shipped, clerk.ships[0].scheduled);
    EXPECT_EQ(clerk.ships[1].shipped, clerk.ships[1].scheduled);
    EXPECT_GT(clerk.ships[2].shipped, clerk.ships[2].scheduled);
    EXPECT_TRUE(clerk.problems.isEmpty()) << clerk.problems.join(QLatin1Char('\n')).toStdString();
    // A new process checks the book again, with only what the run left in its folder to go by.
    const Result again = verify();
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
}

TEST_F(DepartmentSimulation, AChangeTakenOutOfTheBookIsReportedLost)
{
    // The undo is a function because shipment numbers and marks are known only after the run it is
    // applied to. The reported text is what must follow "LOST " in the output.
    struct Case {
        const char* name;
        std::function<QString(const department::ClerkRecords&)> undo;
        QString reported;
    };
    const QList<Case> cases = {
        {"an edit's comment",
         [](const department::ClerkRecords& c) {
             // Cuts out only this edit's mark; whatever else the comment holds stays.
             return QStringLiteral("UPDATE Shipments SET Comments = replace(Comments, '%1', '') WHERE ShipmentID = %2")
                 .arg(c.edits[0].mark)
                 .arg(c.edits[0].shipment);
         },
         QStringLiteral("edit: shipment")},
        {"a move",
         [](const department::ClerkRecords& c) {
             return QStringLiteral("UPDATE Shipments SET ReqShipDate = '2001-01-01 00:00:00' WHERE ShipmentID = %1")
                 .arg(c.moves.last().shipment);
         },
         QStringLiteral("move: shipment")},
        {"a shipment",
         [](const department::ClerkRecords& c) {
             // The second shipment is the exact one (partial, exact, over), so this clears the
             // ship date of a row shipped with its scheduled quantity.
             return QStringLiteral("UPDATE Shipments SET ActShipDate = NULL WHERE ShipmentID = %1").arg(c.ships[1].shipment);
         },
         QStringLiteral("ship: shipment")},
        {"the rest row of a partial shipment",
         [](const department::ClerkRecords&) {
             // Takes the highest ShipmentID for the row added last. Its work order is not looked
             // up, so the expected text stops at "SIM-".
             return QStringLiteral("DELETE FROM Shipments WHERE ShipmentID = (SELECT max(ShipmentID) FROM Shipments)");
         },
         QStringLiteral("work order SIM-")},
        {"parts taken from another open row",
         [](const department::ClerkRecords&) {
             // No row disappears and no clerk's record is touched; only the total of SIM-000 is
             // one too high. The loss is therefore reported for the work order and not for a
             // shipment.
             return QStringLiteral("UPDATE Shipments SET Quantity = Quantity + 1 WHERE ShipmentID = "
                                   "(SELECT min(ShipmentID) FROM Shipments WHERE WorkOrder = 'SIM-000' AND ActShipDate IS NULL)");
         },
         QStringLiteral("work order SIM-000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a run of its own, even the first, for which the framework has already
        // made one. The clerk's records are read again with it, as the undo takes its shipment
        // numbers and marks from them.
        SetUp();
        change(c.undo(clerk));
        const Result checked = verify();
        EXPECT_EQ(checked.exitCode, 1) << checked.out.toStdString();
        EXPECT_TRUE(checked.out.contains(QStringLiteral("LOST ") + c.reported)) << checked.out.toStdString();
        EXPECT_TRUE(checked.out.contains(QLatin1String("CHANGES LOST")));
    }
}

class DepartmentSimulationOnServer : public ::testing::Test {
protected:
    // Connects through the server's general connection text, because a database cannot be dropped
    // from a session on itself. IF EXISTS covers a test that failed before its run made the
    // database.
    void TearDown() override
    {
        engine::postgres::Connection(test_pg::superuserConninfo(), {}, {})
            .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(engine::sql::quoteIdentifier(database())));
    }

    // Test programs run side by side on one server: the process's number keeps names apart.
    static QString database()
    {
        return QStringLiteral("department_%1_2-clerks-1").arg(QCoreApplication::applicationPid());
    }

    TempFolder work;
};

TEST_F(DepartmentSimulationOnServer, EveryRoundIsCommittedOnTheServerAndAShipmentTakenOutIsReportedLost)
{
    // The simulation puts the run's name in place of "{run}": for process 4711,
    // "department_4711_{run}" becomes "department_4711_2-clerks-1", the name database() gives.
    const QString name = test_pg::conninfoFor(QStringLiteral("department_%1_{run}").arg(QCoreApplication::applicationPid()));
    const Result run = simulate({QStringLiteral("run"), QStringLiteral("--clerks"), QStringLiteral("2"),
                                 QStringLiteral("--rounds"), QStringLiteral("3"), QStringLiteral("--work"), work.path(),
                                 QStringLiteral("--database"), name});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    ASSERT_TRUE(run.out.contains(QLatin1String("all present, quantity totals hold"))) << run.out.toStdString();
    const QString runFolder = work.path() + QStringLiteral("/2-clerks-1");
    const department::ClerkRecords clerk = department::ClerkLog::read(runFolder + QStringLiteral("/clerk-1.log"));
    ASSERT_EQ(clerk.ships.size(), 3);
    EXPECT_TRUE(clerk.problems.isEmpty()) << clerk.problems.join(QLatin1Char('\n')).toStdString();

    // The names in the statement are quoted because the server folds unquoted ones to lower case
    // and would not find "Shipments".
    engine::postgres::Connection book(test_pg::conninfoFor(database()), {}, {});
    engine::postgres::PreparedStatement unship(
        book, QStringLiteral("UPDATE \"Shipments\" SET \"ActShipDate\" = NULL WHERE \"ShipmentID\" = $1"));
    unship.bind(1, clerk.ships[1].shipment);
    ASSERT_EQ(unship.run(), 1);
    // Verify is given no database here; it has to find the server's book from the run folder
    // alone.
    const Result checked = simulate({QStringLiteral("verify"), QStringLiteral("--work"), runFolder});
    EXPECT_EQ(checked.exitCode, 1) << checked.out.toStdString();
    EXPECT_TRUE(checked.out.contains(QStringLiteral("LOST ship: shipment %1").arg(clerk.ships[1].shipment)))
        << checked.out.toStdString();
}

// Starts the driver without waiting for it, because the test has to take the lock while the clerks
// are writing. Thirty rounds keep them busy long enough to meet it.
TEST(DepartmentSimulationLocks, WritesLockedOutByAnotherWriterAreRetriedAndNothingIsLost)
{
    TempFolder work;
    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QStringLiteral(TARVELO_BENCH_DEPARTMENT),
                 {QStringLiteral("run"), QStringLiteral("--clerks"), QStringLiteral("2"), QStringLiteral("--rounds"),
                  QStringLiteral("30"), QStringLiteral("--busy-timeout"), QStringLiteral("20"), QStringLiteral("--work"),
                  work.path()});
    // Both clerks have the book open once their logs exist; then another writer holds its lock.
    const QString run = work.path() + QStringLiteral("/2-clerks-1");
    // Looks every 5 ms, for a minute at most. If the assertion fails, the test returns and the
    // QProcess destructor kills the driver.
    for (QDeadlineTimer deadline(60000); !QFileInfo::exists(run + QStringLiteral("/clerk-1.log"));) {
        ASSERT_FALSE(deadline.hasExpired());
        QThread::msleep(5);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((run + QStringLiteral("/shipments.db")).toUtf8().constData(), &other), SQLITE_OK);
    // The clerks are writing already, so this connection too may have to wait for the lock.
    sqlite3_busy_timeout(other, 10000);
    // IMMEDIATE takes the write lock at once, without a write. Held for 400 ms against the clerks'
    // busy timeout of 20, it outlasts about twenty of their waits.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QThread::msleep(400);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    ASSERT_TRUE(driver.waitForFinished(120000));
    const QString out = QString::fromUtf8(driver.readAll());
    EXPECT_EQ(driver.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("all present, quantity totals hold"))) << out.toStdString();
    int retries = 0;
    // A line such as "step edit ... retries=3 failed=0" gives 3 as the second capture and 0 as the
    // third. The dot does not match a line break, so a match stays within one step's line.
    const QRegularExpression writeStep(QStringLiteral("step (edit|move|ship) .* retries=(\\d+) failed=(\\d+)"));
    for (auto match = writeStep.globalMatch(out); match.hasNext();) {
        const QRegularExpressionMatch step = match.next();
        retries += step.captured(2).toInt();
        EXPECT_EQ(step.captured(3), QStringLiteral("0")) << out.toStdString();
    }
    // Without a single retry the lock met no write, and the run would have shown nothing about
    // locking. The sum is over all steps, as timing decides which of them is hit; it also stays 0
    // if no line matched.
    EXPECT_GT(retries, 0) << out.toStdString();
}

} // namespace
