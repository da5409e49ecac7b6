#include "shipments/ShipmentCommands.h"

#include "data/ShipmentViews.h"
#include "platform/engine/EngineError.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/RecordsetModel.h"
#include "platform/forms/WaitCursor.h"
#include "session/basGlobals.h"
#include "shipments/PartialShipment.h"
#include "shipments/ShipmentChanges.h"
#include "shipments/frmShipments.h"

#include <QPushButton>
#include <QTabBar>

namespace shipments {
namespace {

// A row being typed into is written first, through the grid so that its checks run; the
// command does not go on when that was refused.
bool savePendingRow(frmShipments& form)
{
    return form.Data1->EditMode() == engine::dbEditNone || form.TDBGrid1->updateRow();
}

// The commands on rows have no row to act on while the user is on the line for a new one.
bool onNewRowLine(const frmShipments& form)
{
    return form.Data1->EditMode() == engine::dbEditAdd
           || form.TDBGrid1->recordsetModel().isNewRowLine(form.TDBGrid1->currentIndex().row());
}

// Every command on rows ends the same way, also when it failed: what a failure left of a
// row's edit is dropped, so that nothing of it is written later, and the view is read again.
template <typename Work>
void endingWithReload(frmShipments& form, Work work)
{
    const auto settleAndReload = [&form] {
        form.Data1->cancelUpdate();
        form.ActivateControls();
        form.ReloadRows();
    };
    try {
        work();
    } catch (...) {
        try {
            settleAndReload();
        } catch (const engine::EngineError&) {
            // The failure of the command is the one to report.
        }
        throw;
    }
    settleAndReload();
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
    if (!savePendingRow(form) || onNewRowLine(form))
        return;
    const std::optional<QDate> date = askMoveDate();
    endingWithReload(form, [&] {
        if (const std::shared_ptr<engine::Recordset> rows = form.Data1->Recordset(); rows && date) {
            forms::WaitCursor wait;
            moveShipments(*rows, form.TDBGrid1->SelBookmarks(), *date);
        }
    });
}

void doDelete(frmShipments& form)
{
    if (!savePendingRow(form) || onNewRowLine(form))
        return;
    const QList<engine::Bookmark> selected = form.TDBGrid1->SelBookmarks();
    endingWithReload(form, [&] {
        if (const std::shared_ptr<engine::Recordset> rows = form.Data1->Recordset()) {
            if (onCanceledTab(form)) {
                deleteCanceledShipments(*rows, selected);
            } else {
                forms::WaitCursor wait;
                cancelShipments(*rows, selected);
            }
        }
    });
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
    form.cmdShipPlusMinus->setEnabled(false);
}

void doShipPlusMinus(frmShipments& form)
{
    if (!savePendingRow(form) || onNewRowLine(form))
        return;
    endingWithReload(form, [&] {
        // Without a current row there is nothing to ship.
        if (const std::shared_ptr<engine::Recordset> rows = form.Data1->Recordset(); rows && form.Data1->currentPosition() >= 0)
            shipPlusMinus(*rows);
    });
}

bool offersRowCommands(const frmShipments& form) { return !onNewRowLine(form); }

} // namespace shipments
