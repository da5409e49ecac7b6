// The standard shipping report from the running program: the Print Preview button and the
// File > Print > Standard Report item print what the shipments window shows, through the
// report cache database, into a preview that pages, zooms and saves as PDF.

#include "ProgramTest.h"
#include "ReportOutput.h"
#include "Screenshots.h"
#include "TempFolder.h"

#include "app/PrintWindows.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "maint/frmCalendarForm.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/engine/Recordset.h"
#include "platform/preview/PreviewWindow.h"
#include "reports/StandardReport.h"
#include "search/frmSearch.h"
#include "settings/ProgramFolder.h"
#include "settings/ReportPassword.h"
#include "shipments/frmShipments.h"

#include <QScrollArea>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QToolBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

// Tests start the program on a tab, note the rows shown, print, and compare the PDF's text with
// those rows. What can be seen only while the preview is open is kept in members for the test to
// look at afterwards.
class StandardReportTest : public ProgramTest {
protected:
    // Tabs are numbered from 1 here while the tab bar counts from 0, so tab 4 selects index 3. The
    // program must be started first, since the shipments window belongs to it.
    frmShipments& startOnTab(int tab)
    {
        startAs(QStringLiteral("shipping"), QStringLiteral("shipping"));
        shipments().tsTab->setCurrentIndex(tab - 1);
        return shipments();
    }

    // The work orders of the window's rows, in order.
    static QStringList shownWorkOrders()
    {
        QStringList orders;
        engine::Recordset& rows = *shipments().Data1->Recordset();
        // The walk is made on a clone so that the window's own recordset keeps its place.
        const std::shared_ptr<engine::Recordset> copy = rows.Clone();
        // Beginning and end both true means there are no rows; MoveFirst is then skipped and the
        // list stays empty.
        if (!(copy->IsBOF() && copy->IsEOF())) {
            for (copy->MoveFirst(); !copy->IsEOF(); copy->MoveNext())
                orders << copy->Fields(QStringLiteral("WorkOrder")).Value().toString();
        }
        return orders;
    }

    // Presses the button (or runs work) and, while the print waits for its preview, saves
    // the preview as PDF and closes it; the PDF's text.
    QString printAndSave(const std::function<void()>& start, const QString& shot = {})
    {
        const QString pdf = folder.file(QStringLiteral("preview.pdf"));
        // Set from inside the check, so it tells whether a preview ever appeared.
        bool previewed = false;
        // The check has to be waiting before start is called, because start returns only after the
        // preview has been closed. An assertion that fails in here leaves the lambda, not the
        // test.
        whilePrinting([&] {
            report::PreviewWindow* preview = openPreview();
            ASSERT_NE(preview, nullptr);
            previewed = true;
            // Title and table names are taken now: by the time start returns, the preview is
            // closed and the report table is expected to be gone.
            title = preview->windowTitle();
            tablesWhileShown = cacheTables();
            if (!shot.isEmpty())
                preview->grab().save(screenshotPath(shot));
            EXPECT_TRUE(preview->saveAsPdf(pdf));
            preview->close();
        });
        start();
        EXPECT_TRUE(previewed);
        // Without a preview no PDF was written, so the text is empty and pdftotext is not run on a
        // missing file.
        return previewed ? pdfText(pdf) : QString();
    }

    TempFolder folder;
    // The preview's title and the cache's tables as the last printAndSave found them; both stay
    // empty if no preview came up.
    QString title;
    QStringList tablesWhileShown;
};

TEST_F(StandardReportTest, PrintPreviewPrintsTheRowsShownUnderTheCaptionAndRemovesTheCacheTable)
{
    frmShipments& form = startOnTab(4);   // Late
    // Noted before printing, as the list the PDF is held against.
    const QStringList orders = shownWorkOrders();
    // Needs at least four rows, so that the comparison below has something to compare.
    ASSERT_GT(orders.size(), 3);
    const QString caption = form.windowTitle();
    ASSERT_TRUE(caption.startsWith(QStringLiteral("Late Shipments as of "))) << caption.toStdString();

    const QString text = printAndSave([&] { QTest::mouseClick(form.cmdPrint, Qt::LeftButton); }, QStringLiteral("standard-report-preview"));
    EXPECT_EQ(title, QStringLiteral("Print Preview"));
    EXPECT_TRUE(tablesWhileShown.contains(reports::ShipReportTable));
    EXPECT_TRUE(text.contains(caption)) << text.toStdString();
    for (const QString& order : orders)
        EXPECT_TRUE(text.contains(order)) << order.toStdString();
    // The totals agree with the view restated as a query of its own.
    const QString lateOnToday = QStringLiteral(
        " FROM Shipments WHERE Shipments.Late = Yes AND (Shipments.ReqShipDate = #3/4/2026# OR Shipments.ActShipDate = #3/4/2026#"
        " OR (Shipments.ActShipDate IS NULL AND Shipments.Canceled = No"
        " AND (Shipments.ReqShipDate < #3/4/2026# OR Shipments.ReqShipDate IS NULL)))");
    // Count and sum are worked out from Shipments directly, not from the window's rows, so an
    // error shared by window and report would show. The condition takes late shipments required or
    // shipped on 3/4/2026, plus those neither shipped nor canceled whose required date is earlier
    // or missing.
    EXPECT_EQ(numberAfter(text, QStringLiteral("Shipments:")), demo->lookUp(QStringLiteral("SELECT Count(*)") + lateOnToday).toLongLong());
    EXPECT_EQ(numberAfter(text, QStringLiteral("Total quantity:")),
              demo->lookUp(QStringLiteral("SELECT Sum(Quantity)") + lateOnToday).toLongLong());
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of ")));
    EXPECT_FALSE(cacheTables().contains(reports::ShipReportTable, Qt::CaseInsensitive));
    EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(StandardReportTest, TheMenuItemBringsTheWindowForwardAndPrintsTheSameReport)
{
    frmShipments& form = startOnTab(2);   // All
    const QStringList orders = shownWorkOrders();
    // Showing the truck lines first gives the print item another window to bring the shipments
    // window in front of.
    basGlobals::MainForm().findChild<QAction*>(QStringLiteral("mnuFileShowTruckLines"))->trigger();
    const QString text = printAndSave([] { basGlobals::MainForm().mnuFilePrintStandard->trigger(); });
    EXPECT_TRUE(basGlobals::MainForm().mnuFilePrintStandard->isEnabled());
    EXPECT_TRUE(text.contains(form.windowTitle()));
    for (const QString& order : orders)
        EXPECT_TRUE(text.contains(order)) << order.toStdString();
    // The list has one entry for each row, so its size is the count the report must print.
    EXPECT_EQ(numberAfter(text, QStringLiteral("Shipments:")), orders.size());
}

TEST_F(StandardReportTest, SearchResultsPrintUnderTheSearchResultsCaption)
{
    startOnTab(4);
    basGlobals::MainForm().tlbrToolbar->findChild<QAction*>(QStringLiteral("Search"))->trigger();
    auto* search = basGlobals::MainForm().findChild<frmSearch*>();
    ASSERT_NE(search, nullptr);
    // An exact match, and exactly one, so the search cannot pick up a customer whose name merely
    // contains this one.
    const QList<QListWidgetItem*> customer = search->lstCustList->findItems(QStringLiteral("Virirezuzo"), Qt::MatchExactly);
    ASSERT_EQ(customer.size(), 1);
    // Selected and current are separate states in a QListWidget; both are set, as a user's click
    // would do.
    customer.front()->setSelected(true);
    search->lstCustList->setCurrentItem(customer.front());
    QTest::mouseClick(search->cmdApplyButton, Qt::LeftButton);
    // Read after Apply, when the window shows the search's rows in place of the tab's.
    const QStringList orders = shownWorkOrders();
    ASSERT_FALSE(orders.isEmpty());
    ASSERT_EQ(shipments().windowTitle(), QStringLiteral("Search Results"));

    const QString text = printAndSave([] { basGlobals::MainForm().mnuFilePrintStandard->trigger(); });
    // The caption must begin a line, either the first or a later one; the words in the middle of a
    // line do not count.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Search Results")) || text.contains(QStringLiteral("\nSearch Results")))
        << text.toStdString();
    for (const QString& order : orders)
        EXPECT_TRUE(text.contains(order)) << order.toStdString();
    EXPECT_EQ(numberAfter(text, QStringLiteral("Shipments:")), orders.size());
    // The name is expected once in each printed row and nowhere else, so the number of occurrences
    // must equal the number of rows.
    EXPECT_EQ(text.count(QStringLiteral("Virirezuzo")), orders.size()) << "only the customer's rows";
}

TEST_F(StandardReportTest, AnEmptyViewPrintsItsTitleAndSaysThereAreNoShipments)
{
    frmShipments& form = startOnTab(5);
    // A day chosen for having no shipments; the assertion after it confirms this before anything
    // is printed.
    basGlobals::CalendarForm().calCalendar->setSelectedDate(QDate(2027, 9, 1));
    ASSERT_TRUE(shownWorkOrders().isEmpty());
    const QString text = printAndSave([&] { QTest::mouseClick(form.cmdPrint, Qt::LeftButton); });
    EXPECT_TRUE(text.contains(form.windowTitle())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("There are no shipments in this view.")));
    // A printed 0 is required: a missing total would come back as -1.
    EXPECT_EQ(numberAfter(text, QStringLiteral("Shipments:")), 0);
    EXPECT_FALSE(cacheTables().contains(reports::ShipReportTable, Qt::CaseInsensitive));
}

TEST_F(StandardReportTest, ALeftoverTableIsEmptiedAndReused)
{
    // The leftover is made before the program starts. If its row survived, STALE-999 would be in
    // the text and the count would be one too high.
    executeInCache(QStringLiteral("CREATE TABLE ShipReportTable (WorkOrder TEXT(255), Customer TEXT(255), CustomerPO TEXT(255),"
                                  " JobNum TEXT(255), [Job Description] TEXT(255), Quantity LONG, Carrier TEXT(255),"
                                  " ReqShipDate DATETIME, ActShipDate DATETIME, Late YESNO, Canceled YESNO, Comments MEMO)"));
    executeInCache(QStringLiteral("INSERT INTO ShipReportTable (WorkOrder, Quantity) VALUES ('STALE-999', 5)"));
    frmShipments& form = startOnTab(2);
    const QStringList orders = shownWorkOrders();
    // Calls the button's handler directly; the print runs the same way and still waits for the
    // preview to close.
    const QString text = printAndSave([&] { form.cmdPrint_Click(); });
    EXPECT_FALSE(text.contains(QStringLiteral("STALE-999")));
    EXPECT_EQ(numberAfter(text, QStringLiteral("Shipments:")), orders.size());
    EXPECT_FALSE(cacheTables().contains(reports::ShipReportTable, Qt::CaseInsensitive));
}

TEST_F(StandardReportTest, AFailedPrintShowsItsCodeAndLeavesNoCacheTable)
{
    TempFolder site;   // a site's folder of definitions that lacks the report
    struct Case {
        const char* what;
        // Takes the form because the missing definition is set on the report belonging to that
        // form, while the password is a setting outside it.
        std::function<void(frmShipments&)> breakIt;
        qint16 code;
        QString tail;   // after the code: a missing definition names the file looked for
    };
    const Case cases[] = {
        {"wrong report password", [](frmShipments&) { settings::WriteReportPassword(QStringLiteral("notthis")); },
         report::code::LogonRefused, {}},
        {"missing definition",
         [&](frmShipments& form) {
             // The folder must be changed before ProgramFile is called, because the path is built
             // from the folder in force at that moment; the expected message names the file inside
             // site.
             settings::SetProgramFolder(site.path());
             StandardReportOf(form).Report1.setReportFileName(settings::ProgramFile(reports::ShippingReportFile));
         },
         report::code::DefinitionNotFound, "\nReport FileName = " + site.file("shipping report.rpt")},
    };
    frmShipments& form = startOnTab(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Password and definition name are written anew for each case, so the wrong password of
        // the first round cannot be what makes the second one fail.
        settings::WriteReportPassword(QString());
        StandardReportOf(form).Report1.setReportFileName(settings::ProgramFile(reports::ShippingReportFile));
        c.breakIt(form);
        // The failure message is shown inside the click handler, so its answer has to be ready
        // beforehand.
        prompter.answer(forms::Answer::OK);
        form.cmdPrint_Click();
        // The pointer difference is the case's index, so the list must hold 1 prompt after the
        // first case and 2 after the second: one message per failed print.
        ASSERT_EQ(prompter.prompts().size(), std::size_t(&c - cases + 1));
        EXPECT_EQ(prompter.prompts().back().text, QStringLiteral("Error Printing Report, Code: %1").arg(c.code) + c.tail);
        EXPECT_EQ(openPreview(), nullptr);
        EXPECT_FALSE(cacheTables().contains(reports::ShipReportTable, Qt::CaseInsensitive));
    }
    // The setting is cleared before the temporary folder it names goes out of scope.
    settings::SetProgramFolder({});
}

TEST_F(StandardReportTest, ThePreviewPagesAndZooms)
{
    // Enough of today's shipments for several pages.
    demo->execute(QStringLiteral("INSERT INTO Shipments (WorkOrder, Customer, JobNum, Quantity, ReqShipDate, OKToShip, Canceled, Late)"
                                 " SELECT WorkOrder, Customer, JobNum, Quantity, #3/4/2026#, Yes, No, No FROM Shipments"));
    // Started after the insert, so the view is loaded with the added rows.
    frmShipments& form = startOnTab(2);
    whilePrinting([] {
        report::PreviewWindow* preview = openPreview();
        ASSERT_NE(preview, nullptr);
        // As it opens, the page fills the width it is shown in, not the room it had when made.
        const auto fillsTheWidth = [preview] {
            // Accepts more than nine tenths of the visible width: in a viewport 1000 pixels wide
            // the page must exceed 900. Multiplying first matters, as 9 / 10 alone would be 0 in
            // whole numbers.
            return preview->pageImage->pixmap().width() > preview->pageArea->viewport()->width() * 9 / 10;
        };
        EXPECT_TRUE(fillsTheWidth()) << preview->pageImage->pixmap().width();
        preview->resize(1000, 760);
        // Lets the resize take effect before the page is measured again.
        QCoreApplication::processEvents();
        EXPECT_TRUE(fillsTheWidth()) << preview->pageImage->pixmap().width();
        const QString pages = preview->lblPage->text();
        ASSERT_TRUE(pages.startsWith(QStringLiteral("Page 1 of "))) << pages.toStdString();
        // "Page 1 of " is 10 characters long, so "Page 1 of 7" leaves 7. Paging needs at least two
        // pages, hence the assertion that follows.
        const int count = pages.mid(10).toInt();
        ASSERT_GT(count, 1);
        EXPECT_FALSE(preview->cmdPrevious->isEnabled());
        QTest::mouseClick(preview->cmdNext, Qt::LeftButton);
        EXPECT_EQ(preview->lblPage->text(), QStringLiteral("Page 2 of %1").arg(count));
        QTest::mouseClick(preview->cmdLast, Qt::LeftButton);
        // currentPage counts from 0 and the label from 1, so the last of 7 pages is 6.
        EXPECT_EQ(preview->currentPage(), count - 1);
        EXPECT_FALSE(preview->cmdNext->isEnabled());
        QTest::mouseClick(preview->cmdFirst, Qt::LeftButton);
        EXPECT_EQ(preview->currentPage(), 0);
        preview->setZoom(QStringLiteral("Fit Page"));
        const double fitPage = preview->scale();
        preview->setZoom(QStringLiteral("Fit Width"));
        // Fitting the whole page is bound by height as well as width, so it should not give the
        // larger scale; the one per cent leaves room for two nearly equal results.
        EXPECT_GT(preview->scale(), fitPage * 0.99);
        preview->grab().save(screenshotPath(QStringLiteral("standard-report-fit-width")));
        preview->setZoom(QStringLiteral("200%"));
        // The scale is in pixels per point: at 96 pixels and 72 points to the inch, 200% is 2 * 96
        // / 72 = 2.667. A page 612 points wide would then be 1632 pixels across.
        EXPECT_DOUBLE_EQ(preview->scale(), 2.0 * 96.0 / 72.0);
        EXPECT_GT(preview->pageImage->pixmap().width(), 1500);
        preview->close();
    });
    // Returns once the check has closed the preview, so the cache is looked at after the print has
    // cleaned up.
    form.cmdPrint_Click();
    EXPECT_FALSE(cacheTables().contains(reports::ShipReportTable, Qt::CaseInsensitive));
}

} // namespace
