// The frame's commands on the windows and on the view options.

#include "settings/ViewSettings.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "app/LabelWindows.h"
#include "app/MaintWindows.h"
#include "app/PrintWindows.h"
#include "reports/frmPrtVirirezuzo.h"
#include "app/SearchWindow.h"
#include "settings/SettingsStore.h"
#include "maint/frmCalendarForm.h"
#include "maint/frmRefresh.h"
#include "maint/frmTruckLines.h"
#include "search/frmSearch.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/WaitCursor.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QTimer>

using namespace settings::view;

void frmMain::showShipments()
{
    // A window loaded again after it was closed shows its rows at once, in the column set
    // the View menu names.
    const bool reopened = !basGlobals::ShipmentsFormLoaded();
    frmShipments& form = basGlobals::ShipmentsForm();
    if (reopened)
        form.ApplyColumnSet(mnuViewSalesColumns->isChecked());
    showChildWindow(form);
    if (reopened)
        basGlobals::RefreshShipmentView();
}

void frmMain::showCalendar() { showChildWindow(basGlobals::CalendarForm()); }

void frmMain::showTruckLines() { showChildWindow(TruckLinesForm()); }

void frmMain::showLabelWizard() { ShowLabelWizard(); }

// The same report as the shipments window's button, with the window brought to the front.
void frmMain::printStandardReport()
{
    frmShipments& form = basGlobals::ShipmentsForm();
    showChildWindow(form);
    form.cmdPrint_Click();
}

void frmMain::showVirirezuzo() { showChildWindow(VirirezuzoForm()); }

// The results show in the shipments window, which is shown again when it was closed.
void frmMain::showSearch()
{
    basGlobals::ShipmentsForm().show();
    showChildWindow(SearchForm());
}

// The dialog may switch automatic refresh on or off; the timer and the menu follow.
void frmMain::showRefreshSettings()
{
    ShowRefreshDialog();
    followAutoRefresh();
}

void frmMain::toggleBar(QWidget* bar, QAction* item, const QString& settingKey)
{
    bar->setVisible(bar->isHidden());
    const bool shown = !bar->isHidden();
    item->setChecked(shown);
    settings::WriteSetting(Application, ViewSection, settingKey, FlagText(shown));
}

void frmMain::showColumnSet(bool sales)
{
    mnuViewSalesColumns->setChecked(sales);
    mnuViewShippingColumns->setChecked(!sales);
    basGlobals::ShipmentsForm().ApplyColumnSet(sales);
}

void frmMain::chooseColumnSet(bool sales)
{
    showColumnSet(sales);
    settings::WriteSetting(Application, ViewSection, ColumnsKey,
                           sales ? QStringLiteral("Sales") : QStringLiteral("Shipping"));
}

// The item's check has already turned over when the command runs: `on` is its new state.
void frmMain::setHighlightLine(bool on)
{
    forms::WaitCursor wait;
    mnuOptionsHighlightLine->setChecked(on);
    basGlobals::HighlightLineOn = on;
    if (on)
        settings::WriteSetting(Application, HighlightLineSection, HighlightKey, FlagText(true));
    else
        settings::DeleteSection(Application, HighlightLineSection);
    basGlobals::ShipmentsForm().TDBGrid1->viewport()->update();
}

// The refresh timer runs, and Options > AutoRefresh > Enabled is checked, while automatic
// refresh is on.
void frmMain::followAutoRefresh()
{
    QTimer* timer = basGlobals::ShipmentsForm().timRefreshTimer;
    if (basGlobals::AutoRefreshOn)
        timer->start();
    else
        timer->stop();
    mnuOptionsAutoRefreshEnabled->setChecked(basGlobals::AutoRefreshOn);
}

void frmMain::toggleAutoRefresh()
{
    using basGlobals::AutoRefreshOn;
    AutoRefreshOn = !AutoRefreshOn;
    followAutoRefresh();
    settings::WriteSetting(Application, RefreshSection, EnabledKey, FlagText(AutoRefreshOn));
}

void frmMain::setDefaultColumnWidths()
{
    settings::DeleteSection(Application, ColumnWidthsSection);
    basGlobals::ShipmentsForm().SetDefaultColumnWidths();
}

void frmMain::setDefaultRowHeight()
{
    settings::DeleteSection(Application, RowHeightSection);
    basGlobals::ShipmentsForm().SetDefaultRowHeight();
}
