/*
 * Makes the search window and gives it an adapter through which it drives the shipments window:
 * tab, timer, caption, rows. The adapter holds no window of its own but asks the shared accessor
 * at each call, so it follows a shipments window that was closed and made again, and a call makes
 * one if there is none.
 */
#include "app/SearchWindow.h"

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "platform/forms/DataSource.h"
#include "search/SearchResultsWindow.h"
#include "search/frmSearch.h"
#include "shipments/frmShipments.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

#include <memory>

namespace {

QPointer<frmSearch> searchForm;

// The shipments window as the search window sees it.
class ShipmentsSearchResults final : public search::SearchResultsWindow {
public:
    int selectedTab() const override { return shipments().SelectedTab(); }
    void selectTab(int tab) override { shipments().SelectTab(tab); }
    void setTabStripEnabled(bool enabled) override { shipments().tsTab->setEnabled(enabled); }
    void setRefreshTimerEnabled(bool enabled) override
    {
        // Starting a timer that already runs begins its interval afresh.
        QTimer* timer = shipments().timRefreshTimer;
        if (enabled)
            timer->start();
        else
            timer->stop();
    }
    void setCaption(const QString& caption) override { shipments().setWindowTitle(caption); }
    bool rowsUpdatable() const override
    {
        // No recordset yet counts as not updatable.
        const std::shared_ptr<engine::Recordset> rows = shipments().Data1->Recordset();
        return rows && rows->Updatable();
    }
    void showRows(const search::BoundStatement& statement) override
    {
        forms::DataSource& data = *shipments().Data1;
        // The statement and its values are set first, because Refresh() is what opens the rows
        // from them.
        data.setRecordSource(statement.sql, statement.parameters);
        data.Refresh();
    }
    void reloadView() override { basGlobals::RefreshShipmentView(); }

private:
    static frmShipments& shipments() { return basGlobals::ShipmentsForm(); }
};

} // namespace

frmSearch& SearchForm()
{
    if (!searchForm) {
        frmMain& frame = basGlobals::MainForm();
        auto* form = new frmSearch(std::make_unique<ShipmentsSearchResults>());
        // A sizing border and a minimize button, no maximize button.
        QMdiSubWindow* child = frame.addChildWindow(form, Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                                              | Qt::WindowCloseButtonHint);
        // Wired before load(), so that signals sent while loading already reach the frame.
        frame.connectSearch(*form);
        // Also set before load(), so that a call of SearchForm() from within it finds this window
        // instead of making a second one.
        searchForm = form;
        try {
            form->load();
        } catch (...) {
            child->close(); // the closing steps give the shipments window back its tab
            throw;
        }
    }
    return *searchForm;
}
