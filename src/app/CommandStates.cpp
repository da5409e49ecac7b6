// Each command is offered by an item of the frame's Edit menu and a button of the shipments
// window, always both or neither: the window enables its button and tells the frame.

#include "app/basGlobals.h"
#include "shipments/frmShipments.h"

namespace basGlobals {

void EnableCommand(qint16 code, bool enabled) { ShipmentsForm().EnableCommand(code, enabled); }

} // namespace basGlobals
