#pragma once

// The frame window: a multiple-document frame with the menu bar, the toolbar and the
// status bar; its commands open the other windows and forward the Edit commands to the
// shipments window. Members carry the names the rest of the program knows them by.

#include <QList>
#include <QMainWindow>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QToolBar;
class frmCalendarForm;
class frmSearch;
class frmShipments;
class frmTruckLines;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // Initializes: the shared options and the engine's workgroup file and default account.
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Start-up: login, then the working windows on the selected tab for the calendar's date.
    // Cancelling the login ends the program.
    void load();

    QMdiArea* mdiArea() const { return mdiArea_; }
    // Adds a child window (deleted when it is closed) and returns its frame in the area.
    QMdiSubWindow* addChildWindow(QWidget* form, Qt::WindowFlags flags = {});
    // Shows a child window and makes it the active one.
    void showChildWindow(QWidget& form);

    // The frame wires each window it makes to itself and to the others.
    void connectShipments(frmShipments& form);
    void connectCalendar(frmCalendarForm& form);
    void connectTruckLines(frmTruckLines& form);
    void connectSearch(frmSearch& form);
    // Once the shipments window has loaded: it fills the room beside the calendar, and the
    // AutoRefresh menu shows the settings it read.
    void settleShipments(frmShipments& form);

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

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The frame's size and place, kept between runs.
    void restoreFrameGeometry();
    void saveFrameGeometry();

    void createMenus();
    void createToolbar();
    void listChildWindows();

    // Start-up steps
    void flagLateShipments();
    void applyViewSettings();

    // Commands
    void showShipments();
    void showCalendar();
    void showTruckLines();
    void showLabelWizard();
    void printStandardReport();
    void showVirirezuzo();
    void showSearch();
    void showRefreshSettings();
    void toggleBar(QWidget* bar, QAction* item, const QString& settingKey);
    void showColumnSet(bool sales);
    void chooseColumnSet(bool sales);
    void setHighlightLine(bool on);
    void toggleAutoRefresh();
    void followAutoRefresh();
    void setDefaultColumnWidths();
    void setDefaultRowHeight();
    void refreshWhenPending();
    void enableCommandItem(qint16 code, bool enabled);
    void showStatusText(const QString& text);

    QMdiArea* mdiArea_ = nullptr;
    QList<QAction*> windowListActions_;
};
