#include "RestartTrials.h"

#include "BenchCluster.h"
#include "Clerks.h"

#include "platform/engine/EngineError.h"

#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace department {
namespace {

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
};

ClerkStory storyOf(TrialClerk& clerk)
{
    ClerkStory story;
    for (QString line; story.outcome.isEmpty();) {
        line = nextLine(*clerk.process, 60000);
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
    for (const QString& said : QStringList(story.afterwards) << story.outcome) {
        if (said.startsWith(LostConnection))
            ++story.lostMessages;
        else if (said.startsWith(QLatin1String("error ")) || said.startsWith(QLatin1String("refused ")))
            story.otherErrors << said;
    }
    return story;
}

} // namespace

bool runRestartTrials(const QString& name, const QString& clusterDir, int firstTrial, int restarts, const QDate& today,
                      BookCheck& check)
{
    std::printf("restart trials on %s, %d clerks each\n", qPrintable(name), RestartClerks);
    int broken = 0, committedLost = 0, notOnce = 0, notWorking = 0, otherErrors = 0, otherChanges = 0;
    QString message;
    for (int restart = 0; restart < restarts; ++restart) {
        QList<int> trials;
        std::vector<TrialClerk> clerks;
        for (int c = 0; c < RestartClerks; ++c) {
            trials << firstTrial + restart * RestartClerks + c;
            clerks.push_back(startTrialClerk(name, today, trials.last(), kindOf(trials.last())));
        }
        for (TrialClerk& clerk : clerks)
            clerk.go();
        // The others are wherever they are when the first is inside its transaction.
        const QString first = nextLine(*clerks.front().process, 60000);
        QElapsedTimer restartTime;
        restartTime.start();
        bench::runClusterScript(QStringLiteral("restart"), clusterDir);
        const double restartMs = double(restartTime.nsecsElapsed()) / 1e6;

        std::vector<ClerkStory> stories;
        for (TrialClerk& clerk : clerks) {
            stories.push_back(storyOf(clerk));
            clerk.process->closeWriteChannel();
            clerk.process->waitForFinished();
        }
        const BookCheck::Verdict verdict = check.after(trials);
        otherChanges += verdict.othersSame ? 0 : 1;
        std::printf("  restart %2d (%.0f ms, the first clerk said \"%s\" before it):\n", restart + 1, restartMs,
                    qPrintable(first));
        for (size_t c = 0; c < clerks.size(); ++c) {
            const ClerkStory& story = stories[c];
            const Outcome outcome = verdict.outcomes[c];
            const bool saidCommitted = story.outcome.startsWith(QLatin1String("committed "));
            broken += outcome == Outcome::Broken;
            committedLost += saidCommitted && outcome != Outcome::Whole;
            notOnce += story.lostMessages == 1 ? 0 : 1;
            notWorking += story.works() ? 0 : 1;
            otherErrors += int(story.otherErrors.size());
            if (message.isEmpty())
                for (const QString& said : QStringList(story.afterwards) << story.outcome)
                    if (said.startsWith(LostConnection))
                        message = QStringLiteral("Error %1 - ").arg(engine::err::ConnectionFailed) + said.mid(LostConnection.size());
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
    return broken == 0 && committedLost == 0 && notOnce == 0 && notWorking == 0 && otherErrors == 0 && otherChanges == 0;
}

} // namespace department
