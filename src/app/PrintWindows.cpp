/*
 * Keeps the one standard report and the one production schedule window, and hands both the same
 * cache routines and preview host. The report is tied to a shipments window and replaced when
 * another one asks; the schedule window is found through a guarded pointer and made again once
 * that is empty.
 */
#include "app/PrintWindows.h"

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "platform/forms/DataSource.h"
#include "platform/preview/WindowPreviewHost.h"
#include "reports/StandardReport.h"
#include "reports/frmPrtVirirezuzo.h"
#include "search/basDAOUtilityFunctions.h"
#include "search/basUtilityFunctions.h"
#include "shipments/frmShipments.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

namespace {

QPointer<frmPrtVirirezuzo> virirezuzoForm;

reports::CacheDatabase cacheDatabase()
{
    return {basDAOUtilityFunctions::OpenDatabaseFile, basDAOUtilityFunctions::MakeTableFromRecordset};
}

// Previews open over the frame of the moment.
report::PreviewHost& previewHost()
{
    // The host is made once, but the lambda asks for the frame at each call, so it follows a frame
    // that was made anew.
    static report::WindowPreviewHost host([] { return static_cast<QWidget*>(&basGlobals::MainForm()); });
    return host;
}

// The report control belongs to the shipments window: a new window has a new one.
QPointer<frmShipments> reportedForm;
std::unique_ptr<reports::StandardReport> standardReport;

} // namespace

reports::StandardReport& StandardReportOf(frmShipments& form)
{
    // reportedForm empties when its window is deleted, so a new window is told apart even if it
    // lands at the old address.
    if (!standardReport || reportedForm != &form) {
        standardReport = std::make_unique<reports::StandardReport>(basGlobals::Engine(), cacheDatabase(), &previewHost());
        reportedForm = &form;
    }
    return *standardReport;
}

void PrintShipments(frmShipments& form)
{
    // Prints from the recordset the data control holds now, without a query of its own here.
    StandardReportOf(form).print(*form.Data1->Recordset(), form.windowTitle());
}

frmPrtVirirezuzo& VirirezuzoForm()
{
    if (!virirezuzoForm) {
        auto form = std::make_unique<frmPrtVirirezuzo>(cacheDatabase(), &previewHost());
        // A load that throws leaves through the unique_ptr, before the frame has a child window
        // for the form.
        form->load();
        frmMain& frame = basGlobals::MainForm();
        QMdiSubWindow* child = frame.addChildWindow(form.get());
        child->resize(form->size());
        virirezuzoForm = form.release();
        basUtilityFunctions::CenterForm(*virirezuzoForm, frame);
    }
    return *virirezuzoForm;
}
