// The standard shipping report of the program on a shipments database on the server: Print
// Preview copies the server's rows the window shows into the local report cache database,
// the report logs on as the reports' account of the server and prints them under the
// window's caption into the preview, saved as PDF, and the cache table is removed afterwards.

#include "ReportOutput.h"
#include "ServerProgramTest.h"
#include "Screenshots.h"
#include "TempFolder.h"

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "platform/preview/PreviewWindow.h"
#include "reports/StandardReport.h"
#include "shipments/frmShipments.h"

#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

constexpr int LateTab = 4;

// Late rows of the Late tab's view on today, restated on the server.
const QString LateOnToday = QStringLiteral(
    " FROM \"Shipments\" WHERE \"Late\" <> 0 AND (\"ReqShipDate\" = $1 OR \"ActShipDate\" = $1"
    " OR (\"ActShipDate\" IS NULL AND (\"Canceled\" <> 0 OR \"ReqShipDate\" < $1 OR \"ReqShipDate\" IS NULL)))");

using ServerReportTest = ServerProgramTest;

} // namespace

TEST_F(ServerReportTest, PrintPreviewPrintsTheServersRowsOfTheViewUnderItsCaption)
{
    frmShipments& form = startShipping();
    form.tsTab->setCurrentIndex(LateTab - 1);
    const QString caption = form.windowTitle();
    ASSERT_EQ(caption, "Late Shipments as of Wednesday, March 4, 2026");
    const QStringList orders = book->rows(QStringLiteral("SELECT \"WorkOrder\"") + LateOnToday, {today().startOfDay()});
    ASSERT_GT(orders.size(), 3);

    TempFolder folder;
    const QString pdf = folder.file(QStringLiteral("preview.pdf"));
    QStringList tablesWhileShown;
    bool previewed = false;
    whilePrinting([&] {
        report::PreviewWindow* preview = openPreview();
        previewed = true;
        tablesWhileShown = cacheTables();
        preview->grab().save(screenshotPath(QStringLiteral("server-standard-report-preview")));
        EXPECT_TRUE(preview->saveAsPdf(pdf));
        preview->close();
    });
    QTest::mouseClick(form.cmdPrint, Qt::LeftButton);

    ASSERT_TRUE(previewed) << prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(prompter.prompts().empty()) << prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(tablesWhileShown.contains(reports::ShipReportTable));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(caption)) << text.toStdString();
    for (const QString& order : orders)
        EXPECT_TRUE(text.contains(order)) << order.toStdString();
    EXPECT_EQ(numberAfter(text, QStringLiteral("Shipments:")), orders.size());
    EXPECT_EQ(numberAfter(text, QStringLiteral("Total quantity:")),
              book->lookUp(QStringLiteral("SELECT sum(\"Quantity\")") + LateOnToday, {today().startOfDay()}).toLongLong());
    EXPECT_FALSE(cacheTables().contains(reports::ShipReportTable, Qt::CaseInsensitive));
}
