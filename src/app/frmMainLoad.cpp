// Start-up: the login, the late-shipment flags, the view settings and the working windows.

#include "session/ErrorReport.h"
#include "settings/ViewSettings.h"
#include "app/basGlobals.h"
#include "app/frmLoginForm.h"
#include "app/frmMain.h"
#include "settings/SettingsStore.h"
#include "data/Schema.h"
#include "maint/frmCalendarForm.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/WaitCursor.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QCoreApplication>
#include <QStatusBar>
#include <QToolBar>

using namespace settings::view;

namespace {

void letEventsRun() { QCoreApplication::processEvents(); }

// The "View" settings name the word that differs from the designed state, in any case.
bool viewSettingIs(const QString& key, const QString& word)
{
    return settings::ReadSetting(Application, ViewSection, key).toUpper() == word;
}

} // namespace

void frmMain::load()
{
    {
        forms::WaitCursor wait;
        letEventsRun();
    }
    frmLoginForm(this).exec();

    // Each step is a piece of work of its own, as an event is: an error that no handler
    // traps is reported and start-up goes on, so that an account that may only read still
    // gets to its shipments.
    forms::WaitCursor wait;
    session::reportErrors([] { basGlobals::ShipmentsForm(); });
    session::reportErrors([this] { flagLateShipments(); });
    session::reportErrors([this] { applyViewSettings(); });

    restoreFrameGeometry();
    show();
    letEventsRun();
    session::reportErrors([this] { showChildWindow(basGlobals::CalendarForm()); });
    letEventsRun();
    session::reportErrors([this] { showChildWindow(basGlobals::ShipmentsForm()); });
    letEventsRun();

    session::reportErrors(basGlobals::RefreshShipmentView);
    session::reportErrors(basGlobals::LoadTruckLines);
    session::reportErrors(basGlobals::LoadLateReasons);
}

void frmMain::flagLateShipments()
{
    const auto database = basGlobals::Engine().OpenDatabase(basGlobals::ShipmentsForm().Data1->DatabaseName());
    // An account that may not change shipments leaves the flags to those who may.
    if (database->mayWrite(schema::ShipmentsTable, engine::Change::Update))
        database->Execute(schema::UpdateLateShipmentsQuery);
    database->Close();
}

void frmMain::applyViewSettings()
{
    if (viewSettingIs(ToolBarKey, QStringLiteral("FALSE"))) {
        tlbrToolbar->hide();
        mnuViewToolbar->setChecked(false);
    }
    if (viewSettingIs(StatusBarKey, QStringLiteral("FALSE"))) {
        sbStatus->hide();
        mnuViewStatusBar->setChecked(false);
    }
    if (viewSettingIs(ColumnsKey, QStringLiteral("SALES")))
        showColumnSet(true);
}
