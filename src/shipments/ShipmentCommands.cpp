#include "shipments/ShipmentCommands.h"

#include "data/ShipmentViews.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/WaitCursor.h"
#include "session/basGlobals.h"
#include "shipments/PartialShipment.h"
#include "shipments/ShipmentChanges.h"
#include "shipments/frmShipments.h"

#include <QTabBar>

namespace shipments {
namespace {

// A row being typed into is written first, through the grid so that its checks run; the
// command does not go on when that was refused.
bool savePendingRow(frmShipments& form)
{
    return form.Data1->EditMode() == engine::dbEditNone || form.TDBGrid1->updateRow();
}

// Every command on rows ends the same way.
void settleAndReload(frmShipments& form)
{
    form.ActivateControls();
    form.ReloadRows();
}

bool onCanceledTab(const frmShipments& form)
{
    return form.tsTab->tabText(form.tsTab->currentIndex()) == views::shipmentView(views::CanceledTab).tabCaption;
}

} // namespace

void doUpdate(frmShipments& form)
{
    if (form.Data1->EditMode() != engine::dbEditNone)
        form.TDBGrid1->updateRow();
    form.ActivateControls();
}

void doMove(frmShipments& form)
{
    if (!savePendingRow(form))
        return;
    const std::optional<QDate> date = askMoveDate();
    if (const std::shared_ptr<engine::Recordset> rows = form.Data1->Recordset(); rows && date) {
        forms::WaitCursor wait;
        moveShipments(*rows, form.TDBGrid1->SelBookmarks(), *date);
    }
    settleAndReload(form);
}

void doDelete(frmShipments& form)
{
    if (!savePendingRow(form))
        return;
    const QList<engine::Bookmark> selected = form.TDBGrid1->SelBookmarks();
    if (const std::shared_ptr<engine::Recordset> rows = form.Data1->Recordset()) {
        if (onCanceledTab(form)) {
            deleteCanceledShipments(*rows, selected);
        } else {
            forms::WaitCursor wait;
            cancelShipments(*rows, selected);
        }
    }
    settleAndReload(form);
}

void doAdd(frmShipments& form)
{
    using namespace basGlobals;
    // After the new row, whose status display settles the commands for a saved row first.
    if (!form.Data1->addNew())
        return;
    form.EnableCommand(MoveCommand, false);
    form.EnableCommand(DeleteCommand, false);
    form.EnableCommand(UpdateCommand, true);
}

void doShipPlusMinus(frmShipments& form)
{
    if (!savePendingRow(form))
        return;
    // Without a current row there is nothing to ship.
    if (const std::shared_ptr<engine::Recordset> rows = form.Data1->Recordset(); rows && form.Data1->currentPosition() >= 0)
        shipPlusMinus(*rows);
    form.ReloadRows();
}

} // namespace shipments
