/*
 * Fills the demo database with rows whose values the tests know by heart, signs the shared engine
 * in as the account "shipping", and then drives a real wizard window with mouse clicks. The
 * constructor does the rows and the session, so a test starts with open(), which builds, loads and
 * shows the wizard for one day. After that chooseCustomer() and click() act as the user, and
 * column() reads back what a grid lists. The destructor takes the wizard down before the engine
 * and options it worked with.
 */
#include "LabelWizardFixture.h"

#include "platform/engine/DBEngine.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/RecordsetModel.h"
#include "search/basDAOUtilityFunctions.h"
#include "session/basGlobals.h"
#include "settings/CKelvaneOptions.h"

#include <QListWidget>
#include <QTest>

LabelWizardTest::LabelWizardTest()
{
    // Two jobs of O'Hare Tooling and one of the customer id 0.
    for (const char* job : {"('L-100', 'Bracket, Black', 501, 1)", "('L-101', 'Hinge, Grey', 501, 2)",
                            "('L-200', 'Spacer, White', 0, 0)"}) {
        demo.execute(QStringLiteral("INSERT INTO [Job Lookup Table] ([Job Number], [Job Description], CustomerID,"
                                    " BarcodedBoxLabel) VALUES %1").arg(QLatin1String(job)));
    }
    // Their labels: box labels on the label printer, pallet labels on the normal printer,
    // shipment labels on the label printer.
    demo.execute(QStringLiteral(
        "UPDATE [Job Lookup Table] SET BoxLabelQuery = 'Box Label Query', LabelFilename = 'box label.rpt',"
        " PalletLabelQuery = 'Pallet Label Query', PalletLabelFilename = 'pallet label.rpt',"
        " ShipLabelQuery = 'Shipment Label Query', ShipLabelFilename = 'shipment label.rpt',"
        " BarcodedBoxLabel = 1, BarcodedPalletLabel = 2, BarcodedShipLabel = 1, [Parts Per Box] = 50,"
        " BoxesPerTransfer = 4, [Customer Part Num] = 'OH-' & [Job Number], [Customer Part Desc] = 'BRACKET'"
        " WHERE [Job Number] LIKE 'L-*'"));
    // %1 stands twice, so work order W-1 also gets the purchase order PO-W-1. The first arg() call
    // below fills %1 to %3 together, which leaves %4 as the lowest marker for the quantity and %5
    // and %6 for the last call.
    const QString shipment = QStringLiteral(
        "INSERT INTO Shipments (WorkOrder, Customer, CustomerPO, JobNum, Quantity, Carrier, ReqShipDate,"
        " ActShipDate, Canceled) VALUES ('%1', '%2', 'PO-%1', '%3', %4, 'UPS', #3/10/2031#, %5, %6)");
    struct Row {
        const char* workOrder;
        QString customer;
        const char* job;
        int quantity;
        const char* shipped;
        const char* canceled;
    };
    // The name is spliced into an SQL literal, so its quote is doubled here; the stored name has
    // one quote and equals OHare.
    const QString ohare = QStringLiteral("O''Hare Tooling");
    // W-2 goes in before W-1, so a list that shows W-1 first must have been sorted.
    for (const Row& r : {Row{"W-2", ohare, "L-100", 400, "#3/14/2031#", "No"},
                         Row{"W-1", ohare, "L-101", 250, "#3/14/2031#", "No"},
                         Row{"W-3", ohare, "L-100", 90, "#3/14/2031#", "Yes"},
                         Row{"W-4", ohare, "L-100", 75, "#3/15/2031#", "No"},
                         Row{"W-5", QStringLiteral("Oakline Supply"), "NOJOB", 10, "#3/14/2031#", "No"}})
        demo.execute(shipment.arg(QLatin1String(r.workOrder), r.customer, QLatin1String(r.job))
                         .arg(r.quantity)
                         .arg(QLatin1String(r.shipped), QLatin1String(r.canceled)));

    basGlobals::SharedOptions = std::make_unique<CKelvaneOptions>();
    engine::DBEngine& dbEngine = basGlobals::Engine();
    dbEngine.setSystemDB(demo.workgroupPath());
    dbEngine.setDefaultUser(QStringLiteral("shipping"));
    dbEngine.setDefaultPassword(QStringLiteral("shipping"));
    basGlobals::LoginUserName = QStringLiteral("shipping");
    basGlobals::LoginPassword = QStringLiteral("shipping");
}

LabelWizardTest::~LabelWizardTest()
{
    // The wizard goes first, while the engine is still open. The demo folder is a member, so it
    // outlives this body and its files are still there when the engine closes.
    wizard.reset();
    basGlobals::Engine().Close();
    basGlobals::SharedOptions.reset();
}

frmPrtSelect& LabelWizardTest::open(const QDate& day)
{
    // The frame's own database-file routines.
    wizard = std::make_unique<frmPrtSelect>(
        [day] { return day; },
        report::CacheDatabase{basDAOUtilityFunctions::OpenDatabaseFile, basDAOUtilityFunctions::MakeTableFromRecordset});
    wizard->loadWizard();
    wizard->show();
    return *wizard;
}

void LabelWizardTest::chooseCustomer(const QString& name)
{
    const QList<QListWidgetItem*> found = wizard->lstCustList->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    QListWidget* list = wizard->lstCustList;
    // The rectangle is in viewport coordinates, so the click must go to the viewport and not to
    // the list itself.
    const QRect place = list->visualItemRect(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

QStringList LabelWizardTest::column(const forms::DataGrid& grid, int index)
{
    QStringList values;
    const int rows = grid.recordsetModel().rowCount();
    for (int row = 0; row < rows; ++row)
        values << grid.valueAt(row, index).toString();
    return values;
}

void LabelWizardTest::click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}
