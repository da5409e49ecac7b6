#pragma once

// The shipments window: the grid of one view (a tab applied to a day), the command buttons
// under it, the refresh timer and the status display. It knows no other window: it asks for
// its view to be refreshed and tells which commands it offers, and the frame follows.

#include "data/ShipmentStatus.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <optional>

class QMdiSubWindow;
class QPushButton;
class QTabBar;
class QTimer;

namespace forms {
class DataDropDown;
class DataGrid;
class DataSource;
} // namespace forms
namespace shipments {
class OtherUsersChanges;
}

class frmShipments : public QWidget {
    Q_OBJECT
public:
    explicit frmShipments(QWidget* parent = nullptr);
    ~frmShipments() override;

    // Load: binds the data sources to the shipments database and opens them and applies the
    // stored view settings. Call it once the window is a child window of the frame.
    void load();

    // Builds the view of a tab (1 Today .. 6 Canceled) for a day and shows it; nothing is
    // kept between calls, every view reads the database again. The row the user was on
    // stays current (with its column and scroll) when the new view holds it. A row with
    // unsaved changes is written first, with its checks; when that is refused the view
    // shown stays, its tab selected again, and the result is false.
    bool ShowView(int tab, const QDate& day);
    // The value lists of the truck line and late reason columns, from the database.
    void LoadTruckLines();
    void LoadLateReasons();

    // Enables the commands to match the data (the current row and the view).
    void ActivateControls();
    // Offers a command (basGlobals::MoveCommand, UpdateCommand, DeleteCommand) or withholds
    // it: its button here, and its item of the frame's Edit menu (commandEnabled).
    void EnableCommand(qint16 code, bool enabled);

    // The commands on rows: save the row being edited, reschedule or cancel (on the
    // Canceled tab delete) the selected rows, begin a new row.
    void DoUpdate();
    void DoMove();
    void DoDelete();
    void DoAdd();
    // The standard report of the rows shown under the window's caption (printPreviewRequested).
    void cmdPrint_Click();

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
    // Selects a tab and asks for its view, also when it was selected already.
    void SelectTab(int tab);
    // Builds the rows shown again: the selected tab's view, or in search results mode the
    // same search (the rows of the same statement, the caption kept).
    void ReloadRows();

    // Whether the window shows the rows of the search window rather than a tab's view.
    bool showsSearchResults() const;

    // The tab (1..6) and the day of the view shown; the tab is 0 before the first.
    struct ShownView {
        int tab = 0;
        QDate date;
    };
    ShownView shownView() const { return shownView_; }

signals:
    // The rows shown are to be printed, titled with the window's caption.
    void printPreviewRequested();
    // The view is to be built again for the selected tab and the day the frame knows.
    void refreshRequested();
    // A command is offered or withheld.
    void commandEnabled(qint16 code, bool enabled);
    // The Delete command's menu caption for the view shown.
    void deleteCommandNamed(const QString& menuCaption);
    // The window became active (the frame's Edit menu applies to it) or stopped being so.
    void editMenuEnabled(bool enabled);
    // The help text of the grid column under the cursor, for the status bar.
    void fieldHelpShown(const QString& text);
    // The late shipments report was asked for (its button).
    void lateShipmentsReportRequested();
    // Load found highlighting stored on or off (HighlightLineOn now says the same).
    void highlightLineRead(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void connectEvents();
    QMdiSubWindow* childWindow() const;
    void readViewSettings();
    void showFieldHelp();
    void loadValueList(int column, const QString& savedQuery, const QString& valueField, const QString& displayField);
    void layOut();
    void activated();
    void deactivated();
    void showRowStatus();
    void refreshTimerTick();
    // The automatic refresh, when it is due: reloads the view unless it cannot now.
    void refreshAutomatically();
    // Takes what other users changed and, with automatic refresh on, reloads as soon as the
    // rows shown changed.
    void followOtherUsers();

    qint16 refreshTicks_ = 0;
    shipments::OtherUsersChanges* otherUsersChanges_ = nullptr;
    // Other users changed the rows shown, and the view is not read again yet.
    bool changeWaiting_ = false;
    ShownView shownView_;
    // The status of the current row as the status display shows it; none without a row.
    std::optional<rowstatus::Status> rowStatus_;
};
