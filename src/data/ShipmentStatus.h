#pragma once

// A shipment's status, derived (never stored) from four of its fields. The status text of
// the current row and the colour style of its cells weigh the fields in opposite orders:
// the text puts Late first, the style lets Canceled win.

#include <QString>
#include <QVariant>

namespace rowstatus {

struct StatusFields {
    bool late = false;
    bool scheduled = false;   // ReqShipDate set; without one the shipment leaves as soon as possible
    bool shipped = false;     // ActShipDate set
    bool canceled = false;

    // From the field values of a row: null Yes/No fields count as No.
    static StatusFields fromValues(const QVariant& late, const QVariant& reqShipDate,
                                   const QVariant& actShipDate, const QVariant& canceled);
};

enum class Status { LateNotShipped, ShippedLate, AsapNotShipped, ShippedAsap, Shipped, Canceled, OnTime };

Status statusOf(const StatusFields& fields);
// As the navigation bar shows it, "Order Status:  On-Time" and the like.
QString statusText(Status status);
// Whether the Cancel/Delete command is offered before the other commands are settled: not
// for a shipment that has left.
bool offersDelete(Status status);

// The named cell styles of the shipments grid.
inline const QString LateStyle = QStringLiteral("Late");
inline const QString AsapStyle = QStringLiteral("ASAP");
inline const QString ShippedStyle = QStringLiteral("Shipped");
inline const QString CanceledStyle = QStringLiteral("Canceled");

// Whether a cell of this grid column is styled at all: every cell while whole lines are
// highlighted, otherwise only the work order number (column 0).
bool isStyledColumn(int column, bool highlightLineOn);
// The style a row's cells are drawn in, empty for the grid's normal look.
QString cellStyleName(const StatusFields& fields);

} // namespace rowstatus
