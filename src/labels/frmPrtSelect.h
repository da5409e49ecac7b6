#pragma once

// The print labels wizard: three pages that choose a customer shipping on the calendar's day
// and the kind of label, then the shipment (or, for labels not tied to a shipment, the part),
// then the number of copies; "Finished" prints the labels on the printer the job's row names.
// It opens without blocking the rest of the program; the day comes from the calendar
// through the function the frame hands it.

#include "platform/report/CacheDatabase.h"
#include "platform/report/ReportControl.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace forms {
class DataGrid;
class DataSource;
} // namespace forms

namespace labels {
class UpDown;
}

namespace engine {
class Recordset;
}

class frmPrtSelect : public QDialog {
    Q_OBJECT
public:
    // cache opens the report cache database and makes the labels' table in it.
    frmPrtSelect(std::function<QDate()> calendarDate, report::CacheDatabase cache, QWidget* parent = nullptr);
    ~frmPrtSelect() override;

    // The opening steps after the frame has centred it: both sources on the shipments
    // database, every job listed, the customers with labels on the calendar's day, page 1.
    // Engine errors reach the caller.
    void loadWizard();

    // Shows page 1, 2 or 3 with its frame and the buttons' states; CurrentPage follows.
    void DisplayPage(qint16& page);
    qint16 CurrentPage() const { return currentPage_; }

    // The label printer made current, the printer to go back to remembered (in the name
    // shared by every wizard of the run); and the way back.
    bool SetBarcodePrinter();
    bool SetNormalPrinter();
    // The printer printing returns to; taken when the first wizard of the run is made.
    static QString SavedPrinterName();

    // "Finished": prints the labels of the chosen kind, then asks whether to print more (Yes
    // shows page 1 with every choice kept, No closes the wizard). A copies text that is no
    // count from 1 to 32767 is refused first, with a message, and the wizard stays as it is.
    void printLabels();

    // "Print Setup...": the platform's print dialog on the current printer; the report is
    // directed to the printer, copies and pages chosen there, while the program's current
    // printer goes back to the one before. Cancelling the dialog changes nothing.
    void PrintSetup();


    // Controls (objectName = member name)
    QGroupBox* fraStep1 = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* lstCustList = nullptr;
    QLabel* Label5 = nullptr;
    QRadioButton* optBoxLabels = nullptr;
    QRadioButton* optPalletLabels = nullptr;
    QRadioButton* optShipmentLabels = nullptr;
    QCheckBox* chkPrintForShipment = nullptr;
    QGroupBox* fraStep2 = nullptr;
    QLabel* Label2 = nullptr;
    forms::DataGrid* tdbgShipments = nullptr;
    QGroupBox* fraStep2A = nullptr;
    QLabel* Label6 = nullptr;
    forms::DataGrid* tdbgParts = nullptr;
    QGroupBox* fraStep3 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtNumCopies = nullptr;
    labels::UpDown* udNumCopies = nullptr;
    QPushButton* cmdPrintSetup = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdPrint = nullptr;
    forms::DataSource* datLabels = nullptr;
    forms::DataSource* datCurShip = nullptr;
    // The labels' report, printed on the printer; the copies box sets its copies count.
    report::ReportControl rptLabel;

private:
    void buildStep1();
    void buildStep2();
    void buildStep3();
    void buildButtons();
    void setTabOrder();
    void loadCustomers();
    void chooseCustomer();
    void copiesChanged(const QString& text);
    void showPage(int page);
    void printOnce(qint16 copies);
    void dropLabelTable();
    void printRows(engine::Recordset& result, qint16 copies, bool printerChosen);

    std::function<QDate()> calendarDate_;
    qint16 currentPage_ = 1;
    report::CacheDatabase cache_;
    // The printer Print Setup directed the report to, until the wizard closes.
    QString printSetupPrinter_;
};
