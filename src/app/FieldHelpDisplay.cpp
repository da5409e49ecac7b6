// The help text of the grid column under the cursor, in the status bar.

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "data/FieldHelp.h"
#include "data/ShipmentViews.h"
#include "shipments/frmShipments.h"

#include <QStatusBar>

namespace basGlobals {

void ShowFieldHelp(const QString& windowName, qint16 columnIndex, QStatusBar* statusBar)
{
    if (statusBar && !statusBar->isEnabled())
        return;
    const bool canceledTab = windowName == fieldhelp::ShipmentsWindow && ShipmentsForm().SelectedTab() == views::CanceledTab;
    const QString text = fieldhelp::fieldHelpText(windowName, columnIndex, canceledTab);
    // An empty text clears the help of the column before.
    (statusBar ? statusBar : MainForm().sbStatus)->showMessage(text);
}

} // namespace basGlobals
