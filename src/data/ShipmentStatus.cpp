/*
 * Reduces four field values of a shipment to flags, then derives two separate results from them: a
 * status with its text, and a cell style name. Nothing is kept between calls, so both follow the
 * values passed in. The status comes from the first test that matches, the style from the last.
 */
#include "data/ShipmentStatus.h"

namespace rowstatus {
namespace {

bool isSet(const QVariant& value) { return value.isValid() && !value.isNull(); }
bool isYes(const QVariant& value) { return isSet(value) && value.toBool(); }

} // namespace

StatusFields StatusFields::fromValues(const QVariant& late, const QVariant& reqShipDate,
                                      const QVariant& actShipDate, const QVariant& canceled)
{
    // The order must match the members of StatusFields; all four are bool, so a swapped pair would
    // still compile.
    return {isYes(late), isSet(reqShipDate), isSet(actShipDate), isYes(canceled)};
}

Status statusOf(const StatusFields& fields)
{
    if (fields.late)
        return fields.shipped ? Status::ShippedLate : Status::LateNotShipped;
    if (!fields.scheduled)
        return fields.shipped ? Status::ShippedAsap : Status::AsapNotShipped;
    if (fields.shipped)
        return Status::Shipped;
    // Canceled is reported only for a scheduled order neither late nor shipped; a canceled one
    // without a date has already returned AsapNotShipped.
    return fields.canceled ? Status::Canceled : Status::OnTime;
}

QString statusText(Status status)
{
    switch (status) {
    case Status::LateNotShipped: return QStringLiteral("Order Status:  Late Shipment");
    case Status::ShippedLate: return QStringLiteral("Order Status: Shipped Late");
    case Status::AsapNotShipped: return QStringLiteral("Order Status:  Ship ASAP");
    case Status::ShippedAsap: return QStringLiteral("Order Status:  Shipped ASAP");
    case Status::Shipped: return QStringLiteral("Order Status:  Shipped");
    case Status::Canceled: return QStringLiteral("Order Status:  Canceled");
    case Status::OnTime: return QStringLiteral("Order Status:  On-Time");
    }
    return QString();
}

bool offersDelete(Status status)
{
    return status != Status::ShippedLate && status != Status::ShippedAsap && status != Status::Shipped;
}

bool isStyledColumn(int column, bool highlightLineOn) { return highlightLineOn || column == 0; }

// A late, shipped and canceled order goes from Late to Shipped to Canceled; a scheduled one with
// no other flag set keeps the empty style.
QString cellStyleName(const StatusFields& fields)
{
    // Each test that holds replaces the style before it.
    QString style;
    if (fields.late)
        style = LateStyle;
    if (!fields.scheduled)
        style = AsapStyle;
    if (fields.shipped)
        style = ShippedStyle;
    if (fields.canceled)
        style = CanceledStyle;
    return style;
}

} // namespace rowstatus
