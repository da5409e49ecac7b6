/*
 * Reschedules, cancels and removes the shipment rows picked by bookmark. Moving and cancelling
 * hand changeRow a small edit for each row and run the loop inside keepingEachRow, which commits
 * the rows saved so far however the loop ends. Removal opens no transaction, asks before each
 * delete and repositions the record set itself. All three move the current row of the record set
 * they are given, so a caller cannot count on its old position.
 */
#include "shipments/ShipmentChanges.h"

#include "data/ShipmentFields.h"
#include "platform/engine/EngineError.h"
#include "platform/forms/Prompts.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"
#include "shipments/Transactions.h"
#include "shipments/WriteConflict.h"

#include <functional>

namespace shipments {
namespace {

// Edits the row, saves it; false when another user changed it first (the user is told).
bool changeRow(engine::Recordset& rows, engine::Bookmark row, const std::function<void(engine::Recordset&)>& change)
{
    rows.setBookmark(row);
    rows.Edit();
    change(rows);
    try {
        rows.Update();
    } catch (const engine::EngineError& e) {
        if (e.number() != engine::err::WriteConflict)
            throw;
        // The refused edit is dropped first, so the row is out of edit mode while the message
        // shows and after the loop stops.
        rows.CancelUpdate();
        reportWriteConflict(rows.Fields(schema::shipment::WorkOrder).Value().toString());
        return false;
    }
    return true;
}

} // namespace

QString moveDatePrompt()
{
    return QStringLiteral("Enter the date you want ") + QStringLiteral(" moved to in the box below, then click ")
           + QStringLiteral("OK.");
}

std::optional<QDate> askMoveDate()
{
    const std::optional<QDateTime> date = runtime::ParseDate(forms::InputBox(moveDatePrompt()).value_or(QString()));
    return date ? std::optional(date->date()) : std::nullopt;
}

void moveShipments(engine::Recordset& rows, const QList<engine::Bookmark>& selected, const QDate& date)
{
    // Judged once, so the same day applies to the whole selection. A past date leaves Late as it
    // was; it is not set here.
    const bool onTime = date >= runtime::Clock::today();
    keepingEachRow(rows, [&] {
        for (const engine::Bookmark row : selected) {
            const bool saved = changeRow(rows, row, [&](engine::Recordset& shipment) {
                shipment.Fields(schema::shipment::ReqShipDate).setValue(date);
                if (onTime)
                    shipment.Fields(schema::shipment::Late).setValue(false);
            });
            // Leaves only the lambda; keepingEachRow then commits the rows already saved.
            if (!saved)
                return;
        }
    });
}

void cancelShipments(engine::Recordset& rows, const QList<engine::Bookmark>& selected)
{
    keepingEachRow(rows, [&] {
        for (const engine::Bookmark row : selected) {
            const bool saved = changeRow(rows, row, [](engine::Recordset& shipment) {
                shipment.Fields(schema::shipment::Canceled).setValue(true);
                shipment.Fields(schema::shipment::OkToShip).setValue(false);
            });
            if (!saved)
                return;
        }
    });
}

void deleteCanceledShipments(engine::Recordset& rows, const QList<engine::Bookmark>& selected)
{
    for (const engine::Bookmark row : selected) {
        // Made current before the question, since Delete acts on the current record.
        rows.setBookmark(row);
        const forms::Answer answer = forms::MsgBox(
            QStringLiteral("Are you sure you want to remove this canceled shipment from the database permanently?"),
            forms::Buttons::YesNo, forms::Icon::Question);
        if (answer != forms::Answer::Yes)
            continue;
        rows.Delete();
        if (!rows.IsEOF()) // the last record deleted leaves the set at its end already
            rows.MoveNext();
        // Keeps a current record when the tail is removed: with three rows, deleting the third
        // moves past the end, two remain and the second becomes current. An emptied set has no
        // record to go to.
        if (rows.IsEOF() && rows.RecordCount() > 0)
            rows.MoveLast();
    }
}

} // namespace shipments
