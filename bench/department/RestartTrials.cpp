/*
 * Restarts a database server under clerks that are shipping, then compares what each clerk said
 * with what the book holds. Each round starts its clerks, lets them go together, waits for the
 * first one's word plus a random time, and runs the cluster script. storyOf then takes each clerk
 * through its outcome and its next operations, and the book is checked after the last clerk has
 * been dealt with. Failures are summed over all rounds, and a single one makes the result false.
 */
#include "RestartTrials.h"

#include "BenchCluster.h"
#include "Clerks.h"

#include "platform/engine/EngineError.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <vector>

namespace department {
namespace {

// The closing space keeps a longer number with the same first digits from matching, and lets the
// message text be cut off by this length.
const QString LostConnection = QStringLiteral("error %1 ").arg(engine::err::ConnectionFailed);

bool isOutcome(const QString& line)
{
    return line.startsWith(QLatin1String("committed ")) || line.startsWith(QLatin1String("error "))
        || line.startsWith(QLatin1String("refused "));
}

// What one clerk said about its shipment and its next operations.
struct ClerkStory {
    QString outcome;           // committed, error or refused, as said
    QStringList afterwards;    // its answers to "again", up to the first that works
    int lostMessages = 0;      // of them all, those telling that the connection was lost
    QStringList otherErrors;
    bool works() const { return !afterwards.isEmpty() && afterwards.last() == QLatin1String("works"); }
    QStringList everything() const { return QStringList(afterwards) << outcome; }
};

// `said`: what the driver read from the clerk already.
ClerkStory storyOf(TrialClerk& clerk, const QString& said)
{
    // A line already taken from the clerk cannot be read again, so it counts here if it is an
    // outcome; any other, such as "inside", is passed over and reading goes on.
    ClerkStory story;
    if (isOutcome(said))
        story.outcome = said;
    for (QString line; story.outcome.isEmpty();) {
        line = nextLine(*clerk.process, 60000);
        // Matches none of the prefixes tested later, so a silent clerk adds neither a lost
        // connection nor another error by this; its answers to "again" still decide whether it
        // works.
        if (line.isEmpty())
            story.outcome = QStringLiteral("nothing said");
        else if (isOutcome(line))
            story.outcome = line;
    }
    // Told once of the lost connection, a clerk's next operation connects again; one told
    // nothing yet (it was between operations) is told on its first.
    for (int attempt = 0; attempt < 3 && !story.works(); ++attempt) {
        clerk.process->write("again\n");
        clerk.process->waitForBytesWritten();
        story.afterwards << nextLine(*clerk.process, 60000);
    }
    // The loss may be told in the outcome or in an answer, so both are counted together. A clerk
    // cut off in its shipment gives the error, then "works"; one that had committed gives
    // "committed", the error, then "works". Each comes to one.
    const QStringList everything = story.everything();
    for (const QString& line : everything) {
        if (line.startsWith(LostConnection))
            ++story.lostMessages;
        else if (line.startsWith(QLatin1String("error ")) || line.startsWith(QLatin1String("refused ")))
            story.otherErrors << line;
    }
    return story;
}

} // namespace

bool runRestartTrials(const QString& name, const QString& clusterDir, int firstTrial, int restarts, const QDate& today,
                      qint64 longestMicros, std::mt19937& dice, BookCheck& check)
{
    std::printf("restart trials on %s, %d clerks each\n", qPrintable(name), RestartClerks);
    int broken = 0, committedLost = 0, notOnce = 0, notWorking = 0, otherErrors = 0, otherChanges = 0;
    QString message;
    for (int restart = 0; restart < restarts; ++restart) {
        QList<int> trials;
        std::vector<TrialClerk> clerks;
        for (int c = 0; c < RestartClerks; ++c) {
            // Each restart takes fresh work orders: with firstTrial 104, restart 1 uses 108 to
            // 111, of which kindOf makes 111 the partial shipment.
            trials << firstTrial + restart * RestartClerks + c;
            clerks.push_back(startTrialClerk(name, today, trials.last(), kindOf(trials.last())));
        }
        // A separate loop, because startTrialClerk returns only when its clerk is ready: no clerk
        // ships while another is still starting.
        for (TrialClerk& clerk : clerks)
            clerk.go();
        // The others are wherever they are then.
        const QString first = nextLine(*clerks.front().process, 60000);
        // In microseconds, both ends included: a longest transaction of 8000 gives a wait from 0
        // to 10000.
        const qint64 wait = std::uniform_int_distribution<qint64>(0, longestMicros * 5 / 4)(dice);
        QThread::usleep(static_cast<unsigned long>(wait));
        QElapsedTimer restartTime;
        restartTime.start();
        bench::runClusterScript(QStringLiteral("restart"), clusterDir);
        const double restartMs = double(restartTime.nsecsElapsed()) / 1e6;

        std::vector<ClerkStory> stories;
        for (TrialClerk& clerk : clerks) {
            // Only the front clerk has had a line read before the restart; the others' lines are
            // still waiting in their processes.
            stories.push_back(storyOf(clerk, &clerk == &clerks.front() ? first : QString()));
            clerk.process->closeWriteChannel();
            clerk.process->waitForFinished();
        }
        // The outcomes come back in the order of `trials`, which is also that of `clerks` and
        // `stories`, so one index serves all of them below.
        const BookCheck::Verdict verdict = check.after(trials);
        otherChanges += verdict.othersSame ? 0 : 1;
        std::printf("  restart %2d, %.2f ms after the first clerk said \"%s\" (the restart took %.0f ms):\n", restart + 1,
                    double(wait) / 1000, qPrintable(first), restartMs);
        for (size_t c = 0; c < clerks.size(); ++c) {
            const ClerkStory& story = stories[c];
            const Outcome outcome = verdict.outcomes[c];
            const bool saidCommitted = story.outcome.startsWith(QLatin1String("committed "));
            broken += outcome == Outcome::Broken;
            // Only this direction is a failure. A clerk that was not told of its commit may still
            // find its shipment whole, since the connection can go between the commit and the
            // answer. A broken shipment said to be committed counts here and under broken.
            committedLost += saidCommitted && outcome != Outcome::Whole;
            // Never told is as much a failure as told twice.
            notOnce += story.lostMessages == 1 ? 0 : 1;
            notWorking += story.works() ? 0 : 1;
            otherErrors += int(story.otherErrors.size());
            const QStringList everything = story.everything();
            // Keeps the first such message of the whole run, as a sample for the summary.
            for (const QString& line : everything)
                if (message.isEmpty() && line.startsWith(LostConnection))
                    message = QStringLiteral("Error %1 - ").arg(engine::err::ConnectionFailed) + line.mid(LostConnection.size());
            std::printf("    clerk %zu, %s: %s, %s; told of the lost connection %d time(s), then its next operation %s%s\n",
                        c + 1, kindOf(trials[int(c)]).name, saidCommitted ? "committed" : "not committed",
                        outcomeName(outcome), story.lostMessages, story.works() ? "works" : "FAILS",
                        story.otherErrors.isEmpty() ? "" : qPrintable(QStringLiteral("; ") + story.otherErrors.join(QStringLiteral("; "))));
        }
        if (!verdict.othersSame)
            std::printf("    OTHER WORK ORDERS CHANGED\n");
        std::fflush(stdout);
    }
    std::printf("restart trials=%d clerks=%d broken=%d committed_but_lost=%d lost_connection_not_told_once=%d "
                "next_operation_fails=%d other_errors=%d other_work_orders_changed=%d\n",
                restarts, restarts * RestartClerks, broken, committedLost, notOnce, notWorking, otherErrors, otherChanges);
    std::printf("  the message: %s\n", qPrintable(message));
    std::fflush(stdout);
    // With no restarts the counters stay at zero and the result is true.
    return broken == 0 && committedLost == 0 && notOnce == 0 && notWorking == 0 && otherErrors == 0 && otherChanges == 0;
}

} // namespace department
