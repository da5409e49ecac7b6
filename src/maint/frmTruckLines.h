#pragma once

// The truck lines window: the trucking lines the shipments grid offers, each an abbreviation
// (what a shipment stores) and a full name, kept in a grid. Closing it tells that the list
// may have changed, so that the shipments grid's list of truck lines is reloaded.

#include <QWidget>

class QPushButton;

namespace forms {
class DataGrid;
class DataSource;
} // namespace forms

class frmTruckLines : public QWidget {
    Q_OBJECT
public:
    explicit frmTruckLines(QWidget* parent = nullptr);
    ~frmTruckLines() override;

    // The designed size.
    QSize sizeHint() const override;

    // Opens the truck lines of the shipments database; Update and Delete are enabled only
    // when the account may change them, Delete not on the new-row line. Engine errors reach
    // the caller.
    void openTruckLines();
    // Offers the help of the grid's current column (fieldHelpShown).
    void showColumnHelp();

    // Controls (objectName = member name)
    forms::DataGrid* TDBGrid1 = nullptr;
    forms::DataSource* datTruckLines = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdDelete = nullptr;

signals:
    // The help text of the column under the cursor, for the status bar.
    void fieldHelpShown(const QString& text);
    // The window closed with its rows written: the list of truck lines may have changed.
    void truckLinesChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showTruckLineName();
    void enableDelete();
    void closeWindow();

    bool updatable_ = false;
};
