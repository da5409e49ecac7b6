#pragma once

// The help texts shown in the frame's status bar for the grid column under the cursor.

#include <QString>

namespace fieldhelp {

inline const QString ShipmentsWindow = QStringLiteral("frmShipments");
inline const QString TruckLinesWindow = QStringLiteral("frmTruckLines");

// The text for a column of the named window's grid; empty for any other window or column.
// Column 9 of the shipments grid holds the cancel date while the Canceled tab is selected.
QString fieldHelpText(const QString& windowName, int column, bool canceledTabSelected);

} // namespace fieldhelp
