/*
 * Ships today's parts for the current row of a recordset. shipPlusMinus asks for the quantity
 * through ship, which compares it with the scheduled one and goes one of three ways: a smaller
 * number splits the row, an equal one marks it shipped, a larger one also takes the extra parts
 * from later open rows of the same job and work order. The arithmetic and the comment texts are
 * plain functions without database access. Refusals and overflows travel as exceptions up to
 * shipPlusMinus, which turns them into messages.
 */
#include "shipments/PartialShipment.h"

#include "data/ShipmentFields.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/forms/Prompts.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/RuntimeError.h"
#include "shipments/TrailingBlanks.h"
#include "shipments/Transactions.h"
#include "shipments/WriteConflict.h"

#include <QStringList>

namespace shipments {

namespace shipping {
namespace {

// Callers compute in 64 bits, where the difference of two 32-bit numbers cannot overflow, and a
// double holds that difference exactly. CLng then raises RuntimeError if it does not fit:
// 2147483647 shipped against -1 scheduled gives 2147483648, one too many.
qint32 checked(qint64 result)
{
    return runtime::CLng(double(result));
}

} // namespace

qint32 shippedQuantity(const QString& answer) { return runtime::CLng(runtime::Val(answer)); }

// A scheduled quantity of 0 makes any positive number Over. Negative numbers are to be turned away
// before the call, as they would count as Partial against a larger schedule.
Case caseOf(qint32 shipped, qint32 scheduled)
{
    if (shipped == 0)
        return Case::Nothing;
    if (shipped < scheduled)
        return Case::Partial;
    return shipped == scheduled ? Case::Exact : Case::Over;
}

// With 10 scheduled and 4 shipped, 6 are left to ship.
qint32 rest(qint32 shipped, qint32 scheduled) { return checked(qint64(scheduled) - shipped); }
// With 10 scheduled and 15 shipped, 5 are extra.
qint32 surplus(qint32 shipped, qint32 scheduled) { return checked(qint64(shipped) - scheduled); }

// What a later row keeps, whether it counts as shipped, and how much surplus goes on to the next
// row. With a surplus of 5, a row of 3 drops to 0, stays open and passes on 2; a row of 8 keeps 3;
// a row of exactly 5 keeps its quantity and is marked shipped.
Draw drawFrom(qint32 quantity, qint32 surplus)
{
    if (quantity < surplus)
        return {0, false, checked(qint64(surplus) - quantity)};
    if (quantity > surplus)
        return {checked(qint64(quantity) - surplus), false, 0};
    return {quantity, true, 0};
}

// The number shipped is the whole of today's shipment, not the part taken from this row. A row of
// 8 after a shipment of 15 reads "8 originally scheduled to be shipped.  We shipped 15 on" and the
// date.
QString reductionComment(const QString& comment, qint32 before, qint32 shipped, const QDate& today)
{
    return withoutTrailingBlanks(comment) + QStringLiteral("  ") + QString::number(before)
           + QStringLiteral(" originally scheduled to be shipped.  We shipped ") + QString::number(shipped)
           + QStringLiteral(" on ") + runtime::ShortDate(today) + QStringLiteral(".");
}

QString shippedComment(const QString& comment, qint32 shipped, const QDate& today)
{
    return withoutTrailingBlanks(comment) + QStringLiteral("  ") + QString::number(shipped)
           + QStringLiteral(" total parts shipped on") + runtime::ShortDate(today) + QStringLiteral(".");
}

} // namespace shipping

namespace {

namespace field = schema::shipment;

// Fields a copied row never takes from the row it is copied from.
const QStringList NotCopied = {field::ShipmentId, field::PcfCode};

// The bracketed names are parameters that shipMore fills in. The order by required date makes the
// extra parts come off the rows in date order.
const QString LaterOpenRowsSql = QStringLiteral(
    "SELECT * FROM Shipments WHERE JobNum = [ThisJob] AND WorkOrder = [ThisWorkOrder]"
    " AND ActShipDate IS NULL ORDER BY ReqShipDate");

// Keeps a missing quantity apart from 0, because ship and shipMore refuse a row without one.
std::optional<qint32> quantityOf(engine::Recordset& rows)
{
    const QVariant quantity = rows.Fields(field::Quantity).Value();
    if (!quantity.isValid() || quantity.isNull())
        return std::nullopt;
    return quantity.toInt();
}

QString workOrderOf(engine::Recordset& rows) { return rows.Fields(field::WorkOrder).Value().toString(); }

// The caller has to open the row with Edit before this and save it with Update after.
void markShippedToday(engine::Recordset& rows)
{
    rows.Fields(field::OkToShip).setValue(true);
    rows.Fields(field::ActShipDate).setValue(runtime::Clock::today());
}

// The messages say that nothing was changed, so a refusal must come before the first write or from
// inside allOrNothing.
[[noreturn]] void refuse(const QString& message) { throw ShippingRefused{message}; }

} // namespace

// Splits the row: 4 shipped of 10 leaves this row with 4 and today's date, and adds a row with the
// other 6 for restDate. Without a rest date the new row has no required date and is not late.
void shipPart(engine::Recordset& view, qint32 shipped, std::optional<QDate> restDate)
{
    const std::optional<qint32> scheduled = quantityOf(view);
    const qint32 restQuantity = shipping::rest(shipped, scheduled.value_or(0));
    // The new row is added through a clone, so that view stays on the row being shipped and its
    // fields can be read during the copy.
    const std::shared_ptr<engine::Recordset> copy = view.Clone();
    // The new row is copied before view is edited, so it takes the values from before the
    // shipment. Both writes belong together: one alone would count parts twice or lose them.
    allOrNothing(view, [&] {
        copy->AddNew();
        for (int i = 0; i < copy->FieldCount(); ++i) {
            // The variable shares its name with the namespace alias; before a :: the compiler
            // looks for namespaces and types alone, so field::Quantity below still means the
            // schema's name.
            engine::Field& field = copy->Fields(i);
            const QString name = field.Name();
            if (name == field::Quantity)
                field.setValue(restQuantity);
            else if (name == field::ReqShipDate)
                field.setValue(restDate ? QVariant(*restDate) : QVariant());
            else if (name == field::Late)
                field.setValue(restDate && *restDate < runtime::Clock::today());
            else if (!NotCopied.contains(name) && field.DataUpdatable()) {
                try {
                    field.setValue(view.Fields(i).Value());
                } catch (const engine::EngineError&) {
                    // A field that will not take the value keeps what a new row has.
                }
            }
        }
        copy->Update();

        view.Edit();
        view.Fields(field::Quantity).setValue(shipped);
        view.Fields(field::ActShipDate).setValue(runtime::Clock::today());
        view.Update();
    });
}

// The quantity already equals what was shipped and is left alone.
void shipExactly(engine::Recordset& view)
{
    view.Edit();
    markShippedToday(view);
    view.Update();
}

// With 15 shipped of 10 and later rows of 3 and 8, this row takes 15, the row of 3 drops to 0, and
// the row of 8 keeps 6.
void shipMore(engine::Recordset& view, qint32 shipped)
{
    // Worked out before the edit below overwrites the scheduled quantity.
    qint32 surplus = shipping::surplus(shipped, quantityOf(view).value_or(0));
    const QDate today = runtime::Clock::today();
    const QVariant job = view.Fields(field::JobNum).Value();
    const QVariant workOrder = view.Fields(field::WorkOrder).Value();
    allOrNothing(view, [&] {
        view.Edit();
        markShippedToday(view);
        view.Fields(field::Quantity).setValue(shipped);
        // Saved before the query runs: the row now has a ship date and so is not among the open
        // rows the surplus is taken from.
        view.Update();

        const std::shared_ptr<engine::QueryDef> query = view.database()->CreateQueryDef(QString(), LaterOpenRowsSql);
        query->Parameters(QStringLiteral("ThisJob")).setValue(job);
        query->Parameters(QStringLiteral("ThisWorkOrder")).setValue(workOrder);
        const std::shared_ptr<engine::Recordset> later = query->OpenRecordset(engine::dbOpenDynaset);
        // Ends when the surplus is used up or the rows run out. A surplus still left then goes to
        // no other row; this row's quantity already includes it.
        for (; !later->IsEOF() && surplus >= 1; later->MoveNext()) {
            const std::optional<qint32> quantity = quantityOf(*later);
            // By now this row, and perhaps some later ones, have been written, so the refusal has
            // to leave through allOrNothing.
            if (!quantity)
                refuse(QStringLiteral("A later open shipment of work order %1 has no quantity, so the extra parts "
                                      "cannot be taken from it.  Nothing was changed.")
                           .arg(workOrder.toString()));
            const shipping::Draw draw = shipping::drawFrom(*quantity, surplus);
            const QString comment = later->Fields(field::Comments).Value().toString();
            later->Edit();
            later->Fields(field::Quantity).setValue(draw.quantity);
            if (draw.shipped) {
                markShippedToday(*later);
                later->Fields(field::Comments).setValue(shipping::shippedComment(comment, shipped, today));
            } else {
                later->Fields(field::Comments).setValue(shipping::reductionComment(comment, *quantity, shipped, today));
            }
            later->Update();
            surplus = draw.surplusLeft;
        }
        later->Close();
        query->Close();
    });
}

namespace {

// The rest date as answered: empty for a row to ship as soon as possible.
std::optional<QDate> restDateFrom(const QString& answer)
{
    if (answer.trimmed().isEmpty())
        return std::nullopt;
    // A time typed with the date is dropped on return.
    const std::optional<QDateTime> date = runtime::ParseDate(answer);
    if (!date)
        refuse(QStringLiteral("\"%1\" is not a date, so the rest of the parts could not be scheduled.  Nothing was "
                              "changed.")
                   .arg(answer));
    return date->date();
}

void ship(engine::Recordset& view)
{
    // A cancelled box is treated like an empty answer.
    const QString answer = forms::InputBox(QStringLiteral("How many parts do you want to ship today?")).value_or(QString());
    qint32 shipped = 0;
    try {
        // A number too large for 32 bits is caught here and not in shipPlusMinus, so that the
        // message can quote the answer.
        shipped = shipping::shippedQuantity(answer);
    } catch (const runtime::RuntimeError&) {
        refuse(QStringLiteral("%1 parts are more than can be shipped.  Nothing was changed.").arg(answer.trimmed()));
    }
    // Zero leaves before the checks below, so it brings up no message even on a row without a
    // quantity.
    if (shipped == 0)
        return;
    if (shipped < 0)
        refuse(QStringLiteral("You cannot ship fewer than 0 parts.  Nothing was changed."));
    const std::optional<qint32> scheduled = quantityOf(view);
    if (!scheduled)
        refuse(QStringLiteral("Work order %1 has no quantity.  Enter the quantity it is scheduled for before you "
                              "ship it.  Nothing was changed.")
                   .arg(workOrderOf(view)));

    switch (shipping::caseOf(shipped, *scheduled)) {
    case shipping::Case::Partial: {
        const QVariant scheduledDate = view.Fields(field::ReqShipDate).Value();
        const QString preset = scheduledDate.isValid() ? runtime::EntryDate(scheduledDate.toDate()) : QString();
        // Cancelling and clearing the box differ: a cancelled one stops the shipment, an empty one
        // ships and leaves the rest without a date.
        const std::optional<QString> rest =
            forms::InputBox(QStringLiteral("When do the rest need to be shipped?"), forms::ApplicationTitle, preset);
        if (!rest)
            return; // cancelled: nothing is shipped
        // The date is parsed before shipPart starts, so a bad one is refused with nothing written.
        shipPart(view, shipped, restDateFrom(*rest));
        break;
    }
    case shipping::Case::Exact: shipExactly(view); break;
    case shipping::Case::Over: shipMore(view, shipped); break;
    case shipping::Case::Nothing: break;
    }
}

} // namespace

void shipPlusMinus(engine::Recordset& view)
{
    // Read before anything is shipped, so the messages below need not go back to the recordset
    // after a failure.
    const QString workOrder = workOrderOf(view);
    try {
        ship(view);
    } catch (const ShippingRefused& refusal) {
        // The refusal carries its full text for the user.
        forms::MsgBox(refusal.message, forms::Buttons::OK, forms::Icon::Exclamation);
    } catch (const runtime::RuntimeError&) {
        forms::MsgBox(QStringLiteral("The quantities of work order %1 are too large to be added up.  Nothing was "
                                     "changed.")
                          .arg(workOrder),
                      forms::Buttons::OK, forms::Icon::Exclamation);
    } catch (const engine::EngineError& e) {
        // Other engine errors go on to the caller.
        if (e.number() != engine::err::WriteConflict)
            throw;
        reportWriteConflict(workOrder);
    }
}

} // namespace shipments
