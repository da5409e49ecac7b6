#pragma once

// The shipments window: the grid of one view (a tab applied to the calendar's date), the
// command buttons under it, the refresh timer and the status display.

#include <QDate>
#include <QWidget>

class QMdiSubWindow;
class QPushButton;
class QTabBar;
class QTimer;

namespace forms {
class DataDropDown;
class DataGrid;
class DataSource;
} // namespace forms

class frmShipments : public QWidget {
    Q_OBJECT
public:
    explicit frmShipments(QWidget* parent = nullptr);
    ~frmShipments() override;

    // Load: binds the data sources to the shipments database and opens them, places the
    // window in the frame and applies the stored view settings. Call it once the window is
    // a child window of the frame.
    void load();

    // Enables the commands to match the data (the current row and the view).
    void ActivateControls();

    // The commands on rows: save the row being edited, reschedule or cancel (on the
    // Canceled tab delete) the selected rows, begin a new row.
    void DoUpdate();
    void DoMove();
    void DoDelete();
    void DoAdd();

    // Controls (objectName = member name)
    QTabBar* tsTab = nullptr;                // tabs 1..6 are indexes 0..5 of the bar
    forms::DataGrid* TDBGrid1 = nullptr;
    forms::DataSource* Data1 = nullptr;
    forms::DataSource* datJobList = nullptr;
    forms::DataDropDown* tdbdJobNum = nullptr;
    QPushButton* cmdLateShipmentReport = nullptr;
    QPushButton* cmdShipPlusMinus = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdMove = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QTimer* timRefreshTimer = nullptr;

    // The frame's View and Window commands on the grid.
    void ApplyColumnSet(bool sales);   // hides or shows PCF Code, Box Type, Box Weight, Boxes/Skid, Parts/Box
    void SetDefaultColumnWidths();     // columns 0..11 to the frame's table; 12..19 unchanged
    void SetDefaultRowHeight();        // 225.0709 twips

    // The 1-based index of the selected tab (1 Today .. 6 Canceled).
    int SelectedTab() const;

    // Whether the window shows the rows of the search window rather than a tab's view.
    bool showsSearchResults() const;

    // The tab (1..6) and the calendar day of the view shown; the tab is 0 before the first.
    struct ShownView {
        int tab = 0;
        QDate date;
    };
    ShownView shownView;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void connectEvents();
    QMdiSubWindow* childWindow() const;
    void placeBesideCalendar();
    void readViewSettings();
    void layOut();
    void activated();
    void deactivated();
    void showRowStatus();
    void refreshTimerTick();

    qint16 refreshTicks_ = 0;
};
