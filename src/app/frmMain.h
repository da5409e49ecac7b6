#pragma once

// The frame window: a multiple-document frame with the menu bar, the toolbar and the
// status bar; its commands open the other windows and forward the Edit commands to the
// shipments window. Members carry the names the rest of the program knows them by.

#include <QMainWindow>

class QAction;
class QMdiArea;
class QMenu;
class QStatusBar;
class QToolBar;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    QMdiArea* mdiArea() const { return mdiArea_; }

    // Menus and items (objectName = member name)
    QMenu* mnuFile = nullptr;
    QAction* mnuFileShowShip = nullptr;
    QAction* mnuFileShowCal = nullptr;
    QAction* mnuFileShowTruckLines = nullptr;
    QMenu* mnuFilePrint = nullptr;
    QAction* mnuFilePrintStandard = nullptr;
    QAction* mnuFilePrintBarcode = nullptr;
    QAction* mnuFilePrintVirirezuzo = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditChange = nullptr;
    QAction* mnuEditApply = nullptr;
    QAction* mnuEditDelete = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuViewToolbar = nullptr;
    QAction* mnuViewStatusBar = nullptr;
    QAction* mnuViewSalesColumns = nullptr;
    QAction* mnuViewShippingColumns = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuOptionsHighlightLine = nullptr;
    QMenu* mnuOptionsAutoRefresh = nullptr;
    QAction* mnuOptionsAutoRefreshEnabled = nullptr;
    QAction* mnuOptionsAutoRefreshSettings = nullptr;
    QMenu* mnuWindow = nullptr;
    QAction* mnuWindowDefaultColumnWidths = nullptr;
    QAction* mnuWindowDefaultRowHeight = nullptr;

    QToolBar* tlbrToolbar = nullptr;
    QStatusBar* sbStatus = nullptr;

private:
    QMdiArea* mdiArea_ = nullptr;
};
