// The department simulation: many clerks at once on one shipments database, each its own
// process working through rounds of a clerk's mix (open the day's view, edit a row, Move,
// Ship +/-). For each number of clerks it makes a fresh book (with the rows of the most
// clerks asked for, so that each run reads the same day's view), starts the clerks together,
// and reports the throughput (mixes a second), the latency of each step (median and 95th
// percentile) and the attempts locked out by other writers (retried, not lost); then it
// checks that nothing committed was lost.
//
//   bench_department run [--clerks 1,20,100] [--rounds 20] [--repeat 3] [--work DIR]
//                        [--database NAME] [--busy-timeout MS]
//   bench_department verify --work RUNDIR
//
// --database names the book instead of a file in the run's folder: a server name names a
// database made anew on that server for each run (its account must be allowed to create
// databases); "{run}" in it stands for the run, so that each run gets its own.
// Without --work the runs' folders are temporary. --busy-timeout replaces the engine's wait
// for another writer's lock in the clerks. verify checks a kept run's book again.
// The exit status is 0 when every check holds.

#include "ClerkLog.h"
#include "Clerks.h"
#include "DepartmentBook.h"
#include "Verification.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/runtime/Clock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace department;

// Gives an empty string when the file cannot be opened, so callers cannot tell a missing file from
// an empty one. Trimming drops a trailing line break, which would otherwise end up in a database
// name or stop a date from parsing.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// Replaces whatever the file held. A file that cannot be opened throws, which main reports with
// exit status 2.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(text.toUtf8());
}

// The nearest-rank percentile, in milliseconds.
double percentileMs(std::vector<qint64> micros, double percent)
{
    // A step that no clerk completed has no latencies and shows as 0.
    if (micros.empty())
        return 0;
    std::sort(micros.begin(), micros.end());
    // Ten values at 95 percent give 9.5, rounded up to rank 10, the largest value; five at 50
    // percent give 2.5, so rank 3, the middle one. Ranks count from 1, hence the subtraction
    // below, and the lower bound of 1 keeps a percent of 0 from indexing before the start.
    const size_t rank = size_t(std::ceil(percent / 100 * double(micros.size())));
    return double(micros[std::max<size_t>(rank, 1) - 1]) / 1000;
}

// Takes a copy because it sorts. The values 3, 1, 2 give 2; the values 1, 2, 3, 4 give 2.5, the
// mean of the middle two; no values give 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The percentiles cover completed steps only, while retries are summed over completed and failed
// ones alike.
struct StepFigures {
    double p50Ms = 0, p95Ms = 0;
    qint64 retries = 0, failed = 0;
};

struct RunFigures {
    int clerks = 0;
    qint64 mixes = 0;
    double seconds = 0;
    double mixesPerSecond = 0;
    // The clerks' processor time (their start included): whether a run waited on locks or on processors.
    double clerkCpuMsPerMix = 0;
    std::vector<StepFigures> steps = std::vector<StepFigures>(StepNames.size());
    bool verified = false;
    // The machine's load average over the minute before the clerks started: other work on it.
    double loadBefore = 0;
};

double loadAverage()
{
    return readText(QStringLiteral("/proc/loadavg")).section(QLatin1Char(' '), 0, 0).toDouble();
}

// User and system time of the ended child processes waited for so far.
double childrenCpuSeconds()
{
    // Zeroed first, so that a failing call yields 0 rather than garbage. The system's figure grows
    // over the driver's whole life, so a single run's share is a difference of two readings.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The position in the list is the clerk's number. The file names must match the --log argument
// that runOnce gives each clerk.
QList<ClerkRecords> readLogs(const QString& runFolder, int clerks)
{
    QList<ClerkRecords> records;
    for (int clerk = 0; clerk < clerks; ++clerk)
        records << ClerkLog::read(QStringLiteral("%1/clerk-%2.log").arg(runFolder).arg(clerk));
    return records;
}

RunFigures figuresOf(const QList<ClerkRecords>& clerks, double seconds)
{
    RunFigures figures;
    figures.clerks = int(clerks.size());
    figures.seconds = seconds;
    std::vector<std::vector<qint64>> latencies(StepNames.size());
    for (const ClerkRecords& clerk : clerks) {
        for (const StepRecord& step : clerk.steps) {
            StepFigures& f = figures.steps[size_t(step.step)];
            f.retries += step.retries;
            // A failed step is counted but its time is left out, so that the percentiles describe
            // completed work only.
            if (step.done)
                latencies[size_t(step.step)].push_back(step.micros);
            else
                ++f.failed;
            // A round counts as a mix once its Ship is done, whether or not its other steps
            // succeeded.
            if (step.step == Step::Ship && step.done)
                ++figures.mixes;
        }
    }
    for (size_t s = 0; s < latencies.size(); ++s) {
        figures.steps[s].p50Ms = percentileMs(latencies[s], 50);
        figures.steps[s].p95Ms = percentileMs(latencies[s], 95);
    }
    figures.mixesPerSecond = seconds > 0 ? double(figures.mixes) / seconds : 0;
    return figures;
}

void printFigures(const RunFigures& f)
{
    std::printf("department clerks=%d mixes=%lld seconds=%.2f mixes_per_second=%.1f clerk_cpu_ms_per_mix=%.1f "
                "load_before=%.2f\n",
                f.clerks, static_cast<long long>(f.mixes), f.seconds, f.mixesPerSecond, f.clerkCpuMsPerMix, f.loadBefore);
    for (size_t s = 0; s < f.steps.size(); ++s)
        std::printf("  step %-4s p50=%.1f ms p95=%.1f ms retries=%lld failed=%lld\n", qPrintable(StepNames.at(int(s))),
                    f.steps[s].p50Ms, f.steps[s].p95Ms, static_cast<long long>(f.steps[s].retries),
                    static_cast<long long>(f.steps[s].failed));
    std::fflush(stdout);
}

// Works from the files in the run's folder alone, so the same check serves right after a run and
// later through the verify command. The day comes from the run's own file, not from the clock,
// since a kept run may be checked on a later date.
bool verifyRun(const QString& runFolder, int clerks)
{
    const QString name = readText(runFolder + QStringLiteral("/database"));
    const QDate today = QDate::fromString(readText(runFolder + QStringLiteral("/day")), Qt::ISODate);
    const QList<ClerkRecords> records = readLogs(runFolder, clerks);
    engine::DBEngine dbEngine;
    const auto database = dbEngine.OpenDatabase(name);
    const Verdict verdict =
        verifyBook(*database, loadTotals(runFolder + QStringLiteral("/totals-before.tsv")), records, today);
    database->Close();
    // Problems the clerks logged are only printed here; the result returned is the verdict's.
    for (const ClerkRecords& clerk : records)
        for (const QString& problem : clerk.problems)
            std::printf("  clerk problem: %s\n", qPrintable(problem));
    for (const QString& lost : verdict.lost)
        std::printf("  LOST %s\n", qPrintable(lost));
    std::printf("  verified: %lld committed changes checked, %s\n", static_cast<long long>(verdict.changesChecked),
                verdict.holds() ? "all present, quantity totals hold" : "CHANGES LOST");
    std::fflush(stdout);
    return verdict.holds();
}

// The book holds the rows of `bookClerks` clerks however many work, so that every run of a
// command reads the same day's view.
RunFigures runOnce(const QString& runFolder, const QString& databaseName, int clerks, int bookClerks, int rounds,
                   const QStringList& clerkOptions)
{
    const QDate today = runtime::Clock::today();
    makeDepartmentBook(databaseName, std::max(clerks, bookClerks), rounds, today);
    writeText(runFolder + QStringLiteral("/database"), databaseName);
    writeText(runFolder + QStringLiteral("/day"), today.toString(Qt::ISODate));
    writeText(runFolder + QStringLiteral("/clerks"), QString::number(clerks));
    {
        engine::DBEngine dbEngine;
        const auto database = dbEngine.OpenDatabase(databaseName);
        saveTotals(readTotals(*database), runFolder + QStringLiteral("/totals-before.tsv"));
        database->Close();
    }

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int clerk = 0; clerk < clerks; ++clerk) {
        const QStringList arguments = {QStringLiteral("--database"), databaseName, QStringLiteral("--day"),
                                       today.toString(Qt::ISODate), QStringLiteral("--clerk"), QString::number(clerk),
                                       QStringLiteral("--rounds"), QString::number(rounds), QStringLiteral("--log"),
                                       QStringLiteral("%1/clerk-%2.log").arg(runFolder).arg(clerk)};
        processes.push_back(startClerk(arguments + clerkOptions));
    }
    for (const auto& process : processes) {
        const QString said = nextLine(*process, 120000);
        if (said != QLatin1String("ready"))
            throw std::runtime_error("a clerk did not start: " + said.toStdString());
    }
    const double loadBefore = loadAverage();
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    for (const auto& process : processes) {
        process->write("go\n");
        process->waitForBytesWritten();
    }
    for (const auto& process : processes) {
        process->waitForFinished(-1);
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            std::printf("  a clerk ended with status %d\n", process->exitCode());
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    RunFigures figures = figuresOf(readLogs(runFolder, clerks), seconds);
    figures.loadBefore = loadBefore;
    if (figures.mixes > 0)
        figures.clerkCpuMsPerMix = (childrenCpuSeconds() - cpuBefore) * 1000 / double(figures.mixes);
    printFigures(figures);
    figures.verified = verifyRun(runFolder, clerks);
    return figures;
}

// Parts that are not positive numbers are dropped: "1,x,0,20" gives 1 and 20. The order given is
// kept.
QList<int> clerkCounts(const QString& list)
{
    QList<int> counts;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const int n = part.toInt(); n > 0)
            counts << n;
    return counts;
}

// The medians of the repeated runs of each number of clerks, as a table for a note.
void printSummary(const std::vector<std::vector<RunFigures>>& runs, int rounds)
{
    std::printf("\nmedians, %d rounds a clerk:\n", rounds);
    std::printf("| clerks | mixes/s | p95 open ms | p95 edit ms | p95 move ms | p95 ship ms | retries (open/edit/move/ship) | clerk CPU ms/mix | load before | verified |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& repeats : runs) {
        const auto med = [&](auto value) {
            std::vector<double> values;
            for (const RunFigures& f : repeats)
                values.push_back(value(f));
            return median(values);
        };
        const bool verified = std::all_of(repeats.begin(), repeats.end(), [](const RunFigures& f) { return f.verified; });
        std::printf("| %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f/%.0f/%.0f/%.0f | %.1f | %.1f | %s |\n", repeats.front().clerks,
                    med([](const RunFigures& f) { return f.mixesPerSecond; }),
                    med([](const RunFigures& f) { return f.steps[0].p95Ms; }),
                    med([](const RunFigures& f) { return f.steps[1].p95Ms; }),
                    med([](const RunFigures& f) { return f.steps[2].p95Ms; }),
                    med([](const RunFigures& f) { return f.steps[3].p95Ms; }),
                    med([](const RunFigures& f) { return double(f.steps[0].retries); }),
                    med([](const RunFigures& f) { return double(f.steps[1].retries); }),
                    med([](const RunFigures& f) { return double(f.steps[2].retries); }),
                    med([](const RunFigures& f) { return double(f.steps[3].retries); }),
                    med([](const RunFigures& f) { return f.clerkCpuMsPerMix; }),
                    med([](const RunFigures& f) { return f.loadBefore; }), verified ? "yes" : "NO");
    }
    std::fflush(stdout);
}

// Returns 0 when every run's check holds, 1 when one does not and 2 for unusable options.
int run(const QCommandLineParser& parser)
{
    const QList<int> counts = clerkCounts(parser.value(QStringLiteral("clerks")));
    const int rounds = parser.value(QStringLiteral("rounds")).toInt();
    const int repeat = std::max(1, parser.value(QStringLiteral("repeat")).toInt());
    // Must live until the end of this function: its destructor deletes the folder, with any books
    // and logs in it.
    QTemporaryDir temporary;
    const QString work = parser.isSet(QStringLiteral("work")) ? parser.value(QStringLiteral("work")) : temporary.path();
    // The folder is made last, so wrong numbers leave nothing behind.
    if (counts.isEmpty() || rounds < 1 || !QDir().mkpath(work)) {
        std::fprintf(stderr, "needs --clerks with numbers of clerks, --rounds of 1 or more and a --work folder\n");
        return 2;
    }
    QStringList clerkOptions;
    if (parser.isSet(QStringLiteral("busy-timeout")))
        clerkOptions << QStringLiteral("--busy-timeout") << parser.value(QStringLiteral("busy-timeout"));
    bool allHold = true;
    std::vector<std::vector<RunFigures>> runs;
    for (const int clerks : counts) {
        runs.emplace_back();
        for (int r = 0; r < repeat; ++r) {
            // For example "20-clerks-3" for the third repeat with 20 clerks; it names the folder
            // and replaces "{run}" in a database name.
            const QString id = QStringLiteral("%1-clerks-%2").arg(clerks).arg(r + 1);
            const QString runFolder = work + QLatin1Char('/') + id;
            // Clears what an earlier command left under the same id, so that no old log is read as
            // this run's.
            QDir(runFolder).removeRecursively();
            QDir().mkpath(runFolder);
            const QString name = parser.isSet(QStringLiteral("database"))
                                     ? QString(parser.value(QStringLiteral("database"))).replace(QStringLiteral("{run}"), id)
                                     : runFolder + QStringLiteral("/shipments.db");
            std::printf("run %s on %s\n", qPrintable(id), qPrintable(name));
            // With counts of 1, 20 and 100, every book gets the rows of 100 clerks.
            runs.back().push_back(runOnce(runFolder, name, clerks, *std::max_element(counts.begin(), counts.end()), rounds,
                                          clerkOptions));
            // A failed check is remembered, but the remaining runs still go ahead.
            allHold = allHold && runs.back().back().verified;
        }
    }
    printSummary(runs, rounds);
    return allHold ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("run or verify"));
    parser.addOptions({
        {QStringLiteral("clerks"), QStringLiteral("Numbers of clerks, one run each."), QStringLiteral("list"),
         QStringLiteral("1,20,100")},
        {QStringLiteral("rounds"), QStringLiteral("Rounds of the mix a clerk."), QStringLiteral("count"), QStringLiteral("20")},
        {QStringLiteral("repeat"), QStringLiteral("Runs of each number of clerks."), QStringLiteral("count"),
         QStringLiteral("1")},
        {QStringLiteral("work"), QStringLiteral("Folder for the runs' books and logs."), QStringLiteral("folder")},
        {QStringLiteral("database"), QStringLiteral("The book's database name ({run}: the run)."), QStringLiteral("name")},
        {QStringLiteral("busy-timeout"), QStringLiteral("The clerks' wait for another writer's lock (ms)."),
         QStringLiteral("ms")},
    });
    parser.process(application);
    const QString command = parser.positionalArguments().value(0);
    try {
        if (command == QLatin1String("run"))
            return run(parser);
        if (command == QLatin1String("verify") && parser.isSet(QStringLiteral("work"))) {
            // Here --work is the folder of a single run, such as "20-clerks-1" inside the folder
            // given to the run command.
            const QString runFolder = parser.value(QStringLiteral("work"));
            return verifyRun(runFolder, readText(runFolder + QStringLiteral("/clerks")).toInt()) ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    // Reached for an unknown command, or for verify without --work. It ends the program with
    // status 2 and does not return.
    parser.showHelp(2);
}
