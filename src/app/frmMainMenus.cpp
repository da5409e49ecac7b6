// The frame's menu bar, toolbar and Window list.

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "session/ErrorReport.h"
#include "settings/ViewSettings.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include <array>

namespace {

// The object name repeats the member name, so the item can be found by the name the header gives
// it. The bar owns the returned menu, and the frame only keeps the pointer.
QMenu* addMenu(QMenuBar* bar, const char* name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QMenu* addSubmenu(QMenu* parent, const char* name, const QString& caption)
{
    QMenu* menu = parent->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction* addItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

// The check is set before any command is connected, so building the menu runs none.
QAction* addCheckItem(QMenu* menu, const char* name, const QString& caption, bool checked)
{
    QAction* item = addItem(menu, name, caption);
    item->setCheckable(true);
    item->setChecked(checked);
    return item;
}

void addSeparator(QMenu* menu, const char* name)
{
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

} // namespace

// Runs in the constructor before the toolbar and status bar are made: tlbrToolbar and sbStatus are
// still null here, so the commands must read them when triggered, not now.
void frmMain::createMenus()
{
    QMenuBar* bar = menuBar();

    mnuFile = addMenu(bar, "mnuFile", QStringLiteral("&File"));
    mnuFileShowShip = addItem(mnuFile, "mnuFileShowShip", QStringLiteral("Show &Shipments"));
    mnuFileShowCal = addItem(mnuFile, "mnuFileShowCal", QStringLiteral("Show &Calendar"));
    mnuFileShowTruckLines = addItem(mnuFile, "mnuFileShowTruckLines", QStringLiteral("Show &Truck Lines"));
    mnuFilePrint = addSubmenu(mnuFile, "mnuFilePrint", QStringLiteral("&Print"));
    mnuFilePrintStandard = addItem(mnuFilePrint, "mnuFilePrintStandard", QStringLiteral("Standard Report"));
    mnuFilePrintBarcode = addItem(mnuFilePrint, "mnuFilePrintBarcode", QStringLiteral("Barcoded Labels or Packing Lists"));
    addSeparator(mnuFilePrint, "mnuFilePrintSep");
    mnuFilePrintVirirezuzo = addItem(mnuFilePrint, "mnuFilePrintVirirezuzo", QStringLiteral("Virirezuzo Report"));
    addSeparator(mnuFile, "mnuFileSep1");
    mnuFileExit = addItem(mnuFile, "mnuFileExit", QStringLiteral("E&xit"));

    // Enabled while the shipments window is the active one.
    mnuEdit = addMenu(bar, "mnuEdit", QStringLiteral("&Edit"));
    // connectShipments turns the menu on and off later, through the window's editMenuEnabled
    // signal.
    mnuEdit->setEnabled(false);
    mnuEditChange = addItem(mnuEdit, "mnuEditChange", QStringLiteral("&Change Date..."));
    mnuEditApply = addItem(mnuEdit, "mnuEditApply", QStringLiteral("&Apply"));
    mnuEditDelete = addItem(mnuEdit, "mnuEditDelete", QStringLiteral("&Delete"));

    mnuView = addMenu(bar, "mnuView", QStringLiteral("&View"));
    // Both bars start checked because applyViewSettings only acts on a stored FALSE; with no
    // setting the designed state stands.
    mnuViewToolbar = addCheckItem(mnuView, "mnuViewToolbar", QStringLiteral("&Toolbar"), true);
    mnuViewStatusBar = addCheckItem(mnuView, "mnuViewStatusBar", QStringLiteral("&Status Bar"), true);
    // The two column items exclude each other without an action group: showColumnSet sets both
    // checks. Start-up moves the check to Sales only when that word is stored.
    mnuViewSalesColumns = addCheckItem(mnuView, "mnuViewSalesColumns", QStringLiteral("S&ales Columns"), false);
    mnuViewShippingColumns = addCheckItem(mnuView, "mnuViewShippingColumns", QStringLiteral("S&hipping Columns"), true);

    mnuOptions = addMenu(bar, "mnuOptions", QStringLiteral("&Options"));
    // Starts unchecked; the shipments window's highlightLineRead signal brings the check in line
    // later.
    mnuOptionsHighlightLine = addCheckItem(mnuOptions, "mnuOptionsHighlightLine", QStringLiteral("&Highlight Line"), false);
    mnuOptionsAutoRefresh = addSubmenu(mnuOptions, "mnuOptionsAutoRefresh", QStringLiteral("&AutoRefresh"));
    // settleShipments sets the check from AutoRefreshOn and disables the item when the refresh
    // interval is 0.
    mnuOptionsAutoRefreshEnabled
        = addCheckItem(mnuOptionsAutoRefresh, "mnuOptionsAutoRefreshEnabled", QStringLiteral("&Enabled"), false);
    mnuOptionsAutoRefreshSettings
        = addItem(mnuOptionsAutoRefresh, "mnuOptionsAutoRefreshSettings", QStringLiteral("&Settings..."));

    mnuWindow = addMenu(bar, "mnuWindow", QStringLiteral("&Window"));
    mnuWindowDefaultColumnWidths
        = addItem(mnuWindow, "mnuWindowDefaultColumnWidths", QStringLiteral("Default Column &Widths"));
    mnuWindowDefaultRowHeight = addItem(mnuWindow, "mnuWindowDefaultRowHeight", QStringLiteral("Default Row &Height"));


    // The commands that reach the data report their errors themselves.
    using session::reportingErrors;
    connect(mnuFileShowShip, &QAction::triggered, this, reportingErrors([this] { showShipments(); }));
    connect(mnuFileShowCal, &QAction::triggered, this, reportingErrors([this] { showCalendar(); }));
    connect(mnuFileShowTruckLines, &QAction::triggered, this, reportingErrors([this] { showTruckLines(); }));
    connect(mnuFilePrintBarcode, &QAction::triggered, this, reportingErrors([this] { showLabelWizard(); }));
    connect(mnuFilePrintStandard, &QAction::triggered, this, reportingErrors([this] { printStandardReport(); }));
    connect(mnuFilePrintVirirezuzo, &QAction::triggered, this, reportingErrors([this] { showVirirezuzo(); }));
    // The Edit commands ask for the shipments window at each click instead of capturing it,
    // because it can be closed and loaded again while the menu lives on.
    connect(mnuEditChange, &QAction::triggered, this, reportingErrors([] { basGlobals::ShipmentsForm().DoMove(); }));
    connect(mnuEditApply, &QAction::triggered, this, reportingErrors([] { basGlobals::ShipmentsForm().DoUpdate(); }));
    connect(mnuEditDelete, &QAction::triggered, this, reportingErrors([] { basGlobals::ShipmentsForm().DoDelete(); }));
    // The geometry is saved first, while the frame still exists and before the program is told to
    // end.
    connect(mnuFileExit, &QAction::triggered, this, [this] {
        saveFrameGeometry();
        basGlobals::EndProgram();
    });
    // The click has already turned the check over, but toggleBar goes by whether the bar is hidden
    // and then sets the check to match, so the two cannot drift apart.
    connect(mnuViewToolbar, &QAction::triggered, this,
            [this] { toggleBar(tlbrToolbar, mnuViewToolbar, settings::view::ToolBarKey); });
    connect(mnuViewStatusBar, &QAction::triggered, this,
            [this] { toggleBar(sbStatus, mnuViewStatusBar, settings::view::StatusBarKey); });
    // Clicking the item that is already checked unchecks it for a moment; chooseColumnSet checks
    // it again, so one of the pair stays marked.
    connect(mnuViewSalesColumns, &QAction::triggered, this, [this] { chooseColumnSet(true); });
    connect(mnuViewShippingColumns, &QAction::triggered, this, [this] { chooseColumnSet(false); });
    // The signal hands over the new check state as the argument. Setting the check inside the slot
    // emits toggled, not triggered, so the command does not call itself.
    connect(mnuOptionsHighlightLine, &QAction::triggered, this, &frmMain::setHighlightLine);
    // The slot takes no argument: it flips AutoRefreshOn and then sets the check from that flag,
    // which is the one that counts.
    connect(mnuOptionsAutoRefreshEnabled, &QAction::triggered, this, &frmMain::toggleAutoRefresh);
    connect(mnuOptionsAutoRefreshSettings, &QAction::triggered, this, &frmMain::showRefreshSettings);
    connect(mnuWindowDefaultColumnWidths, &QAction::triggered, this, &frmMain::setDefaultColumnWidths);
    connect(mnuWindowDefaultRowHeight, &QAction::triggered, this, &frmMain::setDefaultRowHeight);
    // The window list is rebuilt each time the menu opens, so windows opened, closed or retitled
    // since then need no tracking.
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMain::listChildWindows);
}

void frmMain::createToolbar()
{
    // One row per button: the key becomes the action's object name, and the command is a frame
    // method without arguments.
    struct Button {
        const char* key;
        QString caption;
        QString image;
        QString toolTip;
        void (frmMain::*command)();
    };
    const std::array<Button, 5> buttons{{
        {"Ship", QStringLiteral("Shipments"), QStringLiteral(":/toolbar/shipments.png"), QStringLiteral("Show Shipment Window"),
         &frmMain::showShipments},
        {"Cal", QStringLiteral("Calendar"), QStringLiteral(":/toolbar/calendar.png"), QStringLiteral("Show Calendar Window"),
         &frmMain::showCalendar},
        {"Truck", QStringLiteral("Truck Lines"), QStringLiteral(":/toolbar/truck.png"), QStringLiteral("Show Truck Lines Window"),
         &frmMain::showTruckLines},
        {"Search", QStringLiteral("Search"), QStringLiteral(":/toolbar/search.png"),
         QStringLiteral("Search for shipments by more than date"), &frmMain::showSearch},
        {"Print", QStringLiteral("Print"), QStringLiteral(":/toolbar/print.png"),
         QStringLiteral("Print Barcoded Labels or Packing Lists"), &frmMain::showLabelWizard},
    }};

    tlbrToolbar = addToolBar(QStringLiteral("Toolbar"));
    tlbrToolbar->setObjectName(QStringLiteral("tlbrToolbar"));
    tlbrToolbar->setMovable(false);
    tlbrToolbar->setIconSize(QSize(32, 32));
    tlbrToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // View > Toolbar is the one way to hide it, so that its check and setting stay true.
    tlbrToolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The table is gone once this method returns, so the lambda copies the command pointer rather
    // than keeping a reference to the row.
    for (const Button& button : buttons) {
        QAction* action = tlbrToolbar->addAction(QIcon(button.image), button.caption);
        action->setObjectName(QString::fromLatin1(button.key));
        action->setToolTip(button.toolTip);
        connect(action, &QAction::triggered, this, session::reportingErrors([this, command = button.command] { (this->*command)(); }));
    }
}

void frmMain::listChildWindows()
{
    // Deleting an action also takes it out of the menu. The separator is in the list too, so none
    // pile up; clearing must follow, as the pointers are dangling by then.
    qDeleteAll(windowListActions_);
    windowListActions_.clear();
    QList<QMdiSubWindow*> shown = mdiArea_->subWindowList();
    // Drops windows that were hidden but keeps minimized ones, which do not count as hidden.
    shown.removeIf([](const QMdiSubWindow* child) { return child->isHidden(); });
    if (shown.isEmpty())
        return;
    windowListActions_ << mnuWindow->addSeparator();
    for (QMdiSubWindow* child : shown) {
        // The separator is already in the list, so its size gives numbers from 1: the first window
        // finds size 1, the second size 2. The number also serves as the access key.
        const int number = int(windowListActions_.size());
        QAction* item = mnuWindow->addAction(QStringLiteral("&%1 %2").arg(number).arg(child->windowTitle()));
        item->setCheckable(true);
        item->setChecked(child == mdiArea_->activeSubWindow());
        // A child window is deleted when it closes, possibly before its item is replaced; the
        // QPointer then turns null and the click does nothing.
        connect(item, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(child)] {
            if (window)
                mdiArea_->setActiveSubWindow(window);
        });
        windowListActions_ << item;
    }
}
