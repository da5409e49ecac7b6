// The production schedule window from the running program: the customer's new purchase
// orders added at load, the schedule for a range of purchase order dates printed through the
// report cache database and read back from the PDF, and the input it refuses.

#include "ProgramTest.h"
#include "ReportOutput.h"
#include "Screenshots.h"
#include "TempFolder.h"

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "data/Schema.h"
#include "platform/preview/PreviewWindow.h"
#include "reports/frmPrtVirirezuzo.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace {

// The four shipments are inserted before the program starts, so the window's load finds them. One
// order number spans two shipments and one row belongs to another customer, which lets the tests
// tell grouping and customer filtering apart from a plain copy.
class ProductionScheduleTest : public ProgramTest {
protected:
    void SetUp() override
    {
        // Two purchase orders of the customer the table does not know, one on two shipments,
        // and another customer's order.
        const QString add = QStringLiteral(
            "INSERT INTO Shipments (WorkOrder, Customer, CustomerPO, JobNum, Quantity, ReqShipDate, OKToShip, Canceled, Late)"
            " VALUES ('%1', '%2', '%3', '21013', %4, #6/20/2026#, Yes, No, No)");
        // The three-string arg fills %1 to %3 in one pass, then the second arg fills the lowest
        // marker left, %4. The customer's quantities 100, 250 and 40 make the 390 expected in the
        // print test; a wrongly included WO-C1 would make it 397.
        demo->execute(add.arg("WO-A1", "Virirezuzo", "VR-TEST-1").arg(100));
        demo->execute(add.arg("WO-A2", "Virirezuzo", "VR-TEST-1").arg(250));
        demo->execute(add.arg("WO-B1", "Virirezuzo", "VR-TEST-2").arg(40));
        demo->execute(add.arg("WO-C1", "Marlow Electric", "OTHER-PO-9").arg(7));
        startAs(QStringLiteral("shipping"), QStringLiteral("shipping"));
    }

    // The form is found among the main form's children once the menu action has run, so the main
    // form's object tree holds it and the caller gets a mere reference.
    static frmPrtVirirezuzo& openWindow()
    {
        basGlobals::MainForm().mnuFilePrintVirirezuzo->trigger();
        auto* form = basGlobals::MainForm().findChild<frmPrtVirirezuzo*>();
        EXPECT_NE(form, nullptr);
        return *form;
    }

    // Pending events are run after the click, before the test goes on to open the window again.
    static void closeWindow(frmPrtVirirezuzo& form)
    {
        QTest::mouseClick(form.cmdCancel, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The condition is pasted into the SQL as it stands, so "True" counts the whole table.
    qint64 count(const QString& where) const
    {
        return demo->lookUp(QStringLiteral("SELECT Count(*) FROM POTable WHERE ") + where).toLongLong();
    }

    TempFolder folder;
};

TEST_F(ProductionScheduleTest, LoadAddsTheCustomersNewPurchaseOrdersOnce)
{
    // Counted before the window opens, because opening it is what adds the rows.
    const qint64 before = count(QStringLiteral("True"));
    frmPrtVirirezuzo& form = openWindow();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Print Virirezuzo Production Schedule"));
    EXPECT_TRUE(basGlobals::MainForm().mnuFilePrintVirirezuzo->isEnabled());
    struct Case {
        const char* number;
        qint64 rows;
    };
    // VR-TEST-1 is on two shipments yet must give one row, and the other customer's order none.
    for (const Case& c : {Case{"VR-TEST-1", 1}, Case{"VR-TEST-2", 1}, Case{"OTHER-PO-9", 0}})
        EXPECT_EQ(count(QStringLiteral("PONumber = '%1'").arg(c.number)), c.rows) << c.number;
    // The demo leaves two of the customer's orders for the window to add.
    const qint64 afterFirst = count(QStringLiteral("True"));
    // Two orders from SetUp and the demo's two make the 4.
    EXPECT_EQ(afterFirst, before + 4);
    // An added order has no date yet, which is why the print test sets PODate itself before asking
    // for a range.
    EXPECT_TRUE(count(QStringLiteral("PONumber = 'VR-TEST-1' AND PODate IS NULL")) == 1);
    QApplication::processEvents();
    form.grab().save(screenshotPath(QStringLiteral("production-schedule-window")));
    closeWindow(form);

    // The second load meets orders already in POTable; an unchanged count shows that they are not
    // inserted again.
    frmPrtVirirezuzo& again = openWindow();
    EXPECT_EQ(count(QStringLiteral("True")), afterFirst);
    closeWindow(again);
    EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(ProductionScheduleTest, PrintsTheRangeGroupedByPurchaseOrderAndRemovesTheReportTable)
{
    // A table of the same name is left in the cache beforehand, so the print has to get past it
    // without letting its row reach the PDF.
    executeInCache(QStringLiteral("CREATE TABLE Report (PONumber TEXT(255), JobNum TEXT(255))"));
    executeInCache(QStringLiteral("INSERT INTO Report VALUES ('STALE-PO', 'x')"));
    frmPrtVirirezuzo& form = openWindow();
    // The dates can be set only after the window has opened: before its load these orders have no
    // row to update.
    demo->execute(QStringLiteral("UPDATE POTable SET PODate = #6/1/2026# WHERE PONumber = 'VR-TEST-1'"));
    demo->execute(QStringLiteral("UPDATE POTable SET PODate = #6/2/2026# WHERE PONumber = 'VR-TEST-2'"));
    // The bounds are the two order dates themselves, so both ends must count as inside the range.
    form.txtBeginningDate->setText(QStringLiteral("6/1/2026"));
    form.txtEndingDate->setText(QStringLiteral("6/2/2026"));

    const QString pdf = folder.file(QStringLiteral("schedule.pdf"));
    QStringList tablesWhileShown;
    // Registered before the click, because the click does not return until the preview is closed;
    // the check runs from the event loop inside it.
    whilePrinting([&] {
        report::PreviewWindow* preview = openPreview();
        ASSERT_NE(preview, nullptr);
        // Read while the preview is open, since the table is gone once the print has finished.
        tablesWhileShown = cacheTables();
        preview->setZoom(QStringLiteral("Fit Page"));
        preview->grab().save(screenshotPath(QStringLiteral("production-schedule-preview")));
        EXPECT_TRUE(preview->saveAsPdf(pdf));
        preview->close();
    });
    QTest::mouseClick(form.cmdPrint, Qt::LeftButton);
    EXPECT_TRUE(tablesWhileShown.contains(schema::ReportTable));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Virirezuzo Production Schedule")));
    EXPECT_FALSE(text.contains(QStringLiteral("STALE-PO")));
    EXPECT_FALSE(text.contains(QStringLiteral("OTHER-PO-9")));
    EXPECT_TRUE(text.contains(QStringLiteral("VR-TEST-1")) && text.contains(QStringLiteral("6/1/2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("VR-TEST-2")) && text.contains(QStringLiteral("6/2/2026")));
    EXPECT_EQ(numberAfter(text, QStringLiteral("Schedule lines:")), 3);
    EXPECT_EQ(numberAfter(text, QStringLiteral("Total quantity:")), 390);
    // The match is case-sensitive, so "Lines:" does not hit "Schedule lines:". The first group is
    // VR-TEST-1 with WO-A1 and WO-A2.
    EXPECT_EQ(numberAfter(text, QStringLiteral("Lines:")), 2);   // the first purchase order's
    EXPECT_FALSE(cacheTables().contains(schema::ReportTable, Qt::CaseInsensitive));
    EXPECT_TRUE(form.isVisible()) << "the window stays open for more ranges";
    EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(ProductionScheduleTest, ARangeThatIsNoRangeIsToldAndNothingIsPrinted)
{
    struct Case {
        const char* low;
        const char* high;
        const char* message;
    };
    // One bound is empty, one is no date, and one pair is valid but reversed, which has a message
    // of its own.
    const Case cases[] = {
        {"", "6/2/2026", "Please enter a beginning and an ending PO date, such as 3/1/2026."},
        {"6/1/2026", "tomorrow", "Please enter a beginning and an ending PO date, such as 3/1/2026."},
        {"6/3/2026", "6/2/2026", "The beginning PO date is after the ending PO date."},
    };
    // One window serves all the cases, so a refusal must leave it fit for another try.
    frmPrtVirirezuzo& form = openWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low + std::string(" .. ") + c.high);
        form.txtBeginningDate->setText(QString::fromLatin1(c.low));
        form.txtEndingDate->setText(QString::fromLatin1(c.high));
        // The answer is supplied before the call because the message comes up during it.
        prompter.answer(forms::Answer::OK);
        EXPECT_FALSE(form.printSchedule());
        EXPECT_EQ(prompter.prompts().back().text, QString::fromLatin1(c.message));
        EXPECT_EQ(openPreview(), nullptr);
        EXPECT_FALSE(cacheTables().contains(schema::ReportTable, Qt::CaseInsensitive));
    }
}

} // namespace
