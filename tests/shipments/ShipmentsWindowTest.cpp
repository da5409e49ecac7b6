/*
 * Checks the shipments window as a part of the running frame: its controls, lists and layout, its
 * place beside the calendar, and how it works with the Edit menu and status bar. The tests send
 * real key, resize, activation and close events and read the widgets afterwards, since much of the
 * behaviour runs through Qt's events. Edits are typed into live grid cells and then dropped, so
 * that no half-made change is left when the program ends. The last tests close the window or the
 * whole program and start it again to see what is kept.
 */
#include "ShipmentsTest.h"

#include "ProgramRun.h"

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "maint/frmCalendarForm.h"
#include "platform/engine/Recordset.h"
#include "platform/forms/DataDropDown.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Twips.h"
#include "shipments/frmShipments.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using forms::pixelsToTwips;
using forms::twipsToPixels;

namespace {

class ShipmentsWindowTest : public ShipmentsTest {
protected:
    // The form's parent is the MDI child window that carries its frame. The cast is used without a
    // check, so the form must be standing inside the main window.
    static QMdiSubWindow& childWindow() { return *qobject_cast<QMdiSubWindow*>(shipments().parentWidget()); }
    static QString statusText() { return basGlobals::MainForm().sbStatus->currentMessage(); }
    // Closing an accepted window only posts its deletion, which is delivered here so the caller
    // can ask at once whether the form is still loaded. When the close is refused, the form stays.
    static void closeWindow()
    {
        childWindow().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(ShipmentsWindowTest, ControlsCarryTheirCaptionsAndTabOrder)
{
    frmShipments& form = startShipping();
    // The ampersands are part of the text: each marks the letter that works with Alt.
    const std::vector<std::pair<QPushButton*, QString>> buttons = {
        {form.cmdLateShipmentReport, "&Late Shipments Report"}, {form.cmdShipPlusMinus, "&Ship +/-..."},
        {form.cmdPrint, "&Print Preview"}, {form.cmdRefresh, "&Refresh"}, {form.cmdMove, "&Move..."},
        {form.cmdDelete, "&Cancel Ship"}, {form.cmdUpdate, "&Update"}};
    for (const auto& [button, caption] : buttons)
        EXPECT_EQ(button->text(), caption) << button->objectName().toStdString();

    const QStringList tabs = {"Today", "All", "Scheduled", "Late", "Shipped", "Canceled"};
    const QStringList tips = {"Today's shipments", "All shipments, regardless of status", "On-time scheduled shipments only",
                              "Late shipments only", "Only shipments that have already been shipped",
                              "Canceled shipments only"};
    ASSERT_EQ(form.tsTab->count(), 6);
    for (int tab = 0; tab < 6; ++tab) {
        EXPECT_EQ(form.tsTab->tabText(tab), tabs[tab]);
        EXPECT_EQ(form.tsTab->tabToolTip(tab), tips[tab]);
    }

    QStringList order;
    QWidget* widget = form.tsTab;
    // Follows Qt's focus chain from the tab strip for nine stops. Widgets that take no focus or
    // are hidden within the form are passed over, as the Tab key would pass them.
    for (int step = 0; step < 9; ++step, widget = widget->nextInFocusChain()) {
        // isVisibleTo asks whether the widget would show if the form did, so the result does not
        // depend on the form being on screen.
        while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(&form))
            widget = widget->nextInFocusChain();
        order << widget->objectName();
    }
    EXPECT_EQ(order, QStringList({"tsTab", "TDBGrid1", "cmdUpdate", "cmdDelete", "cmdMove", "cmdRefresh", "cmdPrint",
                                  "cmdShipPlusMinus", "cmdLateShipmentReport"}));
}

TEST_F(ShipmentsWindowTest, GridColumnsShowTheShipmentViewWithTheirListsAndDefaults)
{
    frmShipments& form = startShipping();
    const QStringList captions = {"Work Order#", "Customer", "Customer PO#", "Job #", "Orvanta Part Description",
                                  "Quantity", "Truck Line", "Invoice#", "Scheduled Ship Date", "Actual Ship Date",
                                  "Parts/Box", "Boxes/Skid", "Box Weight", "Box Type", "PCF Code", "Late?", "Due to?",
                                  "Canceled?", "Ship OK?", "Comments"};
    ASSERT_EQ(grid().columnCount(), 20);
    for (int column = 0; column < 20; ++column)
        EXPECT_EQ(grid().model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
    EXPECT_EQ(grid().Columns(8).NumberFormat(), "Short Date");
    EXPECT_EQ(grid().Columns(9).NumberFormat(), "Short Date");
    // The grid holds these flags as -1 and 0 and shows words for them. A new row starts as not
    // late, not canceled and OK to ship.
    for (const auto& [column, preset] : {std::pair{15, "No"}, {17, "No"}, {18, "Yes"}}) {
        EXPECT_EQ(grid().Columns(column).DefaultValue(), preset) << column;
        EXPECT_EQ(grid().Columns(column).displayText(-1), "Yes") << column;
        EXPECT_EQ(grid().Columns(column).displayText(0), "No") << column;
    }
    EXPECT_EQ(grid().Columns(3).DropDown(), form.tdbdJobNum);
    EXPECT_TRUE(grid().AllowAddNew());
    // Checks the model when it is made and again on each change signal while in scope. In this
    // mode it reports faults as warnings and does not fail the test.
    QAbstractItemModelTester tester(grid().model(), QAbstractItemModelTester::FailureReportingMode::Warning);

    // The lists come from the database: truck lines and late reasons show their names.
    const std::shared_ptr<engine::Recordset> rows = form.Data1->Recordset();
    // AbsolutePosition counts from 0, so it is also the grid row of the record.
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
        const int row = int(rows->AbsolutePosition());
        const QVariant carrier = rows->Fields("Carrier").Value();
        const QVariant reason = rows->Fields("LateReasonID").Value();
        // A null carrier or late reason has no name to look up, so such cells are not compared.
        if (!carrier.isNull()) {
            EXPECT_EQ(text(row, 6), demo->lookUp(QStringLiteral("SELECT TruckLineName FROM TruckLines WHERE TruckLineAbbr = '%1'")
                                                     .arg(carrier.toString())).toString());
        }
        if (!reason.isNull()) {
            EXPECT_EQ(text(row, 16), demo->lookUp(QStringLiteral("SELECT LateReasonDescription FROM LateReasons"
                                                                 " WHERE LateReasonID = %1").arg(reason.toInt())).toString());
        }
    }
}

TEST_F(ShipmentsWindowTest, LoadingTheListsAgainKeepsEachEntryOnce)
{
    startShipping();
    basGlobals::LoadTruckLines();
    basGlobals::LoadLateReasons();
    // The lists were already filled at the start. Had the second loading added to them, the counts
    // would be twice those of the tables.
    EXPECT_EQ(qsizetype(grid().Columns(6).ValueItems().items().size()), demo->lookUp("SELECT Count(*) FROM TruckLines").toLongLong());
    EXPECT_EQ(qsizetype(grid().Columns(16).ValueItems().items().size()), demo->lookUp("SELECT Count(*) FROM LateReasons").toLongLong());
    EXPECT_EQ(grid().Columns(6).ValueItems().Presentation(), forms::ValuePresentation::ComboBox);
}

TEST_F(ShipmentsWindowTest, TheJobListOffersEveryJobBesideTheJobColumns)
{
    frmShipments& form = startShipping();
    EXPECT_EQ(form.datJobList->Recordset()->RecordCount(), demo->lookUp("SELECT Count(*) FROM [Job Lookup Table]").toLongLong());
    EXPECT_EQ(form.tdbdJobNum->ListField(), "Job Number");
    EXPECT_EQ(form.tdbdJobNum->DataField(), "Job Number");
    EXPECT_FALSE(form.tdbdJobNum->horizontalHeader()->isVisibleTo(form.tdbdJobNum));
    // The list has no header and copies the widths of grid columns 3 and 4, so its two columns
    // line up with those they fill.
    EXPECT_DOUBLE_EQ(form.tdbdJobNum->Columns(0).Width(), grid().Columns(3).Width());
    EXPECT_DOUBLE_EQ(form.tdbdJobNum->Columns(1).Width(), grid().Columns(4).Width());
}

TEST_F(ShipmentsWindowTest, TheWindowStandsBesideTheCalendar)
{
    startShipping();
    const QWidget& calendar = *basGlobals::CalendarForm().parentWidget();
    const QSize inner = basGlobals::MainForm().mdiArea()->viewport()->size();
    const QRect placed = childWindow().geometry();
    // The window starts where the calendar ends and takes the rest of the MDI area, so the two
    // widths add up to the viewport's.
    EXPECT_EQ(placed.left(), calendar.width());
    EXPECT_EQ(placed.top(), 0);
    EXPECT_EQ(placed.width(), inner.width() - calendar.width());
    EXPECT_EQ(placed.height(), inner.height());
}

TEST_F(ShipmentsWindowTest, ButtonsLineUpFromTheRightEdgeAndTheGridFillsTheRest)
{
    frmShipments& form = startShipping();
    // One roomy size and one too narrow for all seven buttons, so the same layout rules are
    // checked with and without overflow.
    for (const QSize size : {QSize(900, 520), QSize(420, 300)}) {
        childWindow().resize(size);
        const int clientWidth = form.width();
        int right = clientWidth;
        // Listed from right to left, since each button's place follows from the one before it.
        for (QPushButton* button : {form.cmdUpdate, form.cmdDelete, form.cmdMove, form.cmdRefresh, form.cmdPrint,
                                    form.cmdShipPlusMinus, form.cmdLateShipmentReport}) {
            // QRect::right() is the last pixel inside, hence the 1 added: a button at x 800 and
            // 100 wide has right() 899 and ends at 900.
            EXPECT_EQ(button->geometry().right() + 1, right) << button->objectName().toStdString();
            EXPECT_EQ(button->y() + button->height(), form.height()) << button->objectName().toStdString();
            // The designed width, or wider where the caption needs it to be read whole.
            const int designed = twipsToPixels(button == form.cmdLateShipmentReport ? 1815 : 1095, Qt::Horizontal);
            // Captions depend on the font, so a button may grow beyond its designed width, but
            // only by as much as its text needs.
            EXPECT_GE(button->width(), designed);
            // The ampersand is taken out because it is not drawn. If the button is wider than
            // designed, less than 20 pixels may be left around the text.
            EXPECT_TRUE(button->width() == designed
                        || button->width() - button->fontMetrics().horizontalAdvance(button->text().remove('&')) < 20);
            EXPECT_GT(button->width() - button->fontMetrics().horizontalAdvance(button->text().remove('&')), 6)
                << button->objectName().toStdString() << " reads whole";
            // The next button ends 105 twips to the left of this one, which is 7 pixels at 96 dpi.
            right = button->x() - twipsToPixels(105, Qt::Horizontal);
        }
        // The tab strip is the background of the grid and the data bar: it spans the full width
        // and ends 105 twips above the buttons.
        EXPECT_EQ(form.tsTab->geometry(), QRect(0, 0, clientWidth, form.cmdUpdate->y() - twipsToPixels(105, Qt::Vertical)));
        EXPECT_EQ(form.Data1->width(), clientWidth - twipsToPixels(210, Qt::Horizontal));
        EXPECT_EQ(form.Data1->geometry().bottom() + 1, form.tsTab->height() - twipsToPixels(105, Qt::Vertical));
        // The grid fills what is left between the tabs' captions, 360 twips down, and the top of
        // the data bar. A change to either moves its height.
        EXPECT_EQ(form.TDBGrid1->geometry(),
                  QRect(twipsToPixels(120, Qt::Horizontal), twipsToPixels(360, Qt::Vertical), form.Data1->width(),
                        form.Data1->y() - twipsToPixels(360, Qt::Vertical)));
    }
    // On a narrow window the leftmost buttons go past the left edge.
    EXPECT_LT(form.cmdLateShipmentReport->x(), 0);
}

TEST_F(ShipmentsWindowTest, AWindowMadeTooSmallSnapsBackInTheDimensionThatWasTooSmall)
{
    startShipping();
    const int minimumWidth = twipsToPixels(4365, Qt::Horizontal), minimumHeight = twipsToPixels(2550, Qt::Vertical);
    // At 96 dpi the minimum is 291 by 170 pixels. Asking for 251 by 230 gives 291 by 230: only the
    // width is put right, and the height that was large enough stays.
    childWindow().resize(minimumWidth - 40, minimumHeight + 60);
    EXPECT_EQ(childWindow().size(), QSize(minimumWidth, minimumHeight + 60));
    childWindow().resize(minimumWidth + 30, minimumHeight - 50);
    EXPECT_EQ(childWindow().size(), QSize(minimumWidth + 30, minimumHeight));
}

TEST_F(ShipmentsWindowTest, ActivationOffersTheEditMenuAndTheColumnsHelp)
{
    frmShipments& form = startShipping();
    frmMain& frame = basGlobals::MainForm();
    QMdiArea& area = *frame.mdiArea();
    ASSERT_EQ(area.activeSubWindow(), &childWindow());
    EXPECT_TRUE(frame.mnuEdit->menuAction()->isEnabled());
    EXPECT_EQ(statusText(), "Orvanta Work Order #");

    // The Edit menu belongs to the shipments window, so it goes off when the calendar becomes
    // active.
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(basGlobals::CalendarForm().parentWidget()));
    EXPECT_FALSE(frame.mnuEdit->menuAction()->isEnabled());

    // Switched on while the window is inactive. Activation must work the state out afresh, and
    // with nothing typed Update goes off again on both the button and the menu.
    basGlobals::EnableCommand(basGlobals::UpdateCommand, true);
    area.setActiveSubWindow(&childWindow());
    EXPECT_TRUE(frame.mnuEdit->menuAction()->isEnabled());
    EXPECT_FALSE(form.cmdUpdate->isEnabled());
    EXPECT_FALSE(frame.mnuEditApply->isEnabled());
}

TEST_F(ShipmentsWindowTest, MovingToAColumnShowsItsHelp)
{
    // Gives the Canceled tab a row for March 4, without which there would be no cell to move to.
    demo->execute("INSERT INTO Shipments (WorkOrder, ReqShipDate, ActShipDate, Late, Canceled, OKToShip)"
                  " VALUES ('CANCELED TODAY', #3/9/2026#, #3/4/2026#, No, Yes, No)");
    startShipping();
    ASSERT_GT(rowCount(), 1);
    makeCurrent(1, 2);
    EXPECT_EQ(statusText(), "Customer's Purchase Order Number");
    makeCurrent(1, 9);
    EXPECT_EQ(statusText(), "Actual date the order was shipped (Only enter at ship time)");
    selectTab(6);
    ASSERT_GT(rowCount(), 0);
    // Column 9 may still be current from before, and then moving to it would be no move. Going to
    // column 8 first makes sure the column changes and its help is shown.
    makeCurrent(0, 8);
    makeCurrent(0, 9);
    EXPECT_EQ(statusText(), "Actual date the order was canceled.");
    // Columns run from 0 to 19, so 20 has no help and the text is cleared instead of the last one
    // staying.
    basGlobals::ShowFieldHelp("frmShipments", 20);
    EXPECT_EQ(statusText(), "");

    // Help can be sent to another status bar, and one that is disabled is left untouched.
    QStatusBar other;
    other.setEnabled(false);
    basGlobals::ShowFieldHelp("frmShipments", 2, &other);
    EXPECT_EQ(other.currentMessage(), "");
    other.setEnabled(true);
    basGlobals::ShowFieldHelp("frmShipments", 2, &other);
    EXPECT_EQ(other.currentMessage(), "Customer's Purchase Order Number");
}

TEST_F(ShipmentsWindowTest, AnEmptyViewOffersNoCommands)
{
    frmShipments& form = startShipping();
    // The Shipped tab on a day far ahead of the demo book's gives a view without rows.
    selectTab(5);
    basGlobals::CalendarForm().calCalendar->setSelectedDate(QDate(2027, 9, 1));
    ASSERT_EQ(rowCount(), 0);
    EXPECT_EQ(form.Data1->caption(), "");
    // Print Preview prints that there are no shipments; the late shipments report needs no rows.
    for (QPushButton* button : {form.cmdUpdate, form.cmdMove, form.cmdDelete, form.cmdShipPlusMinus})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(form.cmdRefresh->isEnabled());
    EXPECT_TRUE(form.cmdPrint->isEnabled());
    EXPECT_TRUE(form.cmdLateShipmentReport->isEnabled());
}

TEST_F(ShipmentsWindowTest, TypingInACellOffersUpdate)
{
    frmShipments& form = startShipping();
    ASSERT_GT(rowCount(), 0);
    EXPECT_FALSE(form.cmdUpdate->isEnabled());
    makeCurrent(0, 19);
    grid().setFocus();
    // F2 opens the cell's editor, which takes the focus, so the following keys must go to the
    // focus widget and not to the grid.
    QTest::keyClick(&grid(), Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), " and more");
    EXPECT_TRUE(form.cmdUpdate->isEnabled());
    EXPECT_TRUE(basGlobals::MainForm().mnuEditApply->isEnabled());
    // Escape drops the typed text, so the test ends with no open edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

TEST_F(ShipmentsWindowTest, TypingAJobNumberCompletesItFromTheJobListYetTakesOthers)
{
    startShipping();
    ASSERT_GT(rowCount(), 0);
    makeCurrent(0, 3);
    grid().setFocus();
    // The first key typed opens the cell's editor, which takes the others.
    QTest::keyClick(&grid(), Qt::Key_2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // With the opening 2 the editor has been given 2101. The first job that starts so is 21013, so
    // "3" is added and selected, and typing on would replace it.
    QTest::keyClicks(editor, "101");
    // The demo's jobs are numbered 21000, 21013, 21026, ...
    EXPECT_EQ(editor->text(), "21013");
    EXPECT_EQ(editor->selectedText(), "3");
    // Deletes the selected completion, leaving 2101, which is no job of the list. Return must
    // still accept it.
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid().cellText(3), "2101");
    // The cell now holds an unsaved value; it is dropped here, before the program closes, so the
    // made-up job number is not stored.
    shipments().Data1->cancelUpdate();
}

TEST_F(ShipmentsWindowTest, EachCommandCodeGovernsItsMenuItemAndButtonTogether)
{
    frmShipments& form = startShipping();
    const frmMain& frame = basGlobals::MainForm();
    // Listed in the order of the command codes, 2 to 4, so that code minus 2 is the index.
    const std::vector<std::pair<QAction*, QPushButton*>> commands = {
        {frame.mnuEditChange, form.cmdMove}, {frame.mnuEditApply, form.cmdUpdate}, {frame.mnuEditDelete, form.cmdDelete}};
    for (const bool enabled : {false, true}) {
        for (qint16 code = 2; code <= 4; ++code) {
            basGlobals::EnableCommand(code, enabled);
            EXPECT_EQ(commands[size_t(code - 2)].first->isEnabled(), enabled) << code;
            EXPECT_EQ(commands[size_t(code - 2)].second->isEnabled(), enabled) << code;
        }
        // Codes just outside the range are called with the opposite state, so if either reached a
        // command, the checks that follow would see it flip.
        for (const qint16 other : {qint16(1), qint16(5)})
            basGlobals::EnableCommand(other, !enabled);
        for (const auto& [item, button] : commands) {
            EXPECT_EQ(item->isEnabled(), enabled);
            EXPECT_EQ(button->isEnabled(), enabled);
        }
    }
}

TEST_F(ShipmentsWindowTest, ClosingIsRefusedWhileSearchResultsShow)
{
    frmShipments& form = startShipping();
    prompter.answer(forms::Answer::OK);
    // The window knows by its title that search results show, so setting the title is enough to
    // have the close refused.
    form.setWindowTitle("Search Results");
    closeWindow();
    // Asserted, since the rest of the test uses form, which would dangle if the window had gone.
    ASSERT_TRUE(basGlobals::ShipmentsFormLoaded());
    EXPECT_EQ(prompter.texts(), QStringList{"Please close the Search Criteria form before closing this one."});
    EXPECT_EQ(prompter.prompts().front().icon, forms::Icon::None);

    form.setWindowTitle("Shipments for Wednesday, March 4, 2026");
    closeWindow();
    EXPECT_FALSE(basGlobals::ShipmentsFormLoaded());
    // Used again, it loads afresh.
    EXPECT_EQ(shipments().windowTitle(), "Working...");
    EXPECT_EQ(shipments().Data1->DatabaseName(), demo->databasePath());
}

TEST_F(ShipmentsWindowTest, HeadingsListsAndNumbersCanBeReadWhole)
{
    frmShipments& form = startShipping();
    // The All tab has the most rows, which makes it likelier that packaging codes are among them.
    selectTab(2);
    QHeaderView& header = *grid().horizontalHeader();
    for (int column = 0; column < grid().columnCount(); ++column) {
        const QString caption = grid().Columns(column).Caption();
        EXPECT_GT(header.sectionSize(column), header.fontMetrics().horizontalAdvance(caption)) << caption.toStdString();
    }
    // Selected rows leave the headings in their font, which they fit.
    grid().selectRow(0);
    // Highlighted headings may be drawn bold and need more room than was measured above, so the
    // highlight must be off.
    EXPECT_FALSE(header.highlightSections());

    // The packaging code shows two decimals.
    int codes = 0;
    for (int row = 0; row < rowCount(); ++row) {
        const QString code = text(row, 14);
        if (code.isEmpty())
            continue;
        // Digits, a point and exactly two decimals: 12.50 passes, 12.5 does not.
        EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d\d$)").match(code).hasMatch()) << code.toStdString();
        ++codes;
    }
    // If every code were empty, the loop would have checked nothing.
    EXPECT_GT(codes, 0);

    // The truck line and late reason lists open wide enough for their longest entry.
    for (int column : {6, 16}) {
        makeCurrent(0, column);
        grid().setFocus();
        QTest::keyClick(&grid(), Qt::Key_F2);
        auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(list, nullptr) << column;
        // Measured in the font of the opened list, which need not be that of the grid.
        int longest = 0;
        for (int item = 0; item < list->count(); ++item)
            longest = std::max(longest, list->view()->fontMetrics().horizontalAdvance(list->itemText(item)));
        EXPECT_GT(list->view()->minimumWidth(), longest) << column;
        // Makes sure the check before it means something: if each entry fitted its column, a list
        // no wider than the column would pass too.
        EXPECT_GT(longest, header.sectionSize(column) - 10) << "a list wider than its column: " << column;
        // The editor is closed and its events are handled before the next column, so that F2 there
        // opens a new list and focusWidget() does not return the old one.
        QTest::keyClick(list, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    form.Data1->cancelUpdate();
}

TEST_F(ShipmentsWindowTest, TheFrameOpensWhereAndAsLargeAsItWasLeft)
{
    startShipping();
    const QRect left(30, 40, 760, 540);
    basGlobals::MainForm().setGeometry(left);
    // The close event is sent directly, so the frame handles it as it would a user's close while
    // the geometry is still the one set above. It must come before closeProgram, which takes the
    // program down.
    QCloseEvent closing;
    QApplication::sendEvent(&basGlobals::MainForm(), &closing);
    shell_test::closeProgram();
    // The second start has only the stored settings to go by, so an equal geometry shows that it
    // was saved and read back.
    startShipping();
    EXPECT_EQ(basGlobals::MainForm().geometry(), left);
    EXPECT_TRUE(prompter.prompts().empty());
}
