/*
 * Makes the two maintenance windows, each with its own lifetime. The truck lines window lives on
 * in the frame behind a guarded pointer that empties when it is deleted, while the refresh dialog
 * lives on the stack for one call.
 */
#include "app/MaintWindows.h"

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "maint/frmRefresh.h"
#include "maint/frmTruckLines.h"
#include "search/basUtilityFunctions.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

namespace {

QPointer<frmTruckLines> truckLinesForm;

} // namespace

frmTruckLines& TruckLinesForm()
{
    if (!truckLinesForm) {
        auto form = std::make_unique<frmTruckLines>();
        // Loaded before the frame knows of it, so a failure here leaves neither a child window nor
        // a connection behind.
        form->openTruckLines();
        frmMain& frame = basGlobals::MainForm();
        frame.connectTruckLines(*form);
        QMdiSubWindow* child = frame.addChildWindow(form.get());
        child->resize(child->sizeHint());
        QObject::connect(child, &QMdiSubWindow::windowStateChanged, form.get(),
                         [shown = form.get()](Qt::WindowStates before, Qt::WindowStates now) {
                             // Only the change from inactive to active counts; resizing or
                             // minimizing an active window does not bring the help up again.
                             if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                                 shown->showColumnHelp();
                         });
        truckLinesForm = form.release();
        basUtilityFunctions::CenterForm(*truckLinesForm, frame);
    }
    return *truckLinesForm;
}

void ShowRefreshDialog()
{
    frmMain& frame = basGlobals::MainForm();
    frmRefresh dialog(&frame);
    // Centred when the dialog reports itself shown, which happens inside exec().
    QObject::connect(&dialog, &frmRefresh::shown, &dialog,
                     [&dialog, &frame] { basUtilityFunctions::CenterForm(dialog, frame); });
    dialog.exec();
}
