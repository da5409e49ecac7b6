// Start-up: the login, the late-shipment flags, the view settings and the working windows.

#include "app/UntrappedErrors.h"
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

using namespace app::view;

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
    app::reportUntrappedErrors([] { basGlobals::ShipmentsForm(); });
    app::reportUntrappedErrors([this] { flagLateShipments(); });
    app::reportUntrappedErrors([this] { applyViewSettings(); });

    show();
    letEventsRun();
    app::reportUntrappedErrors([this] { showChildWindow(basGlobals::CalendarForm()); });
    letEventsRun();
    app::reportUntrappedErrors([this] { showChildWindow(basGlobals::ShipmentsForm()); });
    letEventsRun();

    app::reportUntrappedErrors(basGlobals::RefreshShipmentView);
    app::reportUntrappedErrors(basGlobals::LoadTruckLines);
    app::reportUntrappedErrors(basGlobals::LoadLateReasons);
}

void frmMain::flagLateShipments()
{
    const auto database = basGlobals::Engine().OpenDatabase(basGlobals::ShipmentsForm().Data1->DatabaseName());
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
