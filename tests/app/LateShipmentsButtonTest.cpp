// The late shipments report from the shipments window's button of the running program: the
// frame hands the command the window's database and the firm's name.

#include "ProgramTest.h"
#include "WorkbookReader.h"
#include "reports/LateShipmentsFile.h"
#include "reports/WorkbookOpening.h"
#include "settings/SettingsStore.h"
#include "shipments/frmShipments.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

using LateShipmentsButtonTest = ProgramTest;

TEST_F(LateShipmentsButtonTest, TheButtonBuildsTheWorkbookOfTheShipmentsDatabase)
{
    startAs("shipping", "shipping");
    // Reports left from an earlier run are removed, so the workbook read below must come from this
    // click.
    QDir(reports::DocumentsFolder()).removeRecursively();
    TempFolder opened;
    // A copy command stands in for the spreadsheet program. Opening the report then places a copy
    // in the temporary folder, which shows that the program was started with the right file. The
    // quotes keep a path with spaces in one piece.
    settings::WriteSetting("Tarvelo", reports::ReportsSection, reports::SpreadsheetProgramKey,
                           QString("cp -t \"%1\"").arg(opened.path()));
    // The answers are queued before the click, because the prompts come up while mouseClick is
    // still running. They are used in this order: yes, first day, last day, and OK for the closing
    // message.
    prompter.answer(forms::Answer::Yes);
    prompter.answerInput("3/1/2026");
    prompter.answerInput("3/31/2026");
    prompter.answer(forms::Answer::OK);
    QPushButton* button = shipments().cmdLateShipmentReport;
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(prompter.texts().last(), "Your report is complete.");

    const QString name = "Late Shipments Report 2026-03-01 to 2026-03-31.xlsx";
    const QString copy = QDir(opened.path()).filePath(name);
    // The copying runs in a process of its own, so the test looks for the file up to 200 times, 50
    // milliseconds apart, about ten seconds at most.
    for (int wait = 0; wait < 200 && !QFileInfo::exists(copy); ++wait)
        QTest::qWait(50);
    ASSERT_TRUE(QFileInfo::exists(copy));
    const QJsonObject book = readWorkbook(QDir(reports::DocumentsFolder()).filePath(name));
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(cells["A1"]["value"].toString(), demo->lookUp("SELECT CompanyName FROM CompanyInfo").toString());
    // The sheet has one line for each different required date that has shipments not canceled, so
    // this count gives the number of day lines.
    const int days = demo->lookUp("SELECT Count(*) FROM (SELECT DISTINCT ReqShipDate FROM Shipments WHERE ReqShipDate"
                                  " BETWEEN #3/1/2026# AND #3/31/2026# AND Canceled = No)").toInt();
    // With no shipments in March the checks below would compare an empty report.
    ASSERT_GT(days, 0);
    // The day lines begin at row 8 and the totals follow directly: 20 days fill rows 8 to 27, and
    // the totals stand in row 28.
    const QString totals = QString::number(8 + days);
    EXPECT_EQ(cells["A" + totals]["value"].toString(), "Totals");
    EXPECT_EQ(cells["B" + totals]["cached"].toInt(),
              demo->lookUp("SELECT Count(*) FROM Shipments WHERE ReqShipDate BETWEEN #3/1/2026# AND #3/31/2026#"
                           " AND Canceled = No").toInt());
    EXPECT_EQ(cells["C" + totals]["cached"].toInt(),
              demo->lookUp("SELECT Count(*) FROM Shipments WHERE ReqShipDate BETWEEN #3/1/2026# AND #3/31/2026#"
                           " AND Canceled = No AND Late = Yes").toInt());
    // Freezing at A8 keeps the seven rows above the first day in view.
    EXPECT_EQ(book["frozen"].toString(), "A8");
}
