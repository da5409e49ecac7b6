/*
 * Starts the clerks of the trials and judges the book they leave behind. startTrialClerk returns a
 * clerk that is ready but waits for go; after a kill, waitForSessionEnd holds the driver until the
 * server has ended the clerk's session. BookCheck::after then condenses each trial's rows into a
 * TrialRows, which outcomeOf compares with the untouched and the whole state, and compares the
 * totals of the other work orders with those of the check before. It carries these totals from
 * call to call, so every trial that changes the book has to pass through it.
 */
#include "TrialChecks.h"

#include "Clerks.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/PreparedStatement.h"
#include "platform/engine/postgres/ServerName.h"

#include <QDeadlineTimer>
#include <QThread>

#include <sqlite3.h>

#include <stdexcept>

namespace department {
namespace {

// The state before a shipment, and so also after one rolled back. The open quantity counts one for
// each later row: 10 scheduled and 150 later rows make 151 rows with 160 open.
const TrialRows Untouched = {KillTrialLaterRows + 1, KillTrialScheduled + KillTrialLaterRows, 0, 0, KillTrialScheduled, false};

QStringList clerkArguments(const QString& name, const QDate& today, int trial, const TrialKind& kind)
{
    return {QStringLiteral("--database"), name, QStringLiteral("--day"), today.toString(Qt::ISODate),
            QStringLiteral("--kill-trial"), killTrialWorkOrder(trial), QStringLiteral("--shipped"),
            QString::number(kind.shipped)};
}

// SQLite's own check of the file; a server keeps its own and is not checked here.
QString integrityOf(const QString& name)
{
    if (engine::isServerName(name))
        return QStringLiteral("a server");
    sqlite3* db = nullptr;
    // Stays the answer when the open, the prepare or the step fails, and Verdict::intact does not
    // accept it.
    QString result = QStringLiteral("cannot open");
    // Without the create flag a missing file is an error, not a new empty database that would pass
    // the check.
    if (sqlite3_open_v2(name.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        // The first row is enough: SQLite gives a single "ok" for a sound file and otherwise
        // starts with a problem.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        sqlite3_finalize(check);
    }
    // Outside the branch because SQLite can hand out a connection even when opening fails; closing
    // a null one does nothing.
    sqlite3_close(db);
    return result;
}

} // namespace

const char* outcomeName(Outcome outcome)
{
    return outcome == Outcome::Whole ? "whole" : outcome == Outcome::Absent ? "absent" : "BROKEN";
}

// The numbers follow from the untouched state. Shipping 4 of 10 with 150 later rows adds the rest
// row, 152 rows in all, and leaves 156 open; shipping 160 keeps 151 rows and leaves nothing open.
const TrialKind Kinds[KindCount] = {
    {"over-shipment", KillTrialOverShipped,
     {KillTrialLaterRows + 1, KillTrialScheduled + KillTrialLaterRows - KillTrialOverShipped, 2,
      KillTrialOverShipped - KillTrialScheduled, KillTrialOverShipped, true}},
    {"partial shipment", KillTrialPartShipped,
     {KillTrialLaterRows + 2, KillTrialScheduled + KillTrialLaterRows - KillTrialPartShipped, 1, 0, KillTrialPartShipped,
      true}},
};

// Trials 3, 7, 11 and so on are partial shipments, the others over-shipments. The result has to
// refer into Kinds itself, as the kill trials work out the kind's index from its address.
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
        // The scheduled row is recognised by its required date alone, so `today` must be the day
        // the book was made for.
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
    // The comparison is exact: a state that differs in one figure from both is broken.
    return rows == kind.whole ? Outcome::Whole : rows == Untouched ? Outcome::Absent : Outcome::Broken;
}

void TrialClerk::go()
{
    process->write("go\n");
    process->waitForBytesWritten();
}

TrialClerk startTrialClerk(const QString& name, const QDate& today, int trial, const TrialKind& kind)
{
    TrialClerk clerk{startClerk(clerkArguments(name, today, trial, kind))};
    const QString ready = nextLine(*clerk.process, 60000);
    if (!ready.startsWith(QLatin1String("ready ")))
        throw std::runtime_error("a trial clerk said: " + ready.toStdString());
    // The number after "ready " is the server process; 0, which text that is no number also gives,
    // makes waitForSessionEnd return at once.
    clerk.serverProcess = ready.mid(6).toInt();
    return clerk;
}

void waitForSessionEnd(const QString& name, int serverProcess)
{
    if (serverProcess == 0)
        return;
    // A server process can outlive its killed client and still be finishing the transaction, so a
    // book read too early could change afterwards.
    engine::postgres::Connection server(name, {}, {});
    engine::postgres::PreparedStatement alive(server, QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = $1"));
    for (const QDeadlineTimer deadline(60000);;) {
        alive.bind(1, qint64(serverProcess));
        const bool running = alive.step();
        // Ends this run of the statement so that it can be bound and stepped again.
        alive.reset();
        if (!running)
            return;
        if (deadline.hasExpired())
            throw std::runtime_error("the server process of a killed clerk still runs a minute later");
        QThread::msleep(1);
    }
}

// `before` has to be read after the measuring trials and before the first one checked, or their
// shipments could count as changes elsewhere.
BookCheck::BookCheck(const QString& name, const QDate& today, BookTotals before)
    : name_(name), today_(today), expected_(std::move(before))
{
}

bool BookCheck::Verdict::intact() const
{
    return integrity == QLatin1String("ok") || integrity == QLatin1String("a server");
}

BookCheck::Verdict BookCheck::after(const QList<int>& trials)
{
    Verdict verdict;
    engine::DBEngine dbEngine;
    const auto database = dbEngine.OpenDatabase(name_);
    for (const int trial : trials)
        verdict.outcomes.push_back(outcomeOf(readTrialRows(*database, killTrialWorkOrder(trial), today_), kindOf(trial)));
    const BookTotals after = readTotals(*database);
    database->Close();
    // The trials' own orders take over their new totals, whatever these are, since outcomeOf has
    // judged them. What still differs in the comparison lies in another work order.
    for (const int trial : trials)
        expected_[killTrialWorkOrder(trial)] = after.value(killTrialWorkOrder(trial));
    verdict.othersSame = after == expected_;
    // A change elsewhere is reported once, not again after every later trial.
    expected_ = after;
    verdict.integrity = integrityOf(name_);
    return verdict;
}

} // namespace department
