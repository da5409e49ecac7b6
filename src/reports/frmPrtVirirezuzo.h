#pragma once

// The production schedule of the customer Virirezuzo: its purchase orders with their dates
// in a grid (the user checks and corrects the dates), and a range of purchase order dates
// to print the schedule for. The window stays open for more ranges.

#include "platform/report/ReportControl.h"
#include "reports/CacheDatabase.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace forms {
class DataGrid;
class DataSource;
} // namespace forms

class frmPrtVirirezuzo : public QWidget {
    Q_OBJECT
public:
    frmPrtVirirezuzo(reports::CacheDatabase cache, report::PreviewHost* preview, QWidget* parent = nullptr);
    ~frmPrtVirirezuzo() override;

    // Opens the purchase orders of the shipments database, adding the customer's new ones
    // first. Engine errors reach the caller.
    void load();
    // Prints the schedule for the dates in the two boxes; a box without a date, a range
    // that ends before it begins, or a cache database that cannot be opened is told and
    // prints nothing. False when nothing was printed.
    bool printSchedule();

    QLabel* Label1 = nullptr;
    forms::DataGrid* TDBGrid1 = nullptr;
    forms::DataSource* datPOs = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtBeginningDate = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtEndingDate = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdCancel = nullptr;
    report::ReportControl Report1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool removeReportTable();
    void closeWindow();

    reports::CacheDatabase cache_;
};
