// The frame's wiring of the windows: what a window asks for or tells, the frame carries out
// on itself and on the other windows. A slot that can raise an error reports it itself.

#include "app/basGlobals.h"
#include "app/PrintWindows.h"
#include "app/frmMain.h"
#include "maint/frmCalendarForm.h"
#include "maint/frmTruckLines.h"
#include "platform/forms/DataSource.h"
#include "reports/LateShipmentsCommand.h"
#include "settings/CKelvaneOptions.h"
#include "search/frmSearch.h"
#include "session/ErrorReport.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>

namespace {

// Menus are enabled both as a widget and as the menu bar's item.
void setMenuEnabled(QMenu* menu, bool enabled)
{
    menu->setEnabled(enabled);
    menu->menuAction()->setEnabled(enabled);
}

} // namespace

void frmMain::connectShipments(frmShipments& form)
{
    connect(&form, &frmShipments::refreshRequested, this, session::reportingErrors(basGlobals::RefreshShipmentView));
    connect(&form, &frmShipments::commandEnabled, this, &frmMain::enableCommandItem);
    connect(&form, &frmShipments::deleteCommandNamed, mnuEditDelete, &QAction::setText);
    connect(&form, &frmShipments::editMenuEnabled, this, [this](bool enabled) { setMenuEnabled(mnuEdit, enabled); });
    connect(&form, &frmShipments::fieldHelpShown, this, &frmMain::showStatusText);
    connect(&form, &frmShipments::highlightLineRead, mnuOptionsHighlightLine, &QAction::setChecked);
    connect(&form, &frmShipments::lateShipmentsReportRequested, this, session::reportingErrors([&form] {
                reports::RunLateShipmentsReport(form.Data1->Database(),
                                                [] { return basGlobals::SharedOptions->CompanyName(); });
            }));
    connect(&form, &frmShipments::printPreviewRequested, this,
            session::reportingErrors([&form] { PrintShipments(form); }));
}

void frmMain::connectCalendar(frmCalendarForm& form)
{
    connect(&form, &frmCalendarForm::dayChosen, this, session::reportingErrors(basGlobals::RefreshShipmentView));
}

void frmMain::connectTruckLines(frmTruckLines& form)
{
    connect(&form, &frmTruckLines::fieldHelpShown, this, &frmMain::showStatusText);
    connect(&form, &frmTruckLines::truckLinesChanged, this, session::reportingErrors(basGlobals::LoadTruckLines));
}

void frmMain::connectSearch(frmSearch& form)
{
    connect(&form, &frmSearch::autoRefreshMenuEnabled, this,
            [this](bool enabled) { setMenuEnabled(mnuOptionsAutoRefresh, enabled); });
}

void frmMain::settleShipments(frmShipments& form)
{
    // Before the frame is first shown its layout has not given the MDI area its size yet.
    if (QLayout* frameLayout = layout())
        frameLayout->activate();
    // Both are child windows of the frame: their outer sizes are those of their MDI frames.
    const QSize inner = mdiArea_->contentsRect().size();
    const int calendarWidth = basGlobals::CalendarForm().parentWidget()->width();
    form.parentWidget()->setGeometry(calendarWidth, 0, inner.width() - calendarWidth, inner.height());

    if (basGlobals::RefreshInterval == 0)
        mnuOptionsAutoRefreshEnabled->setEnabled(false);
    mnuOptionsAutoRefreshEnabled->setChecked(basGlobals::AutoRefreshOn);
}

// Each command is offered by an item of the Edit menu and a button of the shipments window,
// always both or neither.
void frmMain::enableCommandItem(qint16 code, bool enabled)
{
    switch (code) {
    case basGlobals::MoveCommand: mnuEditChange->setEnabled(enabled); break;
    case basGlobals::UpdateCommand: mnuEditApply->setEnabled(enabled); break;
    case basGlobals::DeleteCommand: mnuEditDelete->setEnabled(enabled); break;
    default: break; // other codes name no command
    }
}

// An empty text clears the help of the column before.
void frmMain::showStatusText(const QString& text) { sbStatus->showMessage(text); }
