// Several programs on one database: each child process here is a separate program with its
// own engine and connection, on a file or on the server.

#include "EngineErrors.h"
#include "ShipmentFixture.h"
#include "StatementRows.h"

#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;

namespace {

// Runs `work` in a child process; the child writes one byte to the pipe when it is ready.
struct Child {
    pid_t pid = -1;
    // The pipe's read end, open from start() until finish() closes it, so finish() is called once
    // for each child.
    int ready = -1;

    template <typename Work>
    static Child start(Work work)
    {
        int fds[2];
        if (pipe(fds) != 0)
            ADD_FAILURE() << "pipe failed";
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // Exit codes tell the parent how the work ended: 0 when it returned, 3 when it threw,
            // 4 when signalReady() could not write. A failed expectation inside the child changes
            // only the child's copy of the test state, so the exit code has to carry the result.
            int code = 0;
            try {
                work(fds[1]);
            } catch (...) {
                code = 3;
            }
            // Leaves without running the exit handlers and static destructors the child copied
            // from the test program, and without flushing its copied output buffers a second time.
            _exit(code);
        }
        // With the parent's copy of the write end closed, a child that dies before signalling
        // makes read() return 0, which fails waitReady() instead of blocking it forever.
        close(fds[1]);
        return Child{pid, fds[0]};
    }
    void waitReady() const
    {
        char byte = 0;
        ASSERT_EQ(read(ready, &byte, 1), 1);
    }
    // Blocks until the child ends and reaps it. A child ended by a signal has no exit code and
    // gives -1.
    int finish() const
    {
        int status = 0;
        waitpid(pid, &status, 0);
        close(ready);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

void signalReady(int fd)
{
    const char byte = 1;
    if (write(fd, &byte, 1) != 1)
        _exit(4);
}

// The files this process holds open whose name is `path` with "(deleted)": removed from the
// folder while still in use here.
QStringList deletedFilesHeldOpen(const QString& path)
{
    QStringList deleted;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        // Each entry is a link to the open file. Matching the start of the target also finds files
        // beside the database, such as its name with "-wal" added.
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (target.startsWith(path) && target.endsWith(QLatin1String(" (deleted)")))
            deleted << target;
    }
    return deleted;
}

// Another program that opens the file, reads it, writes one row and closes it again.
void visit(const QString& file, const QString& customer)
{
    // A program started afresh, unlike a forked Child, has no copy of this process's engine or
    // SQLite state.
    QProcess visitor;
    visitor.start(QStringLiteral(DATABASE_VISITOR), {file, customer});
    ASSERT_TRUE(visitor.waitForFinished(60000));
    ASSERT_EQ(visitor.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(visitor.exitCode(), 0) << visitor.readAllStandardError().toStdString();
}

} // namespace

class ConcurrencyTest : public ShipmentCase {};

// Another program's transaction holds the row (in a file the whole file) while it writes.
TEST_P(ConcurrencyTest, AWaitingWriterHonoursTheBusyTimeoutAndALockIsAnErrorNotLostWork)
{
    db->Execute(QStringLiteral("INSERT INTO Shipments (Customer, Quantity) VALUES ('Acme', 1)"));
    const QString name = path;
    // Closed before the fork, so the child does not inherit an open connection.
    db->Close();
    const Child child = Child::start([name](int ready) {
        DBEngine other;
        auto db2 = other.OpenDatabase(name);
        Workspace& ws = other.Workspaces(0);
        ws.BeginTrans();
        db2->Execute(QStringLiteral("UPDATE Shipments SET Quantity = Quantity + 1"));
        // Signalled after the UPDATE, so the parent starts writing while the lock is already held.
        // The 1.5 seconds that follow outlast the impatient writer's 100 ms and end well within
        // the patient one's 10 seconds.
        signalReady(ready);
        usleep(1500 * 1000);
        ws.CommitTrans();
    });
    child.waitReady();

    dbEngine.setBusyTimeout(100);
    auto impatient = dbEngine.OpenDatabase(path);
    EXPECT_EQ(engineErrorOf([&] { impatient->Execute(QStringLiteral("UPDATE Shipments SET Quantity = 100")); }), err::RecordLocked);
    impatient->Close();

    DBEngine patientEngine;
    patientEngine.setBusyTimeout(10000);
    auto patient = patientEngine.OpenDatabase(path);
    patient->Execute(QStringLiteral("UPDATE Shipments SET Quantity = Quantity * 10"));
    EXPECT_EQ(child.finish(), 0);
    // The quantity goes 1 + 1 = 2, then 2 * 10 = 20. Had the patient writer worked from the old
    // value the result would be 10, and running first would have given 1 * 10 + 1 = 11.
    EXPECT_EQ(rowsOf(*patient, QStringLiteral("SELECT Quantity FROM Shipments")), QStringList{QStringLiteral("20")})
        << "the other program's change, then the patient writer's on it, and nothing of the impatient one's";
}

TEST_P(ConcurrencyTest, SecondUpdateOfAChangedRowIsAWriteConflict)
{
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 500);
    // This recordset reads the row at 500 and stays open while the child changes it to 450. The
    // later edit touches Comments, not Quantity, and must still conflict: what counts is that the
    // row changed, not which column.
    auto mine = db->OpenRecordset(ShipmentView);
    ASSERT_EQ(mine->Fields(QStringLiteral("Quantity")).Value().toInt(), 500);

    const QString name = path;
    const Child child = Child::start([name](int ready) {
        DBEngine other;
        auto rs = other.OpenDatabase(name)->OpenRecordset(QStringLiteral("SELECT * FROM Shipments"));
        rs->Edit();
        rs->Fields(QStringLiteral("Quantity")).setValue(450);
        rs->Update();
        signalReady(ready);
    });
    child.waitReady();
    // Waiting for the exit as well as the signal means the child's change is complete before the
    // edit below begins.
    EXPECT_EQ(child.finish(), 0);

    mine->Edit();
    mine->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("mine"));
    EXPECT_EQ(engineErrorOf([&] { mine->Update(); }), err::WriteConflict);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Quantity = 450 AND Comments IS NULL")), 1)
        << "the other user's change stands and nothing was overwritten";
    // Drops the refused edit and takes the row as it now stands, at 450. The same edit then
    // succeeds, because it starts from the current row.
    mine->CancelUpdate();
    EXPECT_EQ(mine->Fields(QStringLiteral("Quantity")).Value().toInt(), 450) << "the row is read again";
    mine->Edit();
    mine->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("mine"));
    mine->Update();
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Quantity = 450 AND Comments = 'mine'")), 1);
}

TEST_P(ConcurrencyTest, AWriterKilledInTheMiddleLeavesWholeTransactionsAndASoundDatabase)
{
    db->Execute(QStringLiteral("CREATE TABLE Batches (Batch LONG, Line LONG)"));
    db->Close();
    const QString name = path;
    // A fixed seed repeats the same series of delays in each run.
    QRandomGenerator random(20261218);
    constexpr int LinesPerBatch = 12;
    for (int round = 0; round < 20; ++round) {
        // Each round has its own range of batch numbers, round 3 starting at 300000. If two rounds
        // shared a number, their lines would be counted together, giving 24 instead of 12.
        const int firstBatch = round * 100000;
        const Child child = Child::start([name, firstBatch](int ready) {
            DBEngine other;
            auto db2 = other.OpenDatabase(name);
            auto insert = db2->CreateQueryDef(QString(), QStringLiteral("INSERT INTO Batches (Batch, Line) VALUES ([b], [l])"));
            Workspace& ws = other.Workspaces(0);
            // The database is open and the statement made by now, so the kill delay is spent on
            // transactions rather than on starting up. The loop below has no end of its own.
            signalReady(ready);
            for (int batch = firstBatch;; ++batch) {
                ws.BeginTrans();
                for (int line = 0; line < LinesPerBatch; ++line) {
                    insert->Parameters(QStringLiteral("b")).setValue(batch);
                    insert->Parameters(QStringLiteral("l")).setValue(line);
                    insert->Execute();
                }
                ws.CommitTrans();
            }
        });
        child.waitReady();
        // Between 2 and just under 40 ms, so the kills land at different points of the writer's
        // work.
        usleep(useconds_t(random.bounded(2000, 40000)));
        kill(child.pid, SIGKILL);
        // The result is -1 here by design and is ignored. The call makes sure the killed writer is
        // gone before the next round or the checks start.
        child.finish();
    }

    // The file's journal leaves it sound; the server is sound by itself.
    if (GetParam() == Backend::File) {
        // SQLite is used directly, so the check does not depend on the engine. A sound file gives
        // a single row holding "ok".
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(name.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr);
        ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        sqlite3_close(raw);
    }

    DBEngine reader;
    const QStringList batches = rowsOf(*reader.OpenDatabase(name), QStringLiteral("SELECT Batch, Count(*) FROM Batches GROUP BY Batch"));
    EXPECT_FALSE(batches.isEmpty()) << "the writer got some work done before each kill";
    // Each row reads as batch, bar, count, as in "300004|12". A transaction cut off by a kill must
    // leave no rows at all, so a smaller count means part of one was kept.
    for (const QString& batch : batches)
        EXPECT_EQ(batch.section(u'|', 1).toInt(), LinesPerBatch) << "batch " << batch.section(u'|', 0, 0).toStdString();
}

INSTANTIATE_BOTH_BACKENDS(ConcurrencyTest);

// Other programs open and close the file while this process keeps its connection: a matter
// of the file's locks, which a server does not have.
class ConcurrencyFileTest : public ShipmentFixture {};

TEST_F(ConcurrencyFileTest, SavesSurviveOtherProgramsOpeningAndClosingTheFile)
{
    // This process is the long-lived writer: it keeps its connection, saves, and opens the
    // file again for each command as the program does; around every save other programs
    // open the file, read, write and close it.
    QStringList saved;
    QStringList visited;
    visit(path, QStringLiteral("before"));
    visited << QStringLiteral("before");
    for (int round = 0; round < 6; ++round) {
        const QString customer = QStringLiteral("saved %1").arg(round);
        addShipment(customer, QStringLiteral("J-100"), round + 1);
        saved << customer;
        {
            // Opens and closes the file a second time within this process, first through the same
            // engine, then through another. On POSIX systems closing any descriptor of a file can
            // drop the locks the whole process holds on it, so the long-lived connection has to
            // survive this.
            auto again = dbEngine.OpenDatabase(path);
            EXPECT_EQ(again->OpenRecordset(QStringLiteral("Shipments"), dbOpenSnapshot)->Fields(0).Name(), QStringLiteral("ShipmentID"));
            again->Close();
        }
        DBEngine otherWorkspace;
        otherWorkspace.OpenDatabase(path)->Close();
        const QString visitor = QStringLiteral("visitor %1").arg(round);
        visit(path, visitor);
        visited << visitor;
        // If a closing program had removed a file still in use here, later saves could go into
        // that nameless file and be missing for everyone else.
        EXPECT_EQ(deletedFilesHeldOpen(path), QStringList()) << "round " << round;
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Customer = '%1'").arg(visitor)), 1)
            << "the writer sees the other program's row, round " << round;
    }
    // The long-lived connection and its engine go first, so the new reader finds what reached the
    // file and not what this process still held.
    db.reset();
    dbEngine.Close();

    DBEngine reader;
    auto rows = reader.OpenDatabase(path)->OpenRecordset(QStringLiteral("SELECT Customer FROM Shipments"), dbOpenSnapshot);
    QStringList inFile;
    for (; !rows->IsEOF(); rows->MoveNext())
        inFile << rows->Fields(0).Value().toString();
    for (const QString& customer : saved + visited)
        EXPECT_TRUE(inFile.contains(customer)) << customer.toStdString() << " is missing";
    // Six saves and seven visits, one of them before the loop, make 13 rows. The loop above finds
    // missing customers; the count finds doubled or unexpected ones.
    EXPECT_EQ(inFile.size(), saved.size() + visited.size());
}
