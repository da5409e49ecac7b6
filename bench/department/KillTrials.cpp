// Kill trials: a clerk is killed with SIGKILL in the middle of a Ship +/- transaction, again
// and again, and after each kill the book is checked: the shipment is whole or absent, no
// other work order changed, and the file is intact (SQLite's integrity check). Restart
// trials: the database server is restarted while clerks are in their shipments
// (RestartTrials.h).
//
//   bench_kill_trials [--trials 100] [--restarts 0] [--work DIR] [--database NAME]
//                     [--cluster DIR] [--seed N]
//
// Three trials in four ship 160 parts of a work order whose row holds 10, which draws from
// 150 later rows in one transaction; the fourth ships 4 of the 10 and adds the rest row in
// one. The clerk says when it is inside the transaction; the driver
// waits a random time up to a little longer than a whole transaction of the kind takes
// (measured once beforehand on a trial not killed) and kills it, so that most kills land inside the
// transaction and some after its end. --database names the book instead of a file in the
// work folder; the integrity check applies to files (a server keeps its own). --cluster
// names a cluster scripts/pg-cluster started, whose database kill_trials is the book unless
// --database names another of its databases; the restarts restart it, or a throwaway
// cluster of their own when neither is given. The exit status is 0 when every trial is
// whole or absent and every check holds.

#include "BenchCluster.h"
#include "Clerks.h"
#include "DepartmentBook.h"
#include "RestartTrials.h"
#include "ServerBooks.h"
#include "TrialChecks.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/postgres/ServerName.h"
#include "platform/runtime/Clock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace department;

// A trial not killed: how long the transaction takes from its first row change to its end.
qint64 transactionMicros(const QString& name, const QDate& today, int trial, const TrialKind& kind)
{
    TrialClerk clerk = startTrialClerk(name, today, trial, kind);
    clerk.go();
    const QString inside = nextLine(*clerk.process, 60000);
    const QString committed = nextLine(*clerk.process, 60000);
    clerk.process->closeWriteChannel();
    clerk.process->waitForFinished();
    if (inside != QLatin1String("inside") || !committed.startsWith(QLatin1String("committed ")))
        throw std::runtime_error("the measuring trial said: " + inside.toStdString() + " / " + committed.toStdString());
    return committed.mid(10).toLongLong();
}

struct KindCounts {
    int trials = 0, whole = 0, absent = 0, broken = 0;
};

// The kill trials on work orders 0 .. trials-1; true when every check holds.
bool runKillTrials(const QString& name, int trials, const QDate& today, std::mt19937& dice, BookCheck& check,
                   const std::vector<qint64>& windows)
{
    std::vector<KindCounts> counts(KindCount);
    int saidCommitted = 0, integrityFailures = 0, otherChanges = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const TrialKind& kind = kindOf(trial);
        const size_t k = size_t(&kind - Kinds);
        TrialClerk clerk = startTrialClerk(name, today, trial, kind);
        clerk.go();
        const QString said = nextLine(*clerk.process, 60000);
        if (said != QLatin1String("inside"))
            throw std::runtime_error("trial clerk said: " + said.toStdString());
        // Up to a quarter longer than the transaction, so that some kills come after its end.
        const qint64 wait = std::uniform_int_distribution<qint64>(0, windows[k] * 5 / 4)(dice);
        QThread::usleep(static_cast<unsigned long>(wait));
        ::kill(pid_t(clerk.process->processId()), SIGKILL);
        clerk.process->waitForFinished();
        if (QString::fromUtf8(clerk.process->readAllStandardOutput()).contains(QLatin1String("committed")))
            ++saidCommitted;
        waitForSessionEnd(name, clerk.serverProcess);

        const BookCheck::Verdict verdict = check.after({trial});
        const Outcome outcome = verdict.outcomes.front();
        KindCounts& count = counts[k];
        ++count.trials;
        count.whole += outcome == Outcome::Whole;
        count.absent += outcome == Outcome::Absent;
        count.broken += outcome == Outcome::Broken;
        otherChanges += verdict.othersSame ? 0 : 1;
        integrityFailures += verdict.intact() ? 0 : 1;
        std::printf("  trial %3d, %s: killed %6.2f ms after its first row change: %s%s%s\n", trial + 1, kind.name,
                    double(wait) / 1000, outcomeName(outcome), verdict.othersSame ? "" : ", OTHER WORK ORDERS CHANGED",
                    verdict.intact() ? "" : qPrintable(QStringLiteral(", integrity check: ") + verdict.integrity));
        std::fflush(stdout);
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
    std::fflush(stdout);
    return broken == 0 && integrityFailures == 0 && otherChanges == 0;
}

int runTrials(const QString& name, int trials, int restarts, const QString& clusterDir, unsigned seed)
{
    const QDate today = runtime::Clock::today();
    // Work orders: the kill trials', then one of each kind for the measuring trials, then
    // the restart trials'.
    const int firstMeasuring = trials;
    const int firstRestart = (firstMeasuring + KindCount + 3) / 4 * 4;   // each restart's clerks start a round of kinds
    makeKillTrialBook(name, firstRestart + restarts * RestartClerks, today);
    std::vector<qint64> windows;
    for (int k = 0; k < KindCount; ++k)
        windows.push_back(transactionMicros(name, today, firstMeasuring + k, Kinds[k]));
    engine::DBEngine dbEngine;
    BookTotals before;
    {
        const auto database = dbEngine.OpenDatabase(name);
        for (int k = 0; k < KindCount; ++k) {
            if (outcomeOf(readTrialRows(*database, killTrialWorkOrder(firstMeasuring + k), today), Kinds[k]) != Outcome::Whole)
                throw std::runtime_error(std::string("the measuring trial's ") + Kinds[k].name + " is not whole");
        }
        before = readTotals(*database);
        database->Close();
    }
    std::printf("kill trials on %s\n", qPrintable(name));
    for (int k = 0; k < KindCount; ++k)
        std::printf("  a whole %s transaction takes %.2f ms\n", Kinds[k].name, double(windows[size_t(k)]) / 1000);
    std::fflush(stdout);

    BookCheck check(name, today, before);
    std::mt19937 dice(seed);
    bool holds = runKillTrials(name, trials, today, dice, check, windows);
    if (restarts > 0)
        holds = runRestartTrials(name, clusterDir, firstRestart, restarts, today,
                                 *std::max_element(windows.begin(), windows.end()), dice, check)
            && holds;
    return holds ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("trials"), QStringLiteral("Clerks killed."), QStringLiteral("count"), QStringLiteral("100")},
        {QStringLiteral("restarts"), QStringLiteral("Server restarts while clerks ship."), QStringLiteral("count"),
         QStringLiteral("0")},
        {QStringLiteral("work"), QStringLiteral("Folder for the book."), QStringLiteral("folder")},
        {QStringLiteral("database"), QStringLiteral("The book's database name."), QStringLiteral("name")},
        {QStringLiteral("cluster"), QStringLiteral("The folder of a cluster scripts/pg-cluster started."),
         QStringLiteral("folder")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the kill times."), QStringLiteral("number"), QStringLiteral("1")},
    });
    parser.process(application);
    const int trials = std::max(0, parser.value(QStringLiteral("trials")).toInt());
    const int restarts = std::max(0, parser.value(QStringLiteral("restarts")).toInt());
    try {
        std::unique_ptr<bench::ThrowawayCluster> ownCluster;
        QString clusterDir = parser.value(QStringLiteral("cluster"));
        if (clusterDir.isEmpty() && restarts > 0 && !parser.isSet(QStringLiteral("database"))) {
            ownCluster = std::make_unique<bench::ThrowawayCluster>();
            clusterDir = ownCluster->dir();
        }
        if (restarts > 0 && clusterDir.isEmpty()) {
            std::fprintf(stderr, "the restarts need the cluster of the database: --cluster DIR\n");
            return 2;
        }
        QTemporaryDir temporary;
        const QString work = parser.isSet(QStringLiteral("work")) ? parser.value(QStringLiteral("work")) : temporary.path();
        QDir().mkpath(work);
        QString name = parser.value(QStringLiteral("database"));
        if (name.isEmpty())
            name = clusterDir.isEmpty()
                       ? work + QStringLiteral("/kill-trials.db")
                       : bench::otherDatabase(bench::clusterConninfo(clusterDir), QStringLiteral("kill_trials"));
        else if (!clusterDir.isEmpty())
            bench::clusterConninfo(clusterDir);   // its password file, for the driver and the clerks
        return runTrials(name, trials, restarts, clusterDir, parser.value(QStringLiteral("seed")).toUInt());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
