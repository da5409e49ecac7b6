#pragma once

// The shipments window's commands on whole rows: Update saves the row being edited, Move
// reschedules the selected rows, Cancel/Delete cancels them (on the Canceled tab removes
// them for good), Add begins a new row, Ship +/- ships the current row. Move, Cancel/Delete
// and Ship +/- end by building the rows shown again (the view, or the same search), also
// when they fail, and leave no row in edit.

class frmShipments;

namespace shipments {

void doUpdate(frmShipments& form);
void doMove(frmShipments& form);
void doDelete(frmShipments& form);
void doAdd(frmShipments& form);
void doShipPlusMinus(frmShipments& form);

// Move, Cancel/Delete and Ship +/- act on saved rows: not on the line for a new one.
bool offersRowCommands(const frmShipments& form);

} // namespace shipments
