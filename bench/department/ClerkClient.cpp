// One clerk of the department simulation, as its own process, on the database named by
// --database. It opens the database, says "ready", waits for "go" on its input and works
// through --rounds rounds of the clerk's mix, logging to --log. --busy-timeout replaces the
// engine's wait for another writer's lock.
//
// With --kill-trial WORKORDER it ships --shipped parts of that work order's first open row
// in the day's view instead (the rest of a partial shipment a month later). It says "ready"
// with its server process (0 on a file) once it has the view, waits for "go", says "inside"
// from within the shipment's transaction (at its first row change) and "committed" with the
// microseconds since once it is done, or "error NUMBER TEXT" when the engine refused it.
// Then it stays, so that the driver can kill it at any point; each "again" on its input is
// its next operation, the day's view read again: it says "works" or the error.

#include "ClerkAnswers.h"
#include "ClerkLog.h"
#include "ClerkMix.h"
#include "FirstRowChange.h"

#include "data/ShipmentViews.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"
#include "shipments/PartialShipment.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void say(const std::string& line)
{
    const std::string text = line + '\n';
    // Straight to the descriptor, unbuffered: the driver acts on it at once.
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0)
        std::perror("write");
}

int runMix(engine::Database& database, int clerk, int rounds, const QDate& today, const QString& logPath)
{
    department::ClerkLog log(logPath);
    department::ClerkMix mix(database, clerk, today, log);
    say("ready");
    std::string go;
    std::getline(std::cin, go);
    for (int round = 0; round < rounds; ++round)
        mix.round(round);
    return 0;
}

// On one line, as the driver reads it: the server's own words may take several.
void sayError(const engine::EngineError& e)
{
    say("error " + std::to_string(e.number()) + " " + e.text().simplified().toStdString());
}

int runKillTrial(engine::Database& database, const QString& workOrder, int shipped, const QDate& today)
{
    department::ClerkAnswers& answers = department::ClerkAnswers::install();
    const QString ownRows = QStringLiteral("WorkOrder = '%1' AND ActShipDate IS NULL").arg(workOrder);
    const auto view = views::openShipmentView(database, views::TodayTab, today);
    if (!view->FindFirst(ownRows)) {
        say("no open row of " + workOrder.toStdString());
        return 2;
    }
    std::chrono::steady_clock::time_point inside;
    department::FirstRowChange firstChange(database, [&] {
        inside = std::chrono::steady_clock::now();
        say("inside");
    });
    say("ready " + std::to_string(database.server() ? database.server()->serverProcessId() : 0));
    std::string line;
    std::getline(std::cin, line);
    // The rest of a partial shipment goes a month later, away from the rows of today.
    answers.expect({QString::number(shipped), runtime::EntryDate(today.addDays(30))});
    try {
        shipments::shipPlusMinus(*view);
        if (answers.messages().isEmpty())
            say("committed " + std::to_string(
                    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inside).count()));
        else
            say("refused " + answers.messages().join(QLatin1Char(' ')).toStdString());
    } catch (const engine::EngineError& e) {
        sayError(e);
    }
    while (std::getline(std::cin, line)) {
        if (line != "again")
            continue;
        try {
            views::openShipmentView(database, views::TodayTab, today)->FindFirst(ownRows);
            say("works");
        } catch (const engine::EngineError& e) {
            sayError(e);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("database"), QStringLiteral("The shipments database."), QStringLiteral("name")},
        {QStringLiteral("day"), QStringLiteral("Today, yyyy-mm-dd."), QStringLiteral("date")},
        {QStringLiteral("clerk"), QStringLiteral("This clerk's number."), QStringLiteral("number")},
        {QStringLiteral("rounds"), QStringLiteral("Rounds of the mix."), QStringLiteral("count")},
        {QStringLiteral("log"), QStringLiteral("The log file."), QStringLiteral("path")},
        {QStringLiteral("kill-trial"), QStringLiteral("Ship parts of this work order."), QStringLiteral("work order")},
        {QStringLiteral("shipped"), QStringLiteral("Parts shipped in a kill trial."), QStringLiteral("count")},
        {QStringLiteral("busy-timeout"), QStringLiteral("How long a write waits for another's lock (ms)."),
         QStringLiteral("ms")},
    });
    parser.process(application);
    const QDate today = QDate::fromString(parser.value(QStringLiteral("day")), Qt::ISODate);
    if (!today.isValid() || !parser.isSet(QStringLiteral("database"))) {
        std::cerr << "needs --database and --day\n";
        return 2;
    }
    runtime::Clock::fix(QDateTime(today, QTime(10, 0)));
    try {
        engine::DBEngine dbEngine;
        if (parser.isSet(QStringLiteral("busy-timeout")))
            dbEngine.setBusyTimeout(parser.value(QStringLiteral("busy-timeout")).toInt());
        const auto database = dbEngine.OpenDatabase(parser.value(QStringLiteral("database")));
        if (parser.isSet(QStringLiteral("kill-trial")))
            return runKillTrial(*database, parser.value(QStringLiteral("kill-trial")),
                                parser.value(QStringLiteral("shipped")).toInt(), today);
        return runMix(*database, parser.value(QStringLiteral("clerk")).toInt(),
                      parser.value(QStringLiteral("rounds")).toInt(), today, parser.value(QStringLiteral("log")));
    } catch (const engine::EngineError& e) {
        std::cerr << e.message().toStdString() << '\n';
        sayError(e);
        return 1;
    }
}
