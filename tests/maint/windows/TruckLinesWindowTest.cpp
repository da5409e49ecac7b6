/*
 * Works the truck lines window inside the frame with real clicks and typing, and compares what the
 * grid shows with what the TruckLines table holds. Each test starts with openAs(), which sets the
 * account and shows the window; click() and type() then act on the grid, and storedCount() and
 * storedName() read the table. Typed text stays in the grid until Update, leaving the row or
 * closing the window writes it, so several tests look at the table both before and after that
 * step. The account decides whether Update and Delete are available at all.
 */
#include "ProgramRun.h"
#include "ProgramTest.h"
#include "app/MaintWindows.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "forms/GridInput.h"
#include "maint/frmTruckLines.h"
#include "platform/forms/Column.h"
#include "platform/forms/DataGrid.h"
#include "platform/engine/DBEngine.h"
#include "platform/forms/DataSource.h"
#include "shipments/frmShipments.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The help expected in the status bar for column 0; the next one is for column 1.
const QString AbbreviationHelp = QStringLiteral("Enter a short (3 or 4 letter) abbreviation for this truck line.");
const QString NameHelp = QStringLiteral("Enter the full name of the truck line plus any payment modifiers, e.g. /Collect.");

// The demo book's truck lines come sorted by abbreviation: AAA, ABF, ABFP, CNWY, CPU, EST,
// FDXF, ODFL, RDWY, SAIA, UPS, YRC.
constexpr int DemoTruckLines = 12;

// Rows count from 0, so the demo lines are rows 0 to 11 and DemoTruckLines, used as a row number,
// is the new-row line beneath them.
class TruckLinesWindowTest : public ProgramTest {
protected:
    // The frame, initialized and signed in as the login dialog signs in (the account becomes
    // the engine's default), shows the window.
    frmTruckLines& openAs(const QString& account)
    {
        // The account is set before the window is asked for, because its buttons depend on what
        // that account may do.
        frmMain& main = frame();
        basGlobals::Engine().setDefaultUser(account);
        basGlobals::Engine().setDefaultPassword(account);
        main.show();
        QApplication::setActiveWindow(&main);
        // Activation comes from the window system some time after the request, so the test waits
        // for it before sending clicks and keys.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
        frmTruckLines& window = TruckLinesForm();
        main.showChildWindow(window);
        return window;
    }

    static frmMain& frame() { return basGlobals::MainForm(); }
    // Asked for anew on each call, since a closed window is replaced by a new one the next time.
    static frmTruckLines& form() { return TruckLinesForm(); }
    static forms::DataGrid& grid() { return *form().TDBGrid1; }
    // The form's parent is its MDI subwindow only once showChildWindow() has placed it, so
    // openAs() must come first.
    static QMdiSubWindow& child() { return *qobject_cast<QMdiSubWindow*>(form().parentWidget()); }
    static QString statusText() { return frame().sbStatus->currentMessage(); }

    static QString text(int row, int column) { return grid().model()->index(row, column).data().toString(); }
    static void click(int row, int column) { clickCell(grid(), row, column); }
    static void type(int row, int column, const QString& typed) { typeIntoCell(grid(), row, column, typed); }

    // The condition goes into the SQL as it stands; "True" counts the whole table.
    qint64 storedCount(const QString& condition) const
    {
        return demo->lookUp("SELECT Count(*) FROM TruckLines WHERE " + condition).toLongLong();
    }
    QString storedName(const QString& abbreviation) const
    {
        return demo->lookUp("SELECT TruckLineName FROM TruckLines WHERE TruckLineAbbr = '" + abbreviation + "'").toString();
    }
};

TEST_F(TruckLinesWindowTest, ShowsTheTruckLinesCentredOverTheFrame)
{
    frmTruckLines& window = openAs("shipping");

    EXPECT_EQ(window.windowTitle(), "Available Trucking Lines");
    EXPECT_EQ(child().windowTitle(), "Available Trucking Lines");
    EXPECT_EQ(grid().model()->headerData(0, Qt::Horizontal).toString(), "Abbreviation");
    EXPECT_EQ(grid().model()->headerData(1, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(grid().model()->rowCount(), DemoTruckLines + 1);   // and the new-row line
    EXPECT_EQ(text(0, 0), "AAA");
    EXPECT_EQ(text(0, 1), "AAA Cooper Transportation/Collect");
    EXPECT_EQ(window.datTruckLines->caption(), "AAA Cooper Transportation/Collect");
    EXPECT_TRUE(window.cmdUpdate->isEnabled());
    EXPECT_TRUE(window.cmdDelete->isEnabled());
    EXPECT_TRUE(window.cmdClose->isEnabled());

    // Centred as the frame measures itself; the window fits, so nothing is clamped.
    const QRect owner = frame().frameGeometry();
    const QRect placed = child().geometry();
    EXPECT_LE(std::abs(placed.center().x() - owner.center().x()), 1);
    EXPECT_LE(std::abs(placed.center().y() - owner.center().y()), 1);
    shell_test::saveScreenshot(frame(), "truck-lines-window");
}

TEST_F(TruckLinesWindowTest, MovingThroughTheRowsShowsEachNameAndColumnHelp)
{
    openAs("shipping");

    // Row 2 is ABFP and row 4 is CPU. The caption follows the row and the status bar follows the
    // column, so the two clicks change both.
    click(2, 1);
    EXPECT_EQ(form().datTruckLines->caption(), "ABF Freight/Prepaid");
    EXPECT_EQ(statusText(), NameHelp);
    click(4, 0);
    EXPECT_EQ(form().datTruckLines->caption(), "Customer Pick-Up");
    EXPECT_EQ(statusText(), AbbreviationHelp);
    QTest::mouseClick(form().datTruckLines->findChild<QWidget*>("moveLast"), Qt::LeftButton);
    EXPECT_EQ(form().datTruckLines->caption(), "YRC Freight/Collect");

    // The new-row line has no name: the caption stays.
    click(DemoTruckLines, 1);
    EXPECT_EQ(form().datTruckLines->caption(), "YRC Freight/Collect");
    EXPECT_EQ(statusText(), NameHelp);
}

TEST_F(TruckLinesWindowTest, ActivationShowsTheHelpOfTheCurrentColumn)
{
    openAs("shipping");
    click(1, 1);
    auto* other = new QWidget;
    frame().addChildWindow(other);
    frame().showChildWindow(*other);
    // Activating a window that is already active would change nothing, so the other window must
    // really have taken over first.
    ASSERT_NE(frame().mdiArea()->activeSubWindow(), &child());
    // With the message gone, the help found below can only have come from the activation.
    frame().sbStatus->clearMessage();

    frame().mdiArea()->setActiveSubWindow(&child());

    EXPECT_EQ(statusText(), NameHelp);
}

TEST_F(TruckLinesWindowTest, ATruckLineAddedInTheLastRowIsWrittenByUpdate)
{
    openAs("shipping");

    type(DemoTruckLines, 0, "FXF");
    type(DemoTruckLines, 1, "FedEx Freight/Collect");
    // Both cells are filled, yet nothing is in the table until Update is clicked.
    EXPECT_EQ(storedCount("TruckLineAbbr = 'FXF'"), 0);
    QTest::mouseClick(form().cmdUpdate, Qt::LeftButton);

    EXPECT_EQ(storedName("FXF"), "FedEx Freight/Collect");
    EXPECT_EQ(storedCount("True"), DemoTruckLines + 1);
}

TEST_F(TruckLinesWindowTest, AnEditedNameIsWrittenWhenTheRowIsLeft)
{
    openAs("shipping");

    type(4, 1, "Customer Pick-Up/Will Call");
    EXPECT_EQ(storedName("CPU"), "Customer Pick-Up");
    // Moving from row 4 to row 5 is what writes the edit; the line above shows that the old name
    // was still stored until then.
    click(5, 1);

    EXPECT_EQ(storedName("CPU"), "Customer Pick-Up/Will Call");
    EXPECT_EQ(text(4, 1), "Customer Pick-Up/Will Call");
}

TEST_F(TruckLinesWindowTest, DeleteRemovesTheCurrentRowWithoutAsking)
{
    openAs("shipping");
    const QVariant shipmentsOnYrc = demo->lookUp("SELECT Count(*) FROM Shipments WHERE Carrier = 'YRC'");
    // Without shipments on this carrier, the unchanged count at the end would prove nothing.
    ASSERT_GT(shipmentsOnYrc.toInt(), 0);

    click(DemoTruckLines - 1, 0);
    QTest::mouseClick(form().cmdDelete, Qt::LeftButton);

    EXPECT_TRUE(prompter.prompts().empty());
    EXPECT_EQ(storedCount("TruckLineAbbr = 'YRC'"), 0);
    EXPECT_EQ(storedCount("True"), DemoTruckLines - 1);
    // Eleven lines are left, plus the new-row line.
    EXPECT_EQ(grid().model()->rowCount(), DemoTruckLines);
    // Shipments keep the carrier code of a deleted truck line; the delete does not spread to them.
    EXPECT_EQ(demo->lookUp("SELECT Count(*) FROM Shipments WHERE Carrier = 'YRC'"), shipmentsOnYrc);
}

TEST_F(TruckLinesWindowTest, DeleteWaitsForATruckLineOnTheNewRowLine)
{
    openAs("shipping");

    click(DemoTruckLines, 0);
    EXPECT_FALSE(form().cmdDelete->isEnabled());
    type(DemoTruckLines, 0, "FXF");
    // A half-typed row is not in the table yet, so there is still nothing to delete. Only after
    // Update does the row count as a truck line.
    EXPECT_FALSE(form().cmdDelete->isEnabled());
    type(DemoTruckLines, 1, "FedEx Freight/Collect");
    QTest::mouseClick(form().cmdUpdate, Qt::LeftButton);
    EXPECT_TRUE(form().cmdDelete->isEnabled());

    QTest::mouseClick(form().cmdDelete, Qt::LeftButton);
    EXPECT_EQ(storedCount("TruckLineAbbr = 'FXF'"), 0);
    // Back to 12: the row just added was the current one, and it alone was removed.
    EXPECT_EQ(storedCount("True"), DemoTruckLines);
}

TEST_F(TruckLinesWindowTest, AReadOnlyAccountSeesUpdateAndDeleteDisabled)
{
    frmTruckLines& window = openAs("sales");

    // The new-row line is there only when the grid allows adding, so it is taken off the count
    // only in that case.
    EXPECT_EQ(grid().model()->rowCount() - (grid().AllowAddNew() ? 1 : 0), DemoTruckLines);
    EXPECT_FALSE(window.cmdUpdate->isEnabled());
    EXPECT_FALSE(window.cmdDelete->isEnabled());
    EXPECT_TRUE(window.cmdClose->isEnabled());
    shell_test::saveScreenshot(child(), "truck-lines-read-only");
}

TEST_F(TruckLinesWindowTest, ClosingOffersTheNewTruckLineInTheShipmentsGrid)
{
    openAs("shipping");
    type(DemoTruckLines, 0, "FXF");
    type(DemoTruckLines, 1, "FedEx Freight/Collect");
    // Becomes null by itself when the window is destroyed, which a plain pointer could not show.
    QPointer<frmTruckLines> closing(&form());

    QTest::mouseClick(form().cmdClose, Qt::LeftButton);
    // A window deleted with deleteLater goes only when its deferred delete event is handled. The
    // test runs no event loop of its own, so it delivers those events by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(storedName("FXF"), "FedEx Freight/Collect");   // the row being added was written first
    forms::DataGrid& shipmentsGrid = *shipments().TDBGrid1;
    const forms::Column* truckLine = nullptr;
    for (int column = 0; column < shipmentsGrid.columnCount(); ++column) {
        // Found by its data field rather than by position, so moving the column does not break the
        // test.
        if (shipmentsGrid.Columns(column).DataField() == "Carrier")
            truckLine = &shipmentsGrid.Columns(column);
    }
    ASSERT_NE(truckLine, nullptr);
    // The shipments grid must have its carrier list renewed by the close: the new code now shows
    // its full name, and the list has 13 entries.
    EXPECT_EQ(truckLine->ValueItems().displayFor("FXF"), "FedEx Freight/Collect");
    EXPECT_EQ(truckLine->ValueItems().items().size(), size_t(DemoTruckLines + 1));

    // Opened again, it is a new window with the new line.
    EXPECT_NE(&TruckLinesForm(), closing.data());
    // Twelve demo lines, the added one and the new-row line make 14.
    EXPECT_EQ(grid().model()->rowCount(), DemoTruckLines + 2);
}

TEST_F(TruckLinesWindowTest, ARowTheFileRefusesKeepsTheWindowOpen)
{
    openAs("shipping");
    // ABF already stands in row 1, so closing tries to write the new row and is refused.
    type(DemoTruckLines, 0, "ABF");   // taken
    type(DemoTruckLines, 1, "Another ABF");
    prompter.answer(forms::Answer::OK);

    QTest::mouseClick(form().cmdClose, Qt::LeftButton);
    // Delivers any pending delete, so a window that was wrongly set to go would be gone before the
    // checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(prompter.prompts().size(), 1u);
    EXPECT_EQ(prompter.prompts().front().icon, forms::Icon::Exclamation);
    EXPECT_TRUE(child().isVisible());
    // What was typed is still in the grid to be corrected, while the stored ABF keeps its own
    // name.
    EXPECT_EQ(text(DemoTruckLines, 1), "Another ABF");
    EXPECT_EQ(storedName("ABF"), "ABF Freight/Collect");
    EXPECT_EQ(storedCount("True"), DemoTruckLines);
}

} // namespace
