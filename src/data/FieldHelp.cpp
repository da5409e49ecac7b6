/*
 * Finds the hint for a grid column in two steps: the window name picks a string list, and the
 * column number is the position in it. The order of the strings is therefore the mapping itself,
 * and inserting one shifts the hint of each column after it. One shipments column has a second
 * text, chosen by the tab.
 */
#include "data/FieldHelp.h"

#include <QStringList>

namespace fieldhelp {
namespace {

// By column index; column 9 is chosen by tab.
const QStringList ShipmentsHelp = {
    QStringLiteral("Orvanta Work Order #"),
    QStringLiteral("Customer's Full Name"),
    QStringLiteral("Customer's Purchase Order Number"),
    QStringLiteral("Orvanta Job Number used to run parts"),
    QStringLiteral("Orvanta's Description of these parts"),
    QStringLiteral("Size of this order (in parts)"),
    QStringLiteral("Trucking Line used to transport this order."),
    QStringLiteral("Our invoice number from Peachtree (Only enter at ship time)"),
    QStringLiteral("On-time delivery requires shipment by this date (Leave blank for ASAP)"),
    QStringLiteral("Actual date the order was shipped (Only enter at ship time)"),
    QStringLiteral("How many parts go in each box?"),
    QStringLiteral("How many boxes go on each skid?"),
    QStringLiteral("Shipping weight of each box."),
    QStringLiteral("What type of box does this part take?"),
    QStringLiteral("Enter the PCF code for this shipment."),
    QStringLiteral("Is this shipment late? (Type Yes or No)"),
    QStringLiteral("Why was this shipment late?"),
    QStringLiteral("Was this shipment canceled? (Type Yes or No) True deletes are only allowed on the 'Canceled' tab."),
    QStringLiteral("Is it OK to ship these parts? (Type Yes or No)"),
    QStringLiteral("Enter any comments you may have about this order."),
};
const QString CancelDateHelp = QStringLiteral("Actual date the order was canceled.");
// Counted from 0, this is the place of "Actual date the order was shipped" in ShipmentsHelp; the
// two must move together if columns are added before it.
constexpr int ShipDateColumn = 9;

const QStringList TruckLinesHelp = {
    QStringLiteral("Enter a short (3 or 4 letter) abbreviation for this truck line."),
    QStringLiteral("Enter the full name of the truck line plus any payment modifiers, e.g. /Collect."),
};

} // namespace

QString fieldHelpText(const QString& windowName, int column, bool canceledTabSelected)
{
    if (windowName == ShipmentsWindow) {
        if (column == ShipDateColumn && canceledTabSelected)
            return CancelDateHelp;
        // value() returns an empty string for an index outside the list, so column -1 or 20 gives
        // no hint, where at() would require a valid index.
        return ShipmentsHelp.value(column);
    }
    if (windowName == TruckLinesWindow)
        return TruckLinesHelp.value(column);
    return QString();
}

} // namespace fieldhelp
