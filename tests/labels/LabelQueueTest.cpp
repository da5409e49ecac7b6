// Labels printed from the wizard on the print server's real queues: the queue each job went
// to, one page per label (rows x copies), every barcode read back from the pages, the
// printer current afterwards, the cache table gone, and a table left by an interrupted print.

#include "LabelWizardFixture.h"
#include "Screenshots.h"
#include "print/PrintQueues.h"
#include "data/Schema.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/QueryDef.h"
#include "platform/forms/DataSource.h"
#include "platform/printing/Printers.h"
#include "search/basDAOUtilityFunctions.h"
#include "session/basGlobals.h"
#include "settings/CKelvaneOptions.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Field.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using forms::Answer;

// Prints labels from the wizard to real queues and reads their barcodes back from the printed
// pages. Each job that is read back gets a unique title on the report control before printing, and
// is then awaited by that title on the queue where it is expected. The labels pass through a
// BarCode table in the report cache database, which must be gone after a good print and after a
// failed one. Since the current printer carries over from one print to the next, it is set before
// the wizard is opened.
printing::Printer queue(const QString& name)
{
    return printing::findPrinter(name, Qt::CaseSensitive);
}

// Opens the cache database afresh for each look and closes it before returning, so that no
// connection of the test's own stays open while the next case prints.
bool labelTableLeft()
{
    const auto cache = basDAOUtilityFunctions::OpenDatabaseFile(schema::ReportCacheDatabase);
    const bool left = cache->TableDefNames().contains(QStringLiteral("BarCode"), Qt::CaseInsensitive);
    cache->Close();
    return left;
}

} // namespace

TEST_F(LabelWizardTest, LabelsPrintOnTheQueueTheJobNamesAndScan)
{
    // Gives the second case a job whose box labels name no printer of their own, so they go to
    // whichever printer is current.
    demo.execute(QStringLiteral("UPDATE [Job Lookup Table] SET BarcodedBoxLabel = 0 WHERE [Job Number] = 'L-101'"));
    struct Case {
        const char* name;
        QRadioButton* frmPrtSelect::*kind;   // null: shipment labels
        bool associated;
        int partRow;                         // the parts grid's row chosen
        // Two cases start on the barcode printer, yet the office printer must be current after
        // them as well. The printer gone back to is thus not simply the one that was current at
        // the start.
        QString startPrinter;
        QString copies;
        QString queueUsed;
        int labels;
        QStringList barcodes;                // of one label, in page order
    };
    const QString barcode = printqueues::Barcode, office = printqueues::Office;
    // Read from the data because the key itself is printed as a barcode on the shipment and pallet
    // labels.
    const QString shipmentW1 = demo.lookUp(QStringLiteral("SELECT ShipmentID FROM Shipments WHERE WorkOrder = 'W-1'")).toString();
    // What a grid row means depends on the shipment box: row 0 is job L-100 without a shipment,
    // but L-101 when the labels belong to W-1. The copies text "2.5" makes two labels, as a half
    // goes to the even number.
    const Case cases[] = {
        {"box labels on the label printer", &frmPrtSelect::optBoxLabels, false, 0, office, "3", barcode, 3,
         {"OH-L-100", "50", "LOT-7"}},
        {"box labels of a job without a printer: the current one", &frmPrtSelect::optBoxLabels, false, 1, barcode, "2",
         barcode, 2, {"OH-L-101", "50", "LOT-7"}},
        {"shipment labels of the day's first order", nullptr, true, 0, office, "2.5", barcode, 2,
         {"PO-W-1", "OH-L-101", "250", "W-1", shipmentW1}},
        {"pallet labels on the normal printer", &frmPrtSelect::optPalletLabels, true, 0, barcode, "1", office, 1,
         {"PO-W-1", "OH-L-101", "200", shipmentW1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printing::setCurrentPrinter(queue(c.startPrinter));
        frmPrtSelect& w = open();
        const QString title = printqueues::uniqueJobTitle(QStringLiteral("labels"));
        // The title has to be on the report before cmdPrint is clicked, as it is the only thing
        // that tells this job from others on the queue.
        w.rptLabel.setWindowTitle(title);
        chooseCustomer(OHare);
        if (w.chkPrintForShipment->isChecked() != c.associated)
            click(w.chkPrintForShipment);
        if (c.kind)
            click(w.*c.kind);
        click(w.cmdNext);
        // The part is chosen between the two Next clicks, while the wizard is on its second page.
        w.datLabels->setCurrentPosition(c.partRow);
        click(w.cmdNext);
        w.txtNumCopies->setText(c.copies);
        // Only the box labels carry a lot number, so only they get an answer for it; in the other
        // cases it would stay queued with no prompt to use it.
        if (c.kind == &frmPrtSelect::optBoxLabels)
            prompts.answerInput(QStringLiteral("LOT-7"));
        prompts.answer(Answer::No);
        click(w.cmdPrint);
        EXPECT_EQ(prompts.texts().last(), "Would you like to print more labels?");
        EXPECT_FALSE(w.isVisible());

        // The printer that was current before the label printer is current again.
        EXPECT_EQ(printing::currentPrinter().deviceName, office);
        EXPECT_FALSE(labelTableLeft());
        const QString printed = printqueues::waitForJob(c.queueUsed, title);
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_EQ(printqueues::pageCount(printed), c.labels);
        QStringList expected;
        // Every label repeats the full set of barcodes: three box labels with three codes each
        // give nine entries, two shipment labels with five codes give ten.
        for (int label = 0; label < c.labels; ++label)
            for (const QString& value : c.barcodes)
                expected << QStringLiteral("CODE-128:") + value;
        QStringList read = printqueues::decodeBarcodes(printed);
        // Sorted copies are compared, so the order in which codes are found on a page does not
        // matter. Repeats still count, so a missing or doubled label shows up.
        QStringList sortedRead = read, sortedExpected = expected;
        sortedRead.sort();
        sortedExpected.sort();
        EXPECT_EQ(sortedRead, sortedExpected);
        // Only the first 20 characters of the case name go into the image name, with blanks as
        // dashes, so two cases that begin alike would share one image. The first gives
        // "label-box-labels-on-the-la".
        const QString image = screenshotPath(QStringLiteral("label-%1").arg(QString::fromLatin1(c.name).left(20).replace(u' ', u'-')));
        printqueues::renderPages(printed, image.chopped(4), 1);
    }
}

TEST_F(LabelWizardTest, ATableLeftByAnInterruptedPrintDoesNotPrintItsRowsAgain)
{
    // An interrupted print of W-2's shipment label left its row behind.
    {
        // The real label query is run for W-2, so the leftover table has the columns a shipment
        // label needs. The enclosing block releases the query and its recordset before the wizard
        // opens.
        const auto shipments = basGlobals::Engine().OpenDatabase(basGlobals::SharedOptions->DatabaseName());
        const auto query = shipments->QueryDefs(schema::ShipmentLabelQuery);
        query->Parameters(schema::JobNumberParameter).setValue(QStringLiteral("L-100"));
        query->Parameters(schema::ShipmentIdParameter)
            .setValue(demo.lookUp(QStringLiteral("SELECT ShipmentID FROM Shipments WHERE WorkOrder = 'W-2'")));
        const auto old = query->OpenRecordset(engine::dbOpenSnapshot);
        // A result of 0 means the table was made; W-2's row is then added to it below.
        ASSERT_EQ(basDAOUtilityFunctions::MakeTableFromRecordset(schema::ReportCacheDatabase, QStringLiteral("BarCode"), *old), 0);
        const auto cache = basDAOUtilityFunctions::OpenDatabaseFile(schema::ReportCacheDatabase);
        const auto table = cache->OpenRecordset(QStringLiteral("BarCode"), engine::dbOpenTable);
        table->AddNew();
        // Fields are copied by position, which works because the table was made from this same
        // recordset.
        for (int i = 0; i < table->FieldCount(); ++i)
            table->Fields(i).setValue(old->Fields(i).Value());
        table->Update();
        cache->Close();
    }
    printing::setCurrentPrinter(queue(printqueues::Office));
    frmPrtSelect& w = open();
    const QString title = printqueues::uniqueJobTitle(QStringLiteral("leftover"));
    w.rptLabel.setWindowTitle(title);
    chooseCustomer(OHare);
    click(w.cmdNext);
    click(w.cmdNext);
    prompts.answer(Answer::No);
    click(w.cmdPrint);
    const QString printed = printqueues::waitForJob(printqueues::Barcode, title);
    ASSERT_FALSE(printed.isEmpty());
    // W-2's row would have added a second page. The two checks after this one tell which order the
    // single page belongs to.
    EXPECT_EQ(printqueues::pageCount(printed), 1);
    const QStringList read = printqueues::decodeBarcodes(printed);
    EXPECT_TRUE(read.contains("CODE-128:W-1"));
    EXPECT_FALSE(read.contains("CODE-128:W-2"));
    EXPECT_FALSE(labelTableLeft());
}

TEST_F(LabelWizardTest, APrintErrorIsToldAndThePrinterAndTableArePutBack)
{
    // The pattern covers every job whose number starts with L-, so the missing report is met
    // whichever of the customer's jobs the wizard has selected.
    demo.execute(QStringLiteral("UPDATE [Job Lookup Table] SET ShipLabelFilename = 'no such label.rpt' WHERE [Job Number] LIKE 'L-*'"));
    printing::setCurrentPrinter(queue(printqueues::Office));
    frmPrtSelect& w = open();
    chooseCustomer(OHare);
    click(w.cmdNext);
    click(w.cmdNext);
    // OK is for the error message and No for the question about more labels, which is asked after
    // a failed print too.
    prompts.answer(Answer::OK);
    prompts.answer(Answer::No);
    click(w.cmdPrint);
    ASSERT_EQ(prompts.prompts().size(), 2u);
    EXPECT_EQ(prompts.prompts()[0].text,
              QStringLiteral("Print Error, Code:20501.  Error codes are shown beginning on page 3-118 in the Crystal Reports "
                             "Developer's Reference.\nReport FileName = ") + w.rptLabel.ReportFileName());
    // The message above is compared with the control's own file name and would match whatever that
    // was, so the job row's name is checked here separately.
    EXPECT_TRUE(w.rptLabel.ReportFileName().endsWith(QStringLiteral("/no such label.rpt")));
    EXPECT_EQ(prompts.prompts()[0].icon, forms::Icon::None);
    EXPECT_EQ(printing::currentPrinter().deviceName, printqueues::Office);
    EXPECT_FALSE(labelTableLeft());
}
