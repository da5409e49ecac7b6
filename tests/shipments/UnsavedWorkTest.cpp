// What the clerk saves or types is not lost: reloads keep the row the user is on and write
// a pending row first, commands that fail leave nothing half done behind, and the grid
// refuses what does not fit with a message in plain words.

#include "ShipmentOrders.h"

#include "ProgramRun.h"
#include "session/ErrorReport.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "maint/frmCalendarForm.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/RecordsetModel.h"
#include "platform/runtime/Dates.h"
#include "shipments/ShipmentCommands.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <functional>

namespace {

// Adds the triggers of a reload (timer, tab click, calendar) to the shipment fixture, and view(),
// whose address the tests compare before and after an action: an equal address means the old view
// was kept.
class UnsavedWorkTest : public ShipmentOrdersTest {
protected:
    // Raises the timer's signal by name, so a test decides when the timer fires instead of waiting
    // for it.
    static void tick() { QMetaObject::invokeMethod(shipments().timRefreshTimer, "timeout"); }
    // Tabs are numbered from 1 here and from 0 in QTabBar, so tab 1 is clicked in the middle of
    // tabRect(0). It has to be a mouse click, because setting the current index to the tab already
    // shown would signal nothing.
    static void clickTab(int tab)
    {
        QTabBar* tabs = shipments().tsTab;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab - 1).center());
    }
    static QCalendarWidget& calendar() { return *basGlobals::CalendarForm().calCalendar; }
    static QString currentWorkOrder() { return text(int(grid().currentRow()), WorkOrderColumn); }
    // The view is a new record set: it was read again.
    static const engine::Recordset* view() { return shipments().Data1->Recordset().get(); }

    // A rule of another program in the file refuses every change of a row with this note
    // that keeps the note.
    void refuseChangesOfRowsNoted(const QString& note) const
    {
        // A connection of its own to the database file, so the rule is made in SQLite itself and
        // not through the program's engine.
        sqlite3* file = nullptr;
        ASSERT_EQ(sqlite3_open(demo->databasePath().toUtf8().constData(), &file), SQLITE_OK);
        // With the note "Refuse me", an update that leaves it or lengthens it to "Refuse me too"
        // is aborted, while one that replaces it with "Note 1" goes through. A row whose Comments
        // is null never matches. The note is pasted between quotes, so it must not contain an
        // apostrophe.
        const QByteArray trigger = QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Shipments WHEN OLD.Comments = "
                                                  "'%1' AND NEW.Comments LIKE '%1%' BEGIN SELECT RAISE(ABORT, "
                                                  "'refused by a rule'); END")
                                       .arg(note)
                                       .toUtf8();
        // EXPECT and not ASSERT: an ASSERT would return here on failure and leave the file open.
        EXPECT_EQ(sqlite3_exec(file, trigger.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(file);
    }
};

struct Reload {
    // Labels the round in a failure message and is also the text typed into Comments, so each
    // round stores a value of its own.
    const char* name;
    std::function<void()> run;
};

} // namespace

TEST_F(UnsavedWorkTest, AReloadKeepsTheRowColumnAndScrollTheUserIsOn)
{
    frmShipments& form = startOn(AllTab);
    const Reload reloads[] = {
        {"Refresh", [&form] { form.cmdRefresh->click(); }},
        {"the tab clicked again", [] { clickTab(AllTab); }},
        {"automatic refresh", [] { tick(); }},
    };
    basGlobals::RefreshInterval = 0;
    for (const Reload& reload : reloads) {
        SCOPED_TRACE(reload.name);
        click(rowOf("CMD-3"), CommentsColumn);
        const int left = grid().horizontalScrollBar()->value();
        const int top = grid().verticalScrollBar()->value();
        // At scroll position 0 the check after the reload would prove nothing, since a grid that
        // jumped back to the start would pass it too.
        ASSERT_GT(left, 0);
        // Kept for comparing addresses only. It must not be read through after the reload, which
        // may have freed the record set.
        const engine::Recordset* before = view();
        reload.run();
        EXPECT_NE(view(), before);
        EXPECT_EQ(currentWorkOrder(), "CMD-3");
        EXPECT_EQ(grid().currentColumn(), CommentsColumn);
        EXPECT_EQ(grid().horizontalScrollBar()->value(), left);
        EXPECT_EQ(grid().verticalScrollBar()->value(), top);
        // What is typed next lands in that shipment.
        type(int(grid().currentRow()), CommentsColumn, reload.name);
        form.DoUpdate();
        EXPECT_EQ(stored("CMD-3", "Comments"), reload.name);
        // The text went into CMD-3 and not into CMD-1, where it could land if the reload had lost
        // the current row.
        EXPECT_EQ(stored("CMD-1", "Comments"), "Note 1");
    }
    EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(UnsavedWorkTest, APendingRowIsWrittenWithItsChecksBeforeTheViewChanges)
{
    frmShipments& form = startOn(AllTab);
    const Reload reloads[] = {
        {"Refresh", [&form] { form.cmdRefresh->click(); }},
        {"another tab", [] { clickTab(TodayTab); }},
        {"the tab clicked again", [&form] { clickTab(form.SelectedTab()); }},
        {"another day", [] { calendar().setSelectedDate(QDate(2026, 3, 5)); }},
        {"Show Today", [] { basGlobals::CalendarForm().cmdShowToday->click(); }},
    };
    for (const Reload& reload : reloads) {
        SCOPED_TRACE(reload.name);
        // Rounds leave another day or tab behind ("another day" ends on March 5), so each starts
        // again from today and the All tab. This comes before the typing, while no row is pending
        // that the change itself would write.
        calendar().setSelectedDate(today());
        selectTab(AllTab);
        type(rowOf("CMD-2"), CommentsColumn, reload.name);
        // The row must still be unsaved here, otherwise the stored value below could come from the
        // typing and not from the reload.
        ASSERT_EQ(form.Data1->EditMode(), engine::dbEditInProgress);
        reload.run();
        EXPECT_EQ(stored("CMD-2", "Comments"), reload.name);
        EXPECT_EQ(form.Data1->EditMode(), engine::dbEditNone);
    }
    EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(UnsavedWorkTest, APendingRowThatIsRefusedKeepsTheViewItsTabAndDay)
{
    frmShipments& form = startOn(AllTab);
    const Reload reloads[] = {
        {"Refresh", [&form] { form.cmdRefresh->click(); }},
        {"another tab", [] { clickTab(TodayTab); }},
        {"another day", [] { calendar().setSelectedDate(QDate(2026, 3, 5)); }},
    };
    const QStringList before = everyRow();
    // Typed once for the three rounds: each refusal has to leave the row in edit, and the next
    // round starts from that same pending edit.
    type(rowOf("CMD-2"), JobColumn, "ZZZZZZ");
    for (const Reload& reload : reloads) {
        SCOPED_TRACE(reload.name);
        const engine::Recordset* shown = view();
        // Queued before the action, because the question comes up while reload.run() is still
        // running.
        prompter.answer(Answer::No); // not saved with the unknown job
        reload.run();
        EXPECT_EQ(view(), shown);
        EXPECT_EQ(form.Data1->EditMode(), engine::dbEditInProgress);
        EXPECT_EQ(text(rowOf("CMD-2"), JobColumn), "ZZZZZZ");
        EXPECT_EQ(form.SelectedTab(), AllTab);
        // In the "another day" round the calendar already stood on March 5 when the row was
        // refused, so the day has to be put back to March 4.
        EXPECT_EQ(calendar().selectedDate(), today());
        EXPECT_EQ(form.windowTitle(), "All Shipments for Wednesday, March 4, 2026");
    }
    EXPECT_EQ(everyRow(), before);
    // The unknown job is still pending after the last round. Dropping it leaves nothing to save or
    // ask about when the test ends.
    form.Data1->cancelUpdate();
}

// Takes the two states in turn: first an open cell editor, then a row in edit with the editor
// closed. The tick after the save does reload, which shows that the edit held the earlier ones
// back and not the timer.
TEST_F(UnsavedWorkTest, TheTimerNeverReloadsWhileACellIsBeingTyped)
{
    frmShipments& form = startOn(AllTab);
    basGlobals::RefreshInterval = 0;
    click(rowOf("CMD-4"), CommentsColumn);
    QTest::keyClick(&grid(), Qt::Key_F2);
    // F2 opens the cell's editor and the focus moves to it, so the keys that follow are sent to
    // the editor and not to the grid.
    QWidget* editor = QApplication::focusWidget();
    // Selects the old note, so that the typing replaces it and the stored value is exactly "Half
    // typed".
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Half typed");
    const engine::Recordset* shown = view();
    tick();
    EXPECT_EQ(view(), shown);
    EXPECT_TRUE(grid().isEditingCell());
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the editor hands its text over once Enter is handled
    ASSERT_EQ(form.Data1->EditMode(), engine::dbEditInProgress);
    tick();   // the row is in edit now: still not
    EXPECT_EQ(view(), shown);
    form.DoUpdate();
    tick();
    EXPECT_NE(view(), shown);
    EXPECT_EQ(stored("CMD-4", "Comments"), "Half typed");
}

TEST_F(UnsavedWorkTest, ACommandThatFailsLeavesNoEditBehindAndShowsTheStoredRows)
{
    struct Failure {
        const char* name;
        bool currentRowRefused;          // else the later open row of its job and work order
        std::vector<QString> answers;    // to the command's input boxes
        // A pointer to member, since the table is filled before the form exists; it is applied to
        // the form when the round clicks.
        QPushButton* frmShipments::*button;
    };
    // In the over-shipment, 150 is shipped on a row of 100 and only the later row of 30 carries
    // the note, so the refusal must come from changing that later row. In the other rounds the
    // clicked row itself is refused.
    const Failure failures[] = {
        {"partial shipment", true, {"40", "3/6/2026"}, &frmShipments::cmdShipPlusMinus},
        {"over-shipment", false, {"150"}, &frmShipments::cmdShipPlusMinus},
        {"Move", true, {"3/9/2026"}, &frmShipments::cmdMove},
        {"Cancel Ship", true, {}, &frmShipments::cmdDelete},
    };
    // A later open shipment of CMD-1's job and work order, for the over-shipment.
    demo->execute("INSERT INTO Shipments (WorkOrder, Customer, JobNum, Quantity, ReqShipDate, Late, Canceled, OKToShip) "
                  "VALUES ('CMD-1', 'Tester', 'ZZCMD-J1', 30, #3/10/2026#, No, No, Yes)");
    refuseChangesOfRowsNoted("Refuse me");
    frmShipments& form = startOn(AllTab);
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        const auto note = [](bool refused) { return refused ? "'Refuse me'" : "'Note 1'"; };
        // Skips a row that already has the wanted note. "Move" and "Cancel Ship" both want "Refuse
        // me" on the row of 100, and writing it a second time would set off the trigger during the
        // setup. The null test is needed for the inserted row, which starts without Comments and
        // would fail a plain <>.
        const QString noting = QStringLiteral("UPDATE Shipments SET Comments = %1 WHERE WorkOrder = 'CMD-1' AND "
                                              "Quantity = %2 AND (Comments IS NULL OR Comments <> %1)");
        demo->execute(noting.arg(note(failure.currentRowRefused)).arg(100));
        demo->execute(noting.arg(note(!failure.currentRowRefused)).arg(30));
        // The notes were written past the form, so it has to read the rows again before the
        // command works on them.
        form.cmdRefresh->click();
        const QStringList before = everyRow();
        click(rowOf("CMD-1"), QuantityColumn);
        selectRows({"CMD-1"});
        for (const QString& answer : failure.answers)
            prompter.answerInput(answer);
        prompter.answer(Answer::OK); // the report of the failure
        const size_t asked = prompter.prompts().size();
        session::reportErrors([&] { (form.*failure.button)->click(); });
        // The list of prompts grows over the rounds, so the count starts from "asked": the partial
        // shipment adds 2 input boxes and 1 report, "Cancel Ship" just the report. A further
        // question would fail here.
        ASSERT_EQ(prompter.prompts().size(), asked + failure.answers.size() + 1);
        EXPECT_TRUE(prompter.prompts().back().text.contains("refused by a rule")) << prompter.texts().back().toStdString();
        EXPECT_EQ(everyRow(), before);
        EXPECT_EQ(form.Data1->EditMode(), engine::dbEditNone);
        EXPECT_EQ(text(rowOf("CMD-1"), QuantityColumn), "100");
        EXPECT_EQ(text(rowOf("CMD-1"), ShippedColumn), "");
        // Nothing of it is written by the next move or save either.
        click(rowOf("CMD-4"), CommentsColumn);
        form.DoUpdate();
        EXPECT_EQ(everyRow(), before);
    }
}

TEST_F(UnsavedWorkTest, TheNewRowLineOffersNoCommandOnRows)
{
    frmShipments& form = startOn(AllTab);
    const frmMain& frame = basGlobals::MainForm();
    const QStringList before = everyRow();
    // Rows count from 0, so rowCount() is the line just below the last shipment.
    click(rowCount(), WorkOrderColumn); // the line for a new row
    ASSERT_TRUE(grid().recordsetModel().isNewRowLine(int(grid().currentRow())));
    for (QPushButton* button : {form.cmdMove, form.cmdDelete, form.cmdShipPlusMinus})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_FALSE(frame.mnuEditChange->isEnabled());
    EXPECT_FALSE(frame.mnuEditDelete->isEnabled());
    // Asked for all the same, they do nothing and ask nothing.
    form.DoMove();
    // Called directly, because a click on a disabled button would never reach the command and so
    // would not test the command's own check.
    form.DoDelete();
    shipments::doShipPlusMinus(form);
    EXPECT_TRUE(prompter.prompts().empty());
    EXPECT_EQ(everyRow(), before);

    click(rowOf("CMD-1"), WorkOrderColumn);
    // On a stored row the buttons come back, so the new row line disables them only while the user
    // is on it.
    for (QPushButton* button : {form.cmdMove, form.cmdDelete, form.cmdShipPlusMinus})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
}

TEST_F(UnsavedWorkTest, ACellThatRefusesATextSaysWhyInPlainWordsAndEscapeKeepsTheRow)
{
    struct Refusal {
        int column;
        const char* typed;
        QString message;
    };
    // Quantity is refused in two ways: "-5" is a whole number but below the field's minimum, while
    // "lots" is no number at all and gets the message with the 32-bit range. The date message
    // holds a sample date, built with the same ShortDate of today that the test expects.
    const Refusal refusals[] = {
        {QuantityColumn, "-5", "Quantity must be 0 or more."},
        {QuantityColumn, "lots", "Quantity must be a whole number from -2147483648 to 2147483647."},
        {ScheduledColumn, "someday", "Scheduled Ship Date must be a date, such as " + runtime::ShortDate(today()) + "."},
        {CanceledColumn, "perhaps", "Canceled? must be Yes or No."},
    };
    frmShipments& form = startOn(AllTab);
    const QStringList before = everyRow();
    const int row = rowOf("CMD-1");
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.typed);
        prompter.answer(Answer::OK);
        type(row, refusal.column, refusal.typed);
        // Stops the test when no message came, since back() on an empty list is undefined.
        ASSERT_FALSE(prompter.prompts().empty());
        EXPECT_EQ(prompter.prompts().back().text, refusal.message);
        EXPECT_EQ(prompter.prompts().back().icon, forms::Icon::Exclamation);
    }
    EXPECT_EQ(text(row, QuantityColumn), "100");
    EXPECT_EQ(text(row, ScheduledColumn), runtime::ShortDate(today()));
    // The refused texts are gone from the cells by now; Escape ends what is left of the row's
    // edit, so the move and save after it have nothing to write.
    QTest::keyClick(&grid(), Qt::Key_Escape);
    EXPECT_EQ(form.Data1->EditMode(), engine::dbEditNone);
    click(rowOf("CMD-2"), CommentsColumn);
    form.DoUpdate();
    EXPECT_EQ(everyRow(), before);
    // One message for each refusal, 4 in all: neither Escape, the move nor the save asked
    // anything.
    EXPECT_EQ(prompter.prompts().size(), std::size(refusals));
}

TEST_F(UnsavedWorkTest, ACanceledShipmentStaysOnTheCanceledTabEveryDayUntilDeleted)
{
    store("CMD-2", "ReqShipDate = Null");           // to ship as soon as possible
    store("CMD-3", "ReqShipDate = #3/20/2026#");    // scheduled later
    frmShipments& form = startOn(AllTab);
    selectRows({"CMD-1", "CMD-2"});
    form.cmdDelete->click();
    // CMD-3 is due on March 20, so that day is shown before its row is selected and canceled.
    calendar().setSelectedDate(QDate(2026, 3, 20));
    selectRows({"CMD-3"});
    form.cmdDelete->click();
    ASSERT_TRUE(stored("CMD-3", "Canceled").toBool());

    const QStringList canceled = {"CMD-1", "CMD-2", "CMD-3"};
    // Covers the due days of CMD-1 (March 4) and CMD-3 (March 20), a day between them and one long
    // after. CMD-2 has no date at all.
    for (const QDate& day : {QDate(2026, 3, 4), QDate(2026, 3, 5), QDate(2026, 3, 20), QDate(2026, 4, 30)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        calendar().setSelectedDate(day);
        for (int tab : {AllTab, CanceledTab}) {
            selectTab(tab);
            for (const QString& order : canceled) {
                ASSERT_GE(rowOf(order), 0) << order.toStdString() << " on tab " << tab;
                click(rowOf(order), CommentsColumn);
                // The button stays usable on a canceled row, because there the same command
                // deletes the row, as the end of this test does.
                EXPECT_TRUE(form.cmdDelete->isEnabled()) << order.toStdString();
            }
        }
        selectTab(TodayTab);
        // Not even on its own due day: CMD-3 is missing from this tab on March 20.
        for (const QString& order : canceled)
            EXPECT_EQ(rowOf(order), -1) << order.toStdString();
    }

    calendar().setSelectedDate(QDate(2026, 4, 30));
    selectTab(CanceledTab);
    selectRows({"CMD-2"});
    // The first use of the command canceled the rows without a question. On a row already canceled
    // it asks, and Yes removes the row from the table.
    prompter.answer(Answer::Yes);
    form.cmdDelete->click();
    EXPECT_EQ(demo->lookUp("SELECT Count(*) FROM Shipments WHERE WorkOrder = 'CMD-2'").toInt(), 0);
    calendar().setSelectedDate(today());
    EXPECT_EQ(rowOf("CMD-2"), -1);
    // CMD-1 is still listed, so CMD-2 is missing because it was deleted and not because the tab is
    // empty.
    EXPECT_GE(rowOf("CMD-1"), 0);
}

TEST_F(UnsavedWorkTest, TheDemoBooksCanceledShipmentsAreAsTheProgramCancels)
{
    // Without a canceled row in the demo data, the count of 0 below would pass for nothing.
    EXPECT_GT(demo->lookUp("SELECT Count(*) FROM Shipments WHERE Canceled = Yes").toInt(), 0);
    EXPECT_EQ(demo->lookUp("SELECT Count(*) FROM Shipments WHERE Canceled = Yes AND "
                           "(ActShipDate IS NOT NULL OR OKToShip = Yes)").toInt(), 0);
}

TEST_F(UnsavedWorkTest, MoveTakesTheDateFormsOfTheDialect)
{
    frmShipments& form = startOn(AllTab);
    // Four spellings of March 9, 2026. "3/9" has no year and takes 2026, and the two digits of
    // "3/9/26" are read as 2026 as well.
    for (const char* answer : {"3/9", "March 9, 2026", "9 Mar 2026", "3/9/26"}) {
        SCOPED_TRACE(answer);
        // Back to March 4, as the round before left the row on March 9 and the check would then
        // pass without any move.
        store("CMD-1", "ReqShipDate = #3/4/2026#");
        form.cmdRefresh->click();
        selectRows({"CMD-1"});
        prompter.answerInput(QString::fromUtf8(answer));
        form.cmdMove->click();
        EXPECT_EQ(stored("CMD-1", "ReqShipDate").toDate(), QDate(2026, 3, 9));
    }
}

TEST_F(UnsavedWorkTest, AReopenedWindowShowsItsViewAtOnceInTheChosenColumnSet)
{
    startShipping();
    // Chosen before the window is closed, so the choice has to outlive the form that showed it.
    basGlobals::MainForm().mnuViewSalesColumns->trigger();
    shipments().parentWidget()->close();
    // Closing only schedules the deletion. Delivering the deferred delete now destroys the old
    // form, so that the menu has to build a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(basGlobals::ShipmentsFormLoaded());
    basGlobals::MainForm().mnuFileShowShip->trigger();
    // Fetched again after the reopening, as a reference taken before the close would point to the
    // destroyed form.
    frmShipments& again = shipments();
    EXPECT_EQ(again.windowTitle(), "Shipments for Wednesday, March 4, 2026");
    EXPECT_GT(rowCount(), 0);
    EXPECT_TRUE(again.Data1->caption().startsWith("Order Status:"));
    for (int column : {10, 11, 12, 13, 14})
        EXPECT_FALSE(again.TDBGrid1->Columns(column).Visible()) << column;
    // It is the active window again, with the Edit menu for it.
    EXPECT_EQ(basGlobals::MainForm().mdiArea()->activeSubWindow(), again.parentWidget());
    EXPECT_TRUE(basGlobals::MainForm().mnuEdit->isEnabled());
    shell_test::saveScreenshot(basGlobals::MainForm(), "shipments-reopened");
}
