// Each command is offered by an item of the frame's Edit menu and a button of the shipments
// window, always both or neither.

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QPushButton>

namespace basGlobals {

void EnableCommand(qint16 code, bool enabled)
{
    frmMain& frame = MainForm();
    frmShipments& form = ShipmentsForm();
    const auto enable = [enabled](QAction* item, QPushButton* button) {
        item->setEnabled(enabled);
        button->setEnabled(enabled);
    };
    switch (code) {
    case MoveCommand: enable(frame.mnuEditChange, form.cmdMove); break;
    case UpdateCommand: enable(frame.mnuEditApply, form.cmdUpdate); break;
    case DeleteCommand: enable(frame.mnuEditDelete, form.cmdDelete); break;
    default: break; // other codes name no command
    }
}

} // namespace basGlobals
