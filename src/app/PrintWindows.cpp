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

report::PreviewHost& previewHost()
{
    static report::WindowPreviewHost host(&basGlobals::MainForm());
    return host;
}

} // namespace

reports::StandardReport& StandardReportOf()
{
    static reports::StandardReport standard(basGlobals::Engine(), cacheDatabase(), &previewHost());
    return standard;
}

void PrintShipments(frmShipments& form)
{
    StandardReportOf().print(*form.Data1->Recordset(), form.windowTitle());
}

frmPrtVirirezuzo& VirirezuzoForm()
{
    if (!virirezuzoForm) {
        auto form = std::make_unique<frmPrtVirirezuzo>(cacheDatabase(), &previewHost());
        form->load();
        frmMain& frame = basGlobals::MainForm();
        QMdiSubWindow* child = frame.addChildWindow(form.get());
        child->resize(form->size());
        virirezuzoForm = form.release();
        basUtilityFunctions::CenterForm(*virirezuzoForm, frame);
    }
    return *virirezuzoForm;
}
