// The shipments window of the program: created and loaded on first use, and again after it
// was closed.

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "shipments/frmShipments.h"

#include <QMdiSubWindow>
#include <QPointer>

namespace basGlobals {
namespace {

QPointer<frmShipments> shipmentsForm;

} // namespace

frmShipments& ShipmentsForm()
{
    if (!shipmentsForm) {
        auto* form = new frmShipments;
        QMdiSubWindow* child = MainForm().addChildWindow(form);
        // Known before it loads: what its load sets off (the status display) uses it.
        shipmentsForm = form;
        try {
            form->load();
        } catch (...) {
            delete child; // a window that did not load is loaded afresh on its next use
            throw;
        }
    }
    return *shipmentsForm;
}

bool ShipmentsFormLoaded() { return !shipmentsForm.isNull(); }

} // namespace basGlobals
