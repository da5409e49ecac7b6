/*
 * Builds the wizard's pages as overlapping frames in one fixed dialog and moves between them with
 * shared buttons. The constructor makes the controls and sources; loadWizard must then set the
 * database and list the day's customers. Clicking a customer refills both sources: jobs by
 * customer number, shipments by customer name and day. Printing reads their current rows, so the
 * grids on page 2 hand over the choice through the sources and not by calls. The name of the
 * printer to return to is shared by all wizards, while the Print Setup choice belongs to one.
 */
#include "labels/frmPrtSelect.h"

#include "labels/LabelCopies.h"
#include "labels/UpDown.h"
#include "data/Schema.h"
#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/DesignFont.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WaitCursor.h"
#include "platform/printing/LabelPrinters.h"
#include "platform/printing/PrinterDialog.h"
#include "platform/printing/Printers.h"
#include "platform/runtime/Dates.h"
#include "session/ErrorReport.h"
#include "session/basGlobals.h"
#include "settings/CKelvaneOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <optional>

namespace {

// The designed client area and the place every page frame shares, in twips.
constexpr double ClientWidth = 9525;
constexpr double ClientHeight = 3375;
constexpr double FrameWidth = 9495;
// The frames end at 2775, above the button row at 2880, so the buttons stay visible on each page.
constexpr double FrameHeight = 2775;

// This name goes into the query text and into the Parameters lookup in chooseCustomer; both must
// agree.
const QString CustomerParameter = QStringLiteral("Customer Name");

// The printer to go back to after labels, shared by every wizard of the run.
std::optional<QString>& savedPrinterName()
{
    // A function-local static outlives each wizard; it is empty until the first constructor fills
    // it.
    static std::optional<QString> name;
    return name;
}

// Returns the control it was given, so creation, placing and assignment fit one expression. The
// parent passed at creation owns the control.
template <typename Control>
Control* placed(Control* control, const char* name, double left, double top, double width, double height)
{
    control->setObjectName(QString::fromLatin1(name));
    forms::setGeometryTwips(control, left, top, width, height);
    return control;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, double left, double top, double width, double height)
{
    auto* shown = placed(new QLabel(text, parent), name, left, top, width, height);
    shown->setWordWrap(true);
    shown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return shown;
}

// An option or check box keeps its designed place but grows to show its whole caption in
// this platform's font.
template <typename Button>
Button* fitted(Button* button)
{
    // Only the width can change, and only upwards: a caption narrower than the designed width
    // leaves it alone.
    button->resize(std::max(button->width(), button->sizeHint().width()), button->height());
    return button;
}

QGroupBox* pageFrame(QWidget* parent, const char* name, const QString& caption)
{
    auto* frame = placed(new QGroupBox(caption, parent), name, 0, 0, FrameWidth, FrameHeight);
    // An explicitly hidden child stays hidden when the dialog opens, so no frame appears until
    // DisplayPage shows it.
    frame->hide();
    return frame;
}

// A grid that only chooses its current row: no adding, no editing, a record selector.
forms::DataGrid* choosingGrid(QWidget* parent, const char* name, forms::DataSource* source,
                              const QList<std::pair<QString, QString>>& columns)
{
    auto* grid = placed(new forms::DataGrid(parent), name, 120, 720, 9255, 1935);
    for (const auto& [caption, field] : columns)
        grid->addColumn(caption, field).setLocked(true);
    grid->setAllowAddNew(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The source, not the grid, is what printOnce asks for the current row.
    grid->setDataSource(source);
    return grid;
}

QList<std::pair<QString, QString>> sameNames(const QStringList& fields)
{
    QList<std::pair<QString, QString>> columns;
    for (const QString& field : fields)
        columns.append({field, field});
    return columns;
}

} // namespace

frmPrtSelect::frmPrtSelect(std::function<QDate()> calendarDate, report::CacheDatabase cache, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      datLabels(new forms::DataSource(basGlobals::Engine(), this)),
      datCurShip(new forms::DataSource(basGlobals::Engine(), this)),
      rptLabel(basGlobals::Engine()),
      calendarDate_(std::move(calendarDate)),
      cache_(std::move(cache))
{
    // Taken once per run. A wizard made while a label printer is current must not record that one
    // as the printer to return to.
    if (!savedPrinterName())
        savedPrinterName() = printing::currentPrinter().deviceName;
    setObjectName(QStringLiteral("frmPrtSelect"));
    setWindowTitle(QStringLiteral("Print Labels Wizard"));
    setFont(forms::designFont(font()));
    setFixedSize(forms::twipsToPixels(ClientWidth, Qt::Horizontal), forms::twipsToPixels(ClientHeight, Qt::Vertical));
    for (forms::DataSource* source : {datLabels, datCurShip}) {
        source->setReadOnly(true);
        source->hide();
    }
    datLabels->setObjectName(QStringLiteral("datLabels"));
    datCurShip->setObjectName(QStringLiteral("datCurShip"));
    rptLabel.setDestination(report::Destination::Printer);
    rptLabel.setDataFile(schema::ReportCacheDatabase);
    // The grids bind to the two sources made in the initializer list, and setTabOrder needs
    // controls from both buildStep1 and buildButtons, so it comes last.
    buildStep1();
    buildStep2();
    buildStep3();
    buildButtons();
    setTabOrder();
}

frmPrtSelect::~frmPrtSelect() = default;

void frmPrtSelect::buildStep1()
{
    fraStep1 = pageFrame(this, "fraStep1", QStringLiteral("1."));
    Label1 = label(fraStep1, "Label1",
                   QStringLiteral("From the list at right, choose the customer you want to print labels for."),
                   120, 360, 2295, 1575);
    lstCustList = placed(new QListWidget(fraStep1), "lstCustList", 2520, 360, 2655, 2205);
    lstCustList->setSelectionMode(QAbstractItemView::SingleSelection);
    Label5 = label(fraStep1, "Label5",
                   QStringLiteral("For this customer, choose which type of label to print from the choices below."),
                   5400, 360, 3975, 615);
    optBoxLabels = fitted(placed(new QRadioButton(QStringLiteral("Box Labels"), fraStep1), "optBoxLabels", 5400, 960, 1215, 375));
    optPalletLabels = fitted(placed(new QRadioButton(QStringLiteral("Pallet Labels"), fraStep1), "optPalletLabels", 5400, 1320, 1335, 375));
    optShipmentLabels = fitted(
        placed(new QRadioButton(QStringLiteral("Shipment Labels"), fraStep1), "optShipmentLabels", 5400, 1680, 1575, 375));
    chkPrintForShipment = fitted(placed(new QCheckBox(QStringLiteral("These labels are associated with a shipment."), fraStep1),
                                        "chkPrintForShipment", 5400, 2160, 3855, 375));
    // setChecked does not emit clicked, so the handler below does not run; the shipment option is
    // enabled by default and already matches.
    chkPrintForShipment->setChecked(true);

    // chooseCustomer runs queries that can throw, and an exception must not escape a slot into
    // Qt's event loop, so the call is wrapped.
    connect(lstCustList, &QListWidget::itemClicked, this, session::reportingErrors([this] { chooseCustomer(); }));
    // Shipment labels are offered only while the labels are tied to a shipment.
    connect(chkPrintForShipment, &QCheckBox::clicked, this,
            [this] { optShipmentLabels->setEnabled(chkPrintForShipment->isChecked()); });
}

void frmPrtSelect::buildStep2()
{
    // This frame and fraStep2A are two forms of page 2; the check box on page 1 decides which is
    // shown.
    fraStep2 = pageFrame(this, "fraStep2", QStringLiteral("2."));
    Label2 = label(fraStep2, "Label2", QStringLiteral("Next, select the order that is now being shipped to that customer."),
                   120, 360, 5895, 375);
    // Each pair is the caption, then the field; "Truck Line", for one, shows the field Carrier.
    // Rows arrive when a customer is clicked.
    tdbgShipments = choosingGrid(fraStep2, "tdbgShipments", datCurShip,
                                 {{QStringLiteral("Shipment ID"), QStringLiteral("ShipmentID")},
                                  {QStringLiteral("Work Order"), QStringLiteral("WorkOrder")},
                                  {QStringLiteral("Customer"), QStringLiteral("Customer")},
                                  {QStringLiteral("Customer PO"), QStringLiteral("CustomerPO")},
                                  {QStringLiteral("Job Number"), QStringLiteral("JobNum")},
                                  {QStringLiteral("Quantity"), QStringLiteral("Quantity")},
                                  {QStringLiteral("Truck Line"), QStringLiteral("Carrier")},
                                  {QStringLiteral("Scheduled Ship Date"), QStringLiteral("ReqShipDate")},
                                  {QStringLiteral("Actual Ship Date"), QStringLiteral("ActShipDate")},
                                  {QStringLiteral("Comments"), QStringLiteral("Comments")}});

    fraStep2A = pageFrame(this, "fraStep2A", QStringLiteral("2."));
    Label6 = label(fraStep2A, "Label6", QStringLiteral("Next, select the part you want to print labels for."), 120, 360,
                   5895, 375);
    // The grid shows the job rows that supply the query, report file and printer fields to
    // printOnce, for labels with or without a shipment.
    tdbgParts = choosingGrid(
        fraStep2A, "tdbgParts", datLabels,
        sameNames({"Job Number", "Job Description", "Department", "Active", "Secondary", "Customer Part Num",
                   "Customer Part Desc", "Parts Per Box", "Box Type", "Box Weight", "OnDemand Labels", "Setup Notes",
                   "Change Date", "Mold Number", "BoxesPerTransfer", "LabelFilename", "CustomerID",
                   "PalletLabelFilename", "CustomersCustomerPartNo", "BarcodedBoxLabel", "BarcodedPalletLabel",
                   "BoxLabelQuery", "PalletLabelQuery", "ShipLabelFilename", "BarcodedShipLabel", "ShipLabelQuery"}));
}

void frmPrtSelect::buildStep3()
{
    fraStep3 = pageFrame(this, "fraStep3", QStringLiteral("3."));
    Label3 = label(fraStep3, "Label3",
                   QStringLiteral("That's all the information the Wizard needs!  Set the number of copies and click "
                                  "Finished to print your labels.  Click Cancel to abort printing."),
                   120, 480, 4215, 1455);
    Label4 = label(fraStep3, "Label4", QStringLiteral("Copies:"), 6720, 600, 735, 375);
    // The initial text is set before textChanged is connected, so copiesChanged does not see it.
    txtNumCopies = placed(new QLineEdit(QStringLiteral("1"), fraStep3), "txtNumCopies", 7440, 600, 495, 375);
    udNumCopies = placed(new labels::UpDown(fraStep3), "udNumCopies", 7920, 600, 195, 375);
    cmdPrintSetup = placed(new QPushButton(QStringLiteral("Print Setup..."), fraStep3), "cmdPrintSetup", 7080, 1080, 1095, 375);

    connect(cmdPrintSetup, &QPushButton::clicked, this, &frmPrtSelect::PrintSetup);
    connect(txtNumCopies, &QLineEdit::textChanged, this, &frmPrtSelect::copiesChanged);
    // The arrows only rewrite the text; setText emits textChanged, so copiesChanged handles typed
    // and stepped numbers alike.
    connect(udNumCopies, &labels::UpDown::upClicked, this,
            [this] { txtNumCopies->setText(labels::copiesUp(txtNumCopies->text())); });
    connect(udNumCopies, &labels::UpDown::downClicked, this,
            [this] { txtNumCopies->setText(labels::copiesDown(txtNumCopies->text())); });
}

void frmPrtSelect::buildButtons()
{
    // These are children of the dialog rather than of a frame, so hiding pages leaves them in
    // place.
    cmdCancel = placed(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel", 5040, 2880, 975, 375);
    cmdBack = placed(new QPushButton(QStringLiteral("<<Back"), this), "cmdBack", 6240, 2880, 975, 375);
    cmdNext = placed(new QPushButton(QStringLiteral("Next>>"), this), "cmdNext", 7200, 2880, 975, 375);
    cmdPrint = placed(new QPushButton(QStringLiteral("Finished"), this), "cmdPrint", 8400, 2880, 975, 375);
    // Qt gives buttons in a dialog auto-default behaviour; with it off, Enter does not press one
    // of these four.
    for (QPushButton* button : {cmdCancel, cmdBack, cmdNext, cmdPrint})
        button->setAutoDefault(false);

    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdPrint, &QPushButton::clicked, this, session::reportingErrors([this] { printLabels(); }));
    // Plain counting is enough because DisplayPage disables Back on page 1 and Next on page 3.
    connect(cmdNext, &QPushButton::clicked, this, [this] { showPage(currentPage_ + 1); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { showPage(currentPage_ - 1); });
}

void frmPrtSelect::setTabOrder()
{
    const QList<QWidget*> order{lstCustList, optBoxLabels, optPalletLabels, optShipmentLabels, cmdBack,
                                cmdNext,     cmdCancel,    cmdPrint,        chkPrintForShipment};
    // QWidget::setTabOrder links two widgets, so the list is chained pair by pair; nine widgets
    // take eight calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmPrtSelect::loadWizard()
{
    const forms::WaitCursor wait;
    const QString database = basGlobals::SharedOptions->DatabaseName();
    // The database name comes first, since Refresh and the queries after it work on that database.
    datCurShip->setDatabaseName(database);
    datLabels->setDatabaseName(database);
    datLabels->setRecordSource(QStringLiteral("SELECT * FROM [%1];").arg(schema::JobLookupTable));
    datLabels->Refresh();
    datCurShip->Refresh();
    rptLabel.setLogonUserName(basGlobals::LoginUserName);
    rptLabel.setLogonPassword(basGlobals::LoginPassword);
    loadCustomers();
    showPage(1);
}

void frmPrtSelect::loadCustomers()
{
    // The query uses datLabels' database, so it must follow that source's Refresh. Items are
    // appended without clearing the list, so a wizard is to be loaded once.
    const std::shared_ptr<engine::QueryDef> customerQuery = datLabels->Database()->QueryDefs(schema::CustomersWithLabelsTodayQuery);
    customerQuery->Parameters(QStringLiteral("ShipDate")).setValue(calendarDate_());
    const std::shared_ptr<engine::Recordset> customers = customerQuery->OpenRecordset(engine::dbOpenForwardOnly);
    for (; !customers->IsEOF(); customers->MoveNext()) {
        // A row without a name is skipped: chooseCustomer needs the name to find shipments.
        const QVariant name = customers->Fields(QStringLiteral("Customer")).Value();
        if (name.isNull())
            continue;
        const QVariant id = customers->Fields(QStringLiteral("CustomerID")).Value();
        auto* item = new QListWidgetItem(name.toString(), lstCustList);
        // A null number is stored as 0, so clicking that customer filters the jobs on CustomerID =
        // 0.
        item->setData(Qt::UserRole, id.isNull() ? 0 : id.toInt());
    }
    customers->Close();
    customerQuery->Close();
}

void frmPrtSelect::chooseCustomer()
{
    const QListWidgetItem* item = lstCustList->currentItem();
    if (!item)
        return;
    const forms::WaitCursor wait;
    const qint32 customerId = item->data(Qt::UserRole).toInt();
    datLabels->setRecordSource(
        QStringLiteral("SELECT * FROM [%1] WHERE CustomerID = %2;").arg(schema::JobLookupTable).arg(customerId));
    datLabels->Refresh();

    // The name is a bound value: a quote in it is only a quote.
    const std::shared_ptr<engine::QueryDef> shipments = datCurShip->Database()->CreateQueryDef(
        {}, QStringLiteral("PARAMETERS [%1] Text(255); SELECT * FROM Shipments WHERE Shipments.Customer = [%1]"
                           " AND Shipments.ActShipDate = %2 AND Shipments.Canceled = False"
                           " ORDER BY Shipments.WorkOrder;")
                .arg(CustomerParameter, runtime::DateLiteral(calendarDate_())));
    // The calendar was asked again for the query above, so the shipments follow the date at the
    // click, not the date the list was loaded for.
    shipments->Parameters(CustomerParameter).setValue(item->text());
    datCurShip->setRecordset(shipments->OpenRecordset(engine::dbOpenSnapshot));
}

void frmPrtSelect::copiesChanged(const QString& text)
{
    // A text of "0" or an emptied box becomes "1", which emits textChanged and runs this method
    // again; that inner call sets the count. The outer one returns because its text is out of
    // date.
    if (!labels::copiesPositive(text)) {
        txtNumCopies->setText(QStringLiteral("1"));
        return;
    }
    // A number too large for a count keeps the last one; printing refuses the text.
    if (const std::optional<qint16> count = labels::copiesCount(text))
        rptLabel.setCopiesToPrinter(*count);
}

void frmPrtSelect::showPage(int page)
{
    // DisplayPage takes a reference, so a named variable is needed; it is not changed.
    qint16 shown = qint16(page);
    DisplayPage(shown);
}

void frmPrtSelect::DisplayPage(qint16& page)
{
    // The frames share one corner and would cover each other, so each page's case also hides the
    // frames it does not show.
    const auto showFrame = [](QGroupBox* frame) {
        frame->move(0, 0);
        frame->show();
    };
    switch (page) {
    case 1:
        showFrame(fraStep1);
        fraStep2->hide();
        fraStep2A->hide();
        fraStep3->hide();
        cmdBack->setEnabled(false);
        cmdNext->setEnabled(true);
        cmdPrint->setEnabled(false);
        break;
    case 2:
        for (QGroupBox* frame : {fraStep1, fraStep2, fraStep2A, fraStep3})
            frame->hide();
        cmdBack->setEnabled(true);
        cmdNext->setEnabled(true);
        cmdPrint->setEnabled(false);
        // Chosen each time the page is shown, so going back and changing the check box takes
        // effect on the next visit.
        showFrame(chkPrintForShipment->isChecked() ? fraStep2 : fraStep2A);
        break;
    case 3:
        fraStep1->hide();
        fraStep2->hide();
        fraStep2A->hide();
        showFrame(fraStep3);
        cmdBack->setEnabled(true);
        cmdNext->setEnabled(false);
        cmdPrint->setEnabled(true);
        break;
    default:
        break;
    }
    currentPage_ = page;
}

void frmPrtSelect::PrintSetup()
{
    // Must be read before the dialog, which can change the program's current printer.
    const QString before = printing::currentPrinter().deviceName;
    const std::optional<printing::PrinterChoice> choice = printing::showPrinterDialog(this);
    if (!choice)
        return;
    const printing::Printer chosen = printing::currentPrinter();
    // Kept separately because printRows sets the report's printer name anew for each print.
    printSetupPrinter_ = chosen.deviceName;
    rptLabel.setPrinterName(chosen.deviceName);
    rptLabel.setPrinterDriver(chosen.driverName);
    rptLabel.setPrinterPort(chosen.port);
    // The dialog's numbers are small: its spin boxes stop well within 16 bits.
    rptLabel.setCopiesToPrinter(qint16(choice->copies));
    rptLabel.setPrinterStartPage(qint16(choice->firstPage));
    rptLabel.setPrinterStopPage(qint16(choice->lastPage));
    // The earlier printer is looked up by exact name; if it is not found, the current one stays.
    const printing::Printer previous = printing::findPrinter(before, Qt::CaseSensitive);
    if (!previous.isNull())
        printing::setCurrentPrinter(previous);
}

bool frmPrtSelect::SetBarcodePrinter()
{
    // The optional is dereferenced without a test because the constructor has filled it. The
    // printing:: prefix matters: without it the call would name this method itself.
    QString& saved = *savedPrinterName();
    return printing::SetBarcodePrinter(saved);
}

bool frmPrtSelect::SetNormalPrinter()
{
    return printing::SetNormalPrinter(*savedPrinterName());
}

QString frmPrtSelect::SavedPrinterName()
{
    // A static method can be called before a wizard exists; the result is then an empty string.
    return savedPrinterName().value_or(QString());
}
