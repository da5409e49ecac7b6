// The shipments window of the program: created, wired and loaded on first use, and again
// after it was closed; and the shared routines that forward to it.

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "maint/frmCalendarForm.h"
#include "shipments/frmShipments.h"

#include <QCalendarWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalBlocker>

namespace basGlobals {
namespace {

QPointer<frmShipments> shipmentsForm;

} // namespace

frmShipments& ShipmentsForm()
{
    if (!shipmentsForm) {
        auto* form = new frmShipments;
        frmMain& frame = MainForm();
        QMdiSubWindow* child = frame.addChildWindow(form);
        frame.connectShipments(*form);
        // Known before it loads: what its load sets off (the status display) uses it.
        shipmentsForm = form;
        try {
            form->load();
            frame.settleShipments(*form);
        } catch (...) {
            delete child; // a window that did not load is loaded afresh on its next use
            throw;
        }
    }
    return *shipmentsForm;
}

bool ShipmentsFormLoaded() { return !shipmentsForm.isNull(); }

// The view of the selected tab for the calendar's date (a date alone, without a time of day).
// When the user's unsaved row keeps the view from changing, the calendar shows its day again.
void RefreshShipmentView()
{
    frmShipments& form = ShipmentsForm();
    QCalendarWidget* calendar = CalendarForm().calCalendar;
    if (form.ShowView(form.SelectedTab(), calendar->selectedDate()) || !form.shownView().date.isValid())
        return;
    const QSignalBlocker quiet(calendar);
    calendar->setSelectedDate(form.shownView().date);
}

void LoadTruckLines() { ShipmentsForm().LoadTruckLines(); }

void LoadLateReasons() { ShipmentsForm().LoadLateReasons(); }

} // namespace basGlobals
