// The label wizard's pages, lists and copies box, on the demo database with a day of known
// shipments; the window alone, without the frame.

#include "LabelWizardFixture.h"
#include "Screenshots.h"
#include "print/PrintQueues.h"
#include "labels/UpDown.h"
#include "platform/engine/Recordset.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/RecordsetModel.h"
#include "platform/forms/Twips.h"
#include "platform/printing/Printers.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTimer>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// The far edges are converted and the near ones subtracted, so a size follows from two rounded
// positions and neighbouring controls meet without a gap. At 15 twips to a pixel, left 120 and
// width 2295 give 8 and 161, hence a width of 153.
QRect twips(double left, double top, double width, double height)
{
    const int x = forms::twipsToPixels(left, Qt::Horizontal);
    const int y = forms::twipsToPixels(top, Qt::Vertical);
    return {x, y, forms::twipsToPixels(left + width, Qt::Horizontal) - x, forms::twipsToPixels(top + height, Qt::Vertical) - y};
}

// Writes each item as name=id, with the id taken from the item's user data. A null value turns
// into 0 through toInt(), so an item without an id reads like one with id 0.
QStringList items(const QListWidget& list)
{
    QStringList shown;
    for (int i = 0; i < list.count(); ++i)
        shown << QStringLiteral("%1=%2").arg(list.item(i)->text()).arg(list.item(i)->data(Qt::UserRole).toInt());
    return shown;
}

} // namespace

// Compares the freshly opened window with a table of designed positions in twips and captions,
// then checks its starting choices, its tab order and what the lists hold before a customer is
// chosen.
TEST_F(LabelWizardTest, OpensAsTheDesignedFixedDialogOnPageOne)
{
    frmPrtSelect& w = open();
    EXPECT_EQ(w.windowTitle(), "Print Labels Wizard");
    EXPECT_EQ(w.size(), twips(0, 0, 9525, 3375).size());
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    struct Place {
        QWidget* control;
        QString caption;
        QRect where;
    };
    const Place places[] = {
        {w.fraStep1, "1.", twips(0, 0, 9495, 2775)},
        {w.fraStep2, "2.", twips(0, 0, 9495, 2775)},
        {w.fraStep2A, "2.", twips(0, 0, 9495, 2775)},
        {w.fraStep3, "3.", twips(0, 0, 9495, 2775)},
        {w.Label1, "From the list at right, choose the customer you want to print labels for.", twips(120, 360, 2295, 1575)},
        {w.lstCustList, "", twips(2520, 360, 2655, 2205)},
        {w.Label5, "For this customer, choose which type of label to print from the choices below.", twips(5400, 360, 3975, 615)},
        {w.optBoxLabels, "Box Labels", twips(5400, 960, 1215, 375)},
        {w.optPalletLabels, "Pallet Labels", twips(5400, 1320, 1335, 375)},
        {w.optShipmentLabels, "Shipment Labels", twips(5400, 1680, 1575, 375)},
        {w.chkPrintForShipment, "These labels are associated with a shipment.", twips(5400, 2160, 3855, 375)},
        {w.Label2, "Next, select the order that is now being shipped to that customer.", twips(120, 360, 5895, 375)},
        {w.tdbgShipments, "", twips(120, 720, 9255, 1935)},
        {w.Label6, "Next, select the part you want to print labels for.", twips(120, 360, 5895, 375)},
        {w.tdbgParts, "", twips(120, 720, 9255, 1935)},
        {w.Label3, "That's all the information the Wizard needs!  Set the number of copies and click Finished to print your "
                   "labels.  Click Cancel to abort printing.", twips(120, 480, 4215, 1455)},
        {w.Label4, "Copies:", twips(6720, 600, 735, 375)},
        {w.txtNumCopies, "1", twips(7440, 600, 495, 375)},
        {w.udNumCopies, "", twips(7920, 600, 195, 375)},
        {w.cmdPrintSetup, "Print Setup...", twips(7080, 1080, 1095, 375)},
        {w.cmdCancel, "Cancel", twips(5040, 2880, 975, 375)},
        {w.cmdBack, "<<Back", twips(6240, 2880, 975, 375)},
        {w.cmdNext, "Next>>", twips(7200, 2880, 975, 375)},
        {w.cmdPrint, "Finished", twips(8400, 2880, 975, 375)},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->objectName().toStdString());
        // Option and check boxes may grow to the right to show their whole caption.
        if (qobject_cast<QRadioButton*>(p.control) || qobject_cast<QCheckBox*>(p.control)) {
            EXPECT_EQ(p.control->pos(), p.where.topLeft());
            EXPECT_EQ(p.control->height(), p.where.height());
            EXPECT_GE(p.control->width(), p.where.width());
            // The extra width has a limit: the right edge must stay within the frame.
            EXPECT_LE(p.control->geometry().right(), w.fraStep1->width());
        } else {
            // A geometry is relative to the control's parent. The frames lie at 0,0, so the same
            // numbers count from the corner of the page.
            EXPECT_EQ(p.control->geometry(), p.where);
        }
        // The caption stays empty for a control of none of these kinds, such as the list or a
        // grid, which is why the table gives "" for them. QAbstractButton covers push buttons,
        // option buttons and check boxes alike.
        QString caption;
        if (auto* frame = qobject_cast<QGroupBox*>(p.control))
            caption = frame->title();
        else if (auto* text = qobject_cast<QLabel*>(p.control))
            caption = text->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(p.control))
            caption = button->text();
        else if (auto* box = qobject_cast<QLineEdit*>(p.control))
            caption = box->text();
        EXPECT_EQ(caption, p.caption);
    }
    EXPECT_TRUE(w.chkPrintForShipment->isChecked());
    for (QRadioButton* option : {w.optBoxLabels, w.optPalletLabels, w.optShipmentLabels})
        EXPECT_FALSE(option->isChecked()) << option->objectName().toStdString();

    // The tab order from the customer list on.
    QStringList order{w.lstCustList->objectName()};
    // The focus chain is a ring that also holds widgets Tab skips, so those are filtered out and
    // the walk ends at nine names. Enabled state plays no part: cmdBack and cmdPrint are counted
    // although page one disables them.
    for (QWidget* next = w.lstCustList->nextInFocusChain(); order.size() < 9; next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            order << next->objectName();
    }
    EXPECT_EQ(order, QStringList({"lstCustList", "optBoxLabels", "optPalletLabels", "optShipmentLabels", "cmdBack",
                                  "cmdNext", "cmdCancel", "cmdPrint", "chkPrintForShipment"}));

    // The customers with labels that day, each with its id; a null id is 0.
    EXPECT_EQ(items(*w.lstCustList), QStringList({"O'Hare Tooling=501", "Oakline Supply=0"}));
    // Every job until a customer is chosen; no shipments yet.
    EXPECT_EQ(w.tdbgParts->recordsetModel().rowCount(), demo.lookUp("SELECT Count(*) FROM [Job Lookup Table]").toInt());
    EXPECT_EQ(w.tdbgShipments->recordsetModel().rowCount(), 0);
    EXPECT_EQ(w.tdbgParts->columnCount(), 26);
    // Columns count from 0, so 25 is the last of the 26.
    EXPECT_EQ(w.tdbgParts->Columns(25).Caption(), "ShipLabelQuery");
    EXPECT_EQ(w.tdbgShipments->Columns(6).Caption(), "Truck Line");
    EXPECT_EQ(w.tdbgShipments->Columns(6).DataField(), "Carrier");
    EXPECT_EQ(w.CurrentPage(), 1);
    w.grab().save(screenshotPath(QStringLiteral("label-wizard-page1")));
}

// Walks the pages forth and back twice, once with the association box ticked and once with it
// cleared. The box decides which frame is page 2: fraStep2 with the shipments or fraStep2A with
// the parts.
TEST_F(LabelWizardTest, PagesShowTheirFrameAndButtonStates)
{
    frmPrtSelect& w = open(QDate(2031, 1, 2));   // a day without labels
    EXPECT_EQ(w.lstCustList->count(), 0);
    struct Step {
        QPushButton* press;
        bool associated;
        int page;
        QGroupBox* shown;
        bool back, next, finished;
    };
    // Each row starts from the page the row before it left, so rows can't be reordered or removed
    // singly. The first presses nothing and checks the opening state.
    const Step steps[] = {
        {nullptr, true, 1, w.fraStep1, false, true, false},
        {w.cmdNext, true, 2, w.fraStep2, true, true, false},
        {w.cmdNext, true, 3, w.fraStep3, true, false, true},
        {w.cmdBack, true, 2, w.fraStep2, true, true, false},
        {w.cmdBack, false, 1, w.fraStep1, false, true, false},
        {w.cmdNext, false, 2, w.fraStep2A, true, true, false},
        {w.cmdNext, false, 3, w.fraStep3, true, false, true},
        {w.cmdBack, false, 2, w.fraStep2A, true, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.page);
        // The box is brought to the row's state before the button is pressed. In the fifth row it
        // is cleared while page 2 is still up, then Back leads to page 1, and the following Next
        // shows fraStep2A instead of fraStep2.
        if (w.chkPrintForShipment->isChecked() != s.associated)
            click(w.chkPrintForShipment);
        if (s.press)
            click(s.press);
        EXPECT_EQ(w.CurrentPage(), s.page);
        for (QGroupBox* frame : {w.fraStep1, w.fraStep2, w.fraStep2A, w.fraStep3}) {
            // The equality works both ways: the expected frame must be visible and the other three
            // hidden. It needs a window that has been shown, which open() sees to.
            EXPECT_EQ(frame->isVisible(), frame == s.shown) << frame->objectName().toStdString();
            if (frame == s.shown) {
                EXPECT_EQ(frame->pos(), QPoint(0, 0));
            }
        }
        EXPECT_EQ(w.cmdBack->isEnabled(), s.back);
        EXPECT_EQ(w.cmdNext->isEnabled(), s.next);
        EXPECT_EQ(w.cmdPrint->isEnabled(), s.finished);
        // With the association box cleared, the parts grid lists every job.
        if (s.shown == w.fraStep2A) {
            // The fixture adds three jobs of its own, so more than three rows means the demo's
            // other jobs are listed too.
            EXPECT_GT(w.tdbgParts->recordsetModel().rowCount(), 3);
        }
    }
    // The last row ended on page 2, so this call has to change the page by itself, without a
    // button.
    qint16 page = 3;
    w.DisplayPage(page);
    EXPECT_TRUE(w.fraStep3->isVisible());
    w.grab().save(screenshotPath(QStringLiteral("label-wizard-page3")));
}

// The option is chosen first and the box cleared after it, so the test can tell a disabled option
// from a cleared one: the choice must survive the time it can't be clicked.
TEST_F(LabelWizardTest, TheAssociationBoxEnablesShipmentLabelsAndKeepsTheChoice)
{
    frmPrtSelect& w = open();
    click(w.optShipmentLabels);
    ASSERT_TRUE(w.optShipmentLabels->isChecked());
    click(w.chkPrintForShipment);
    EXPECT_FALSE(w.optShipmentLabels->isEnabled());
    EXPECT_TRUE(w.optShipmentLabels->isChecked());
    click(w.chkPrintForShipment);
    EXPECT_TRUE(w.optShipmentLabels->isEnabled());
}

TEST_F(LabelWizardTest, ChoosingACustomerListsItsJobsAndItsShipmentsOfTheDay)
{
    frmPrtSelect& w = open();
    chooseCustomer(OHare);
    // The name with its quote is a bound value; the canceled order and the next day's are left out.
    EXPECT_EQ(column(*w.tdbgShipments, 1), QStringList({"W-1", "W-2"}));
    EXPECT_EQ(column(*w.tdbgShipments, 2), QStringList({OHare, OHare}));
    // Only the jobs of id 501 are listed; L-200 belongs to id 0 and stays out.
    EXPECT_EQ(column(*w.tdbgParts, 0), QStringList({"L-100", "L-101"}));
    // Nothing has been clicked in the grids yet, so position 0 means that choosing the customer
    // already makes the first row of each list current.
    EXPECT_EQ(w.datCurShip->currentPosition(), 0);
    EXPECT_EQ(w.datLabels->currentPosition(), 0);
    // The data source must agree with the grid: its current record is the first row shown, W-1,
    // although W-2 was inserted earlier.
    EXPECT_EQ(w.datCurShip->Recordset()->Fields(QStringLiteral("WorkOrder")).Value().toString(), "W-1");

    // The grids choose rows only.
    EXPECT_FALSE(w.tdbgShipments->recordsetModel().flags(w.tdbgShipments->recordsetModel().index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(w.tdbgParts->recordsetModel().flags(w.tdbgParts->recordsetModel().index(0, 1)).testFlag(Qt::ItemIsEditable));
    click(w.cmdNext);
    w.grab().save(screenshotPath(QStringLiteral("label-wizard-page2-shipments")));

    // Another customer after page 2 replaces both grids; a null id lists the jobs of id 0.
    click(w.cmdBack);
    // Oakline's job NOJOB isn't in the job table, so its list item carries id 0. That id selects
    // L-200, the fixture's job with customer id 0, while the shipment is still found by the
    // customer's name.
    chooseCustomer(Oakline);
    EXPECT_EQ(column(*w.tdbgShipments, 1), QStringList({"W-5"}));
    EXPECT_EQ(column(*w.tdbgParts, 0), QStringList({"L-200"}));
    EXPECT_EQ(w.datLabels->currentPosition(), 0);
}

// Follows the text in the box and the report's copy count together after every change. Text
// without a positive number turns into 1, and a number followed by words keeps its text but counts
// as the number alone.
TEST_F(LabelWizardTest, CopiesBoxKeepsAPositiveNumberAndSetsTheCount)
{
    frmPrtSelect& w = open();
    struct Step {
        const char* action;   // "type" a text over the whole box (as pasted), "up" or "down"
        QString typed;
        QString shown;
        qint16 count;
    };
    // Every step goes on from the text the last one left. From "2.5" an up click shows 3.5 and
    // counts 4, and a down click shows 2.5 and counts 2: a half goes to the even neighbour. From
    // "12 boxes" a down click gives 11 and drops the word.
    const Step steps[] = {
        {"down", "", "1", 1},       {"up", "", "2", 2},         {"type", "0", "1", 1},
        {"type", "-4", "1", 1},     {"type", "abc", "1", 1},    {"type", "2.5", "2.5", 2},
        {"up", "", "3.5", 4},       {"down", "", "2.5", 2},     {"type", "12 boxes", "12 boxes", 12},
        {"down", "", "11", 11},     {"type", "", "1", 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.action) + " " + s.typed.toStdString());
        if (s.action == std::string("type")) {
            // Selecting everything and inserting replaces the text as a whole. Keyed one character
            // at a time, "-4" would first pass through "-", which holds no positive number, and
            // the box could correct it too early.
            w.txtNumCopies->selectAll();
            w.txtNumCopies->insert(s.typed);
        } else {
            click(s.action == std::string("up") ? w.udNumCopies->upArrow() : w.udNumCopies->downArrow());
        }
        EXPECT_EQ(w.txtNumCopies->text(), s.shown);
        EXPECT_EQ(w.rptLabel.CopiesToPrinter(), s.count);
    }
}

// Cancels from page 2, so closing doesn't depend on being on the first page. The fixture still
// holds the wizard, so its visibility can be asked afterwards.
TEST_F(LabelWizardTest, CancelClosesTheWizard)
{
    frmPrtSelect& w = open();
    click(w.cmdNext);
    click(w.cmdCancel);
    EXPECT_FALSE(w.isVisible());
}

namespace {

// Answers the print dialog once it is up: the printer, copies and page range chosen as a
// user would, then OK (or Cancel).
void answerPrintDialog(const QString& printer, int copies, int from, int to, bool accept)
{
    // The timer fires once an event loop runs, which here is the loop of the modal dialog itself.
    // So this must be called before the click that opens the dialog, as that click returns only
    // when the dialog is answered. The values are captured by copy because the function has long
    // returned by then.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The controls are found by the object names Qt gives them inside its own dialog. Those
        // names are no public interface, so a different Qt or a native dialog may lack them.
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        // findText() gives -1 for an unknown printer, which clears the selection; the check on the
        // current text then catches it.
        printers->setCurrentIndex(printers->findText(printer));
        ASSERT_EQ(printers->currentText(), printer);
        auto* copiesBox = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        ASSERT_NE(copiesBox, nullptr);
        copiesBox->setValue(copies);
        auto* pages = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
        ASSERT_NE(pages, nullptr);
        // The range option comes first, since the from and to pages count only while it is
        // selected.
        pages->click();
        dialog->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(from);
        dialog->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(to);
        dialog->grab().save(screenshotPath(QStringLiteral("label-wizard-print-setup")));
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

// Answers the dialog twice with the same values, first with Cancel and then with OK, so that any
// difference in the report comes from accepting alone.
TEST_F(LabelWizardTest, PrintSetupDirectsTheReportAndPutsTheCurrentPrinterBack)
{
    frmPrtSelect& w = open();
    click(w.cmdNext);
    click(w.cmdNext);
    // The start must be the office printer; otherwise the closing check that it is current again
    // would prove nothing.
    ASSERT_EQ(printing::currentPrinter().deviceName, printqueues::Office);
    answerPrintDialog(printqueues::Barcode, 3, 2, 4, false);
    click(w.cmdPrintSetup);
    // After Cancel the report still has no printer and one copy, although the dialog stood at the
    // barcode printer and 3.
    EXPECT_EQ(w.rptLabel.PrinterName(), "");
    EXPECT_EQ(w.rptLabel.CopiesToPrinter(), 1);

    answerPrintDialog(printqueues::Barcode, 3, 2, 4, true);
    click(w.cmdPrintSetup);
    EXPECT_EQ(w.rptLabel.PrinterName(), printqueues::Barcode);
    EXPECT_EQ(w.rptLabel.PrinterPort(), "cups-pdf:/BARCODE");
    EXPECT_EQ(w.rptLabel.PrinterDriver(), printing::findPrinter(printqueues::Barcode, Qt::CaseSensitive).driverName);
    // Without this check, two empty driver names would pass the comparison above.
    EXPECT_FALSE(w.rptLabel.PrinterDriver().isEmpty());
    EXPECT_EQ(w.rptLabel.CopiesToPrinter(), 3);
    EXPECT_EQ(w.rptLabel.PrinterStartPage(), 2);
    EXPECT_EQ(w.rptLabel.PrinterStopPage(), 4);
    // The barcode printer is set for the report only; the program's current printer is still the
    // office one.
    EXPECT_EQ(printing::currentPrinter().deviceName, printqueues::Office);
    // These equal the login name and password the fixture put into basGlobals.
    EXPECT_EQ(w.rptLabel.LogonUserName(), "shipping");
    EXPECT_EQ(w.rptLabel.LogonPassword(), "shipping");
}

// Checks the demo data, not the window: other work with labels relies on these jobs covering each
// printer choice.
TEST_F(LabelWizardTest, TheDemoJobsUseEveryPrinterChoiceAndTheLotQuery)
{
    // 1 the label printer, 2 the normal printer, 0 the current one, for every kind of label.
    for (const char* field : {"BarcodedBoxLabel", "BarcodedPalletLabel", "BarcodedShipLabel"}) {
        SCOPED_TRACE(field);
        // The pattern '2*' keeps the fixture's own L- jobs out, so the three values must come from
        // the demo's jobs. DISTINCT with ORDER BY makes the result exactly 0, 1, 2 however many
        // jobs there are.
        EXPECT_EQ(demo.rows(QStringLiteral("SELECT DISTINCT %1 FROM [Job Lookup Table] WHERE [Job Number] LIKE '2*'"
                                           " ORDER BY %1").arg(QLatin1String(field))),
                  QStringList({"0", "1", "2"}));
    }
    // One row joined with bars is expected, so all these jobs must share the same query and the
    // same three report files.
    EXPECT_EQ(demo.rows(QStringLiteral("SELECT DISTINCT BoxLabelQuery, LabelFilename, PalletLabelFilename, ShipLabelFilename"
                                       " FROM [Job Lookup Table] WHERE [Job Number] LIKE '2*'")),
              QStringList({"Box Label Query|box label.rpt|pallet label.rpt|shipment label.rpt"}));
}
