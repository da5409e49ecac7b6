// Kill trials: a clerk is killed with SIGKILL in the middle of a Ship +/- transaction, again
// and again, and after each kill the book is checked: the shipment is whole or absent, no
// other work order changed, and the file is intact (SQLite's integrity check).
//
//   bench_kill_trials [--trials 100] [--work DIR] [--database NAME] [--seed N]
//
// Three trials in four ship 160 parts of a work order whose row holds 10, which draws from
// 150 later rows in one transaction; the fourth ships 4 of the 10 and adds the rest row in
// one. The clerk says when it is inside the transaction; the driver
// waits a random time up to a little longer than a whole transaction of the kind takes
// (measured once beforehand on a trial not killed) and kills it, so that most kills land inside the
// transaction and some after its end. --database names the book instead of a file in the
// work folder; the integrity check applies to files (a server keeps its own). The exit status is 0 when every trial
// is whole or absent and every check holds.

#include "Clerks.h"
#include "DepartmentBook.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/postgres/ServerName.h"
#include "platform/runtime/Clock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <csignal>
#include <iterator>
#include <vector>
#include <cstdio>
#include <random>

namespace {

using namespace department;

enum class Outcome { Whole, Absent, Broken };

// The rows of one trial's work order as the check sees them.
struct TrialRows {
    qint64 rows = 0, openQuantity = 0, shippedRows = 0, commented = 0;
    qint64 scheduledRowQuantity = -1;   // the row scheduled today
    bool scheduledRowShipped = false;
    bool operator==(const TrialRows&) const = default;
};

// The two Ship +/- transactions: an over-shipment drawing one part from each of 150 later
// rows (the last of them gives exactly what is left, so it is shipped whole), and a partial
// shipment adding the rest row. Each leaves its work order as `whole`, or as it was.
struct TrialKind {
    const char* name;
    qint32 shipped;
    TrialRows whole;
};
const TrialRows Untouched = {KillTrialLaterRows + 1, KillTrialScheduled + KillTrialLaterRows, 0, 0, KillTrialScheduled, false};
const TrialKind Kinds[] = {
    {"over-shipment", KillTrialOverShipped,
     {KillTrialLaterRows + 1, KillTrialScheduled + KillTrialLaterRows - KillTrialOverShipped, 2,
      KillTrialOverShipped - KillTrialScheduled, KillTrialOverShipped, true}},
    {"partial shipment", KillTrialPartShipped,
     {KillTrialLaterRows + 2, KillTrialScheduled + KillTrialLaterRows - KillTrialPartShipped, 1, 0, KillTrialPartShipped,
      true}},
};
// Three over-shipments to each partial one: the longer transaction has more points to die at.
const TrialKind& kindOf(int trial) { return Kinds[trial % 4 == 3 ? 1 : 0]; }

TrialRows readTrialRows(engine::Database& database, const QString& workOrder, const QDate& today)
{
    const auto query = database.CreateQueryDef(
        QString(), QStringLiteral("SELECT Quantity, ReqShipDate, ActShipDate, Comments FROM Shipments WHERE WorkOrder = [ThisWorkOrder]"));
    query->Parameters(QStringLiteral("ThisWorkOrder")).setValue(workOrder);
    const auto stored = query->OpenRecordset(engine::dbOpenSnapshot);
    TrialRows rows;
    for (; !stored->IsEOF(); stored->MoveNext()) {
        const qint64 quantity = stored->Fields(0).Value().toLongLong();
        const QVariant shippedOn = stored->Fields(2).Value();
        const bool shipped = shippedOn.isValid() && !shippedOn.isNull();
        ++rows.rows;
        rows.openQuantity += shipped ? 0 : quantity;
        rows.shippedRows += shipped ? 1 : 0;
        rows.commented += stored->Fields(3).Value().toString().isEmpty() ? 0 : 1;
        if (stored->Fields(1).Value().toDate() == today) {
            rows.scheduledRowQuantity = quantity;
            rows.scheduledRowShipped = shipped && shippedOn.toDate() == today;
        }
    }
    stored->Close();
    query->Close();
    return rows;
}

Outcome outcomeOf(const TrialRows& rows, const TrialKind& kind)
{
    return rows == kind.whole ? Outcome::Whole : rows == Untouched ? Outcome::Absent : Outcome::Broken;
}

// SQLite's own check of the file; a server keeps its own and is not checked here.
QString integrityOf(const QString& name)
{
    if (engine::isServerName(name))
        return QStringLiteral("a server");
    sqlite3* db = nullptr;
    QString result = QStringLiteral("cannot open");
    if (sqlite3_open_v2(name.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return result;
}

QStringList clerkArguments(const QString& name, const QDate& today, int trial, const TrialKind& kind)
{
    return {QStringLiteral("--database"), name, QStringLiteral("--day"), today.toString(Qt::ISODate),
            QStringLiteral("--kill-trial"), killTrialWorkOrder(trial), QStringLiteral("--shipped"),
            QString::number(kind.shipped)};
}

// A trial not killed: how long the transaction takes from its first row change to its end.
qint64 transactionMicros(const QString& name, const QDate& today, int trial, const TrialKind& kind)
{
    const auto clerk = startClerk(clerkArguments(name, today, trial, kind));
    const QString inside = nextLine(*clerk, 60000);
    const QString committed = nextLine(*clerk, 60000);
    clerk->closeWriteChannel();
    clerk->waitForFinished();
    if (inside != QLatin1String("inside") || !committed.startsWith(QLatin1String("committed ")))
        throw std::runtime_error("the measuring trial said: " + inside.toStdString() + " / " + committed.toStdString());
    return committed.mid(10).toLongLong();
}

struct KindCounts {
    int trials = 0, whole = 0, absent = 0, broken = 0;
};

int runTrials(const QString& name, int trials, unsigned seed)
{
    const QDate today = runtime::Clock::today();
    // The last work orders are those of the measuring trials, one of each kind.
    constexpr int KindCount = int(std::size(Kinds));
    makeKillTrialBook(name, trials + KindCount, today);
    std::vector<qint64> windows;
    for (int k = 0; k < KindCount; ++k)
        windows.push_back(transactionMicros(name, today, trials + k, Kinds[k]));
    engine::DBEngine dbEngine;
    BookTotals expected;
    {
        const auto database = dbEngine.OpenDatabase(name);
        for (int k = 0; k < KindCount; ++k) {
            if (outcomeOf(readTrialRows(*database, killTrialWorkOrder(trials + k), today), Kinds[k]) != Outcome::Whole)
                throw std::runtime_error(std::string("the measuring trial's ") + Kinds[k].name + " is not whole");
        }
        expected = readTotals(*database);
        database->Close();
    }
    std::printf("kill trials on %s\n", qPrintable(name));
    for (int k = 0; k < KindCount; ++k)
        std::printf("  a whole %s transaction takes %.2f ms\n", Kinds[k].name, double(windows[size_t(k)]) / 1000);
    std::fflush(stdout);

    std::mt19937 dice(seed);
    std::vector<KindCounts> counts(KindCount);
    int saidCommitted = 0, integrityFailures = 0, otherChanges = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const TrialKind& kind = kindOf(trial);
        const size_t k = size_t(&kind - Kinds);
        const auto clerk = startClerk(clerkArguments(name, today, trial, kind));
        const QString said = nextLine(*clerk, 60000);
        if (said != QLatin1String("inside"))
            throw std::runtime_error("trial clerk said: " + said.toStdString());
        // Up to a quarter longer than the transaction, so that some kills come after its end.
        const qint64 wait = std::uniform_int_distribution<qint64>(0, windows[k] * 5 / 4)(dice);
        QThread::usleep(static_cast<unsigned long>(wait));
        ::kill(pid_t(clerk->processId()), SIGKILL);
        clerk->waitForFinished();
        if (QString::fromUtf8(clerk->readAllStandardOutput()).contains(QLatin1String("committed")))
            ++saidCommitted;

        const auto database = dbEngine.OpenDatabase(name);
        const Outcome outcome = outcomeOf(readTrialRows(*database, killTrialWorkOrder(trial), today), kind);
        const BookTotals after = readTotals(*database);
        database->Close();
        expected[killTrialWorkOrder(trial)] = after.value(killTrialWorkOrder(trial));
        const bool othersSame = after == expected;
        const QString integrity = integrityOf(name);
        const bool intact = integrity == QLatin1String("ok") || integrity == QLatin1String("a server");
        KindCounts& count = counts[k];
        ++count.trials;
        count.whole += outcome == Outcome::Whole;
        count.absent += outcome == Outcome::Absent;
        count.broken += outcome == Outcome::Broken;
        otherChanges += othersSame ? 0 : 1;
        integrityFailures += intact ? 0 : 1;
        std::printf("  trial %3d, %s: killed %6.2f ms after its first row change: %s%s%s\n", trial + 1, kind.name,
                    double(wait) / 1000,
                    outcome == Outcome::Whole ? "whole" : outcome == Outcome::Absent ? "absent" : "BROKEN",
                    othersSame ? "" : ", OTHER WORK ORDERS CHANGED",
                    intact ? "" : qPrintable(QStringLiteral(", integrity check: ") + integrity));
        std::fflush(stdout);
        if (!othersSame)
            expected = after;
    }
    int broken = 0;
    for (size_t k = 0; k < counts.size(); ++k) {
        std::printf("kill trials %s: trials=%d whole=%d absent=%d broken=%d\n", Kinds[k].name, counts[k].trials,
                    counts[k].whole, counts[k].absent, counts[k].broken);
        broken += counts[k].broken;
    }
    std::printf("kill trials=%d broken=%d other_work_orders_changed=%d integrity_failures=%d "
                "(said committed before the kill: %d; integrity check: %s)\n",
                trials, broken, otherChanges, integrityFailures, saidCommitted,
                engine::isServerName(name) ? "a server, not checked" : "SQLite's, after each trial");
    return broken == 0 && integrityFailures == 0 && otherChanges == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("trials"), QStringLiteral("Clerks killed."), QStringLiteral("count"), QStringLiteral("100")},
        {QStringLiteral("work"), QStringLiteral("Folder for the book."), QStringLiteral("folder")},
        {QStringLiteral("database"), QStringLiteral("The book's database name."), QStringLiteral("name")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the kill times."), QStringLiteral("number"), QStringLiteral("1")},
    });
    parser.process(application);
    QTemporaryDir temporary;
    const QString work = parser.isSet(QStringLiteral("work")) ? parser.value(QStringLiteral("work")) : temporary.path();
    QDir().mkpath(work);
    const QString name = parser.isSet(QStringLiteral("database")) ? parser.value(QStringLiteral("database"))
                                                                  : work + QStringLiteral("/kill-trials.db");
    try {
        return runTrials(name, std::max(1, parser.value(QStringLiteral("trials")).toInt()),
                         parser.value(QStringLiteral("seed")).toUInt());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
