#include "ClerkMix.h"

#include "DepartmentBook.h"

#include "data/ShipmentFields.h"
#include "data/ShipmentViews.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Dates.h"
#include "shipments/PartialShipment.h"
#include "shipments/ShipmentChanges.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <random>

namespace department {
namespace {

namespace field = schema::shipment;

// The rows the window shows at once: what the grid reads when a view is opened.
constexpr int ScreenRows = 30;
// A clerk gives up a step after this many attempts locked out by other writers.
constexpr int MaxAttempts = 50;
// The parts an over-shipment takes at most from the other open rows.
constexpr qint32 MostExtraParts = 25;

bool lockedOut(int number) { return number == engine::err::RecordLocked || number == engine::err::TableInUse; }

struct NoOpenRow {};

qint64 elapsedMicros(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

ClerkMix::ClerkMix(engine::Database& database, int clerk, const QDate& today, ClerkLog& log)
    : database_(database), clerk_(clerk), today_(today), log_(log), answers_(ClerkAnswers::install()),
      pause_(unsigned(clerk) + 1)
{
}

void ClerkMix::round(int round)
{
    attempt(Step::OpenView, [this] { openView(); });
    attempt(Step::Edit, [this, round] { edit(round); });
    attempt(Step::Move, [this, round] { move(round); });
    ship(round);
}

bool ClerkMix::attempt(Step step, const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = retrying(step, work);
    log_.step({step, elapsedMicros(start), outcome.retries, outcome.done});
    return outcome.done;
}

ClerkMix::Outcome ClerkMix::retrying(Step step, const std::function<void()>& work)
{
    for (int retries = 0;; ++retries) {
        try {
            answers_.expect({});
            work();
            return {true, retries};
        } catch (const engine::EngineError& e) {
            // As the window does after a failed command: nothing of the edit stays, the view is
            // read again.
            try {
                if (view_ && view_->EditMode() != engine::dbEditNone)
                    view_->CancelUpdate();
            } catch (const engine::EngineError&) {
            }
            view_.reset();
            if (lockedOut(e.number()) && retries + 1 < MaxAttempts) {
                QThread::usleep(1000 + pause_() % 9000);
                continue;
            }
            log_.problem(StepNames.at(int(step)) + QStringLiteral(": ") + e.message());
        } catch (const NoOpenRow&) {
            log_.problem(StepNames.at(int(step)) + QStringLiteral(": no open row of ") + clerkWorkOrder(clerk_));
        }
        return {false, retries};
    }
}

void ClerkMix::openView()
{
    view_ = views::openShipmentView(database_, views::TodayTab, today_);
    const qint64 shown = std::min<qint64>(view_->KnownRecordCount(), ScreenRows);
    for (qint64 row = 0; row < shown; ++row) {
        if (view_->PresentAt(row)) {
            for (int f = 0; f < view_->FieldCount(); ++f)
                view_->ValueAt(row, f);
        }
    }
}

bool ClerkMix::findOwnRow(bool next)
{
    // After a failed step the view is read again first.
    if (!view_)
        openView();
    const QString criteria = QStringLiteral("WorkOrder = '%1' AND ActShipDate IS NULL AND Quantity > 0").arg(clerkWorkOrder(clerk_));
    if (!view_->FindFirst(criteria))
        return false;
    if (next && !view_->FindNext(criteria))
        view_->FindFirst(criteria);
    return true;
}

void ClerkMix::edit(int round)
{
    if (!findOwnRow())
        throw NoOpenRow();
    const qint64 shipment = view_->Fields(field::ShipmentId).Value().toLongLong();
    const QString mark = QStringLiteral("[clerk %1 round %2]").arg(clerk_).arg(round);
    view_->Edit();
    view_->Fields(field::Comments).setValue(view_->Fields(field::Comments).Value().toString() + QLatin1Char(' ') + mark);
    view_->Update();
    log_.edit({shipment, mark});
}

void ClerkMix::move(int round)
{
    if (!findOwnRow(true))
        throw NoOpenRow();
    const qint64 shipment = view_->Fields(field::ShipmentId).Value().toLongLong();
    // Earlier days keep the row in the day's view, as today does.
    const QDate date = today_.addDays(-(round % 3));
    answers_.expect({runtime::EntryDate(date)});
    const std::optional<QDate> answered = shipments::askMoveDate();
    if (!answered) {
        log_.problem(QStringLiteral("move: the date answered was not read as one"));
    } else {
        shipments::moveShipments(*view_, {view_->bookmark()}, *answered);
        if (answers_.messages().isEmpty())
            log_.move({shipment, date});
        else
            log_.problem(QStringLiteral("move: ") + answers_.messages().join(QLatin1Char(' ')));
    }
    openView();
}

qint64 ClerkMix::openQuantity()
{
    const auto query = database_.CreateQueryDef(
        QString(), QStringLiteral("SELECT Sum(Quantity) FROM Shipments WHERE WorkOrder = [ThisWorkOrder] AND ActShipDate IS NULL"));
    query->Parameters(QStringLiteral("ThisWorkOrder")).setValue(clerkWorkOrder(clerk_));
    const auto total = query->OpenRecordset(engine::dbOpenSnapshot);
    const qint64 open = total->Fields(0).Value().toLongLong();
    total->Close();
    query->Close();
    return open;
}

void ClerkMix::ship(int round)
{
    // What an over-shipment may take from the other open rows, as the clerk knows the order
    // book (only this clerk changes the rows of its work order): read before the step.
    qint64 open = 0;
    if (const Outcome read = retrying(Step::Ship, [&] { open = openQuantity(); }); !read.done) {
        log_.step({Step::Ship, 0, read.retries, false});
        return;
    }
    // One kind of shipment after the other: part of a row, a row exactly, more than a row.
    attempt(Step::Ship, [&] {
        if (!findOwnRow())
            throw NoOpenRow();
        const qint64 shipment = view_->Fields(field::ShipmentId).Value().toLongLong();
        const qint32 scheduled = view_->Fields(field::Quantity).Value().toInt();
        qint32 shipped = scheduled;
        if (round % 3 == 0 && scheduled >= 2)
            shipped = scheduled / 2;
        else if (round % 3 == 2)
            shipped = scheduled + qint32(std::min<qint64>(MostExtraParts, open - scheduled));
        // The rest of a partial shipment keeps the row's date: the preset is accepted.
        answers_.expect({QString::number(shipped)});
        shipments::shipPlusMinus(*view_);
        if (answers_.messages().isEmpty())
            log_.ship({shipment, clerkWorkOrder(clerk_), shipped, scheduled});
        else
            log_.problem(QStringLiteral("ship: ") + answers_.messages().join(QLatin1Char(' ')));
        openView();
    });
}

} // namespace department
