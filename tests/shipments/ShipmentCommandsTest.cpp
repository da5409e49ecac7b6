/*
 * Runs the commands of the shipments window against stored orders: editing, moving, canceling,
 * deleting, splitting, adding and the menus around them. A test usually sets up rows with store,
 * opens a tab with startOn, queues answers in the prompter, acts through the grid, a button or a
 * menu, and then compares the database, the view and the questions asked. Answers must be queued
 * before the action, since the question comes up in the middle of it. A store made after the
 * window has read a row plays another user.
 */
#include "ShipmentOrders.h"

#include "ProgramRun.h"
#include "forms/GridInput.h"
#include "app/MaintWindows.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "maint/frmRefresh.h"
#include "maint/frmTruckLines.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/ValueItems.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using forms::Answer;

namespace {

class ShipmentCommandsTest : public ShipmentOrdersTest {};

} // namespace

TEST_F(ShipmentCommandsTest, EditsInTheGridAreStoredWithTheirRules)
{
    struct Edit {
        const char* name;
        const char* before;   // the row's stored state before the edit
        int column;
        QString typed;
        const char* field;    // a field that must read `expected` afterwards
        QVariant expected;
        QVariant late;        // Late afterwards
    };
    // An invalid QVariant stands for a field expected to be Null.
    const QVariant none;
    // Late depends on the old state as well as the new date: 3/3/2026, a day past, sets it on a
    // row that was not late, while 3/2/2026 clears it on one that was. Setting a ship date leaves
    // it alone, emptying one clears it. The two ship OK cases do not set Late themselves and rely
    // on the canceled case before them leaving it No, so the order counts.
    const Edit edits[] = {
        {"past date on a row not late", "Late = No", ScheduledColumn, "3/3/2026", "ReqShipDate", QDate(2026, 3, 3), true},
        {"today on a row not late", "Late = No", ScheduledColumn, "3/4/2026", "ReqShipDate", QDate(2026, 3, 4), false},
        {"past date on a late row", "Late = Yes", ScheduledColumn, "3/2/2026", "ReqShipDate", QDate(2026, 3, 2), false},
        {"scheduled date emptied", "Late = Yes", ScheduledColumn, "", "ReqShipDate", none, false},
        {"ship date emptied", "Late = Yes, ActShipDate = #3/4/2026#", ShippedColumn, "", "ActShipDate", none, false},
        {"ship date set", "Late = Yes", ShippedColumn, "3/4/2026", "ActShipDate", QDate(2026, 3, 4), true},
        {"canceled", "Late = No", CanceledColumn, "Yes", "Canceled", true, false},
        {"ship OK on a canceled row", "Canceled = Yes, OKToShip = No", ShipOkColumn, "Yes", "OKToShip", false, false},
        {"ship OK on an open row", "OKToShip = No", ShipOkColumn, "Yes", "OKToShip", true, false},
    };
    frmShipments& form = startOn(AllTab);
    for (const Edit& edit : edits) {
        // The case's own assignments follow the common ones and override them: for the emptied
        // ship date, ActShipDate is first given as Null, then as 3/4/2026, so that there is a date
        // to empty.
        store("CMD-1", QStringLiteral("ReqShipDate = #3/4/2026#, ActShipDate = Null, Canceled = No, OKToShip = Yes, ") + edit.before);
        // The row was changed behind the window's back; without a reload the edit could be turned
        // down as a clash with another user.
        basGlobals::RefreshShipmentView();
        type(rowOf("CMD-1"), edit.column, edit.typed);
        form.DoUpdate();
        const QVariant value = stored("CMD-1", edit.field);
        // Checked apart from the value, since an invalid QVariant also converts to false and to a
        // null date.
        EXPECT_EQ(value.isValid(), edit.expected.isValid()) << edit.name;
        if (edit.expected.typeId() == QMetaType::QDate) {
            EXPECT_EQ(value.toDate(), edit.expected.toDate()) << edit.name;
        } else if (edit.expected.isValid()) {
            EXPECT_EQ(value.toBool(), edit.expected.toBool()) << edit.name;
        }
        EXPECT_EQ(stored("CMD-1", "Late").toBool(), edit.late.toBool()) << edit.name;
        EXPECT_EQ(form.Data1->EditMode(), engine::dbEditNone) << edit.name;
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ShipmentCommandsTest, AShippedOrderCannotBeCanceled)
{
    store("CMD-1", "ActShipDate = #3/4/2026#");
    frmShipments& form = startOn(AllTab);
    const QStringList before = everyRow();
    prompter.answer(Answer::OK);
    type(rowOf("CMD-1"), CanceledColumn, "Yes");
    form.DoUpdate();
    ASSERT_EQ(prompter.prompts().size(), 1u);
    EXPECT_EQ(prompter.prompts()[0].text, "You cannot cancel an order that has already been shipped.");
    EXPECT_EQ(prompter.prompts()[0].icon, forms::Icon::Exclamation);
    EXPECT_EQ(prompter.prompts()[0].title, "Tarvelo");
    EXPECT_EQ(text(rowOf("CMD-1"), CanceledColumn), "No");
    EXPECT_EQ(everyRow(), before);
}

TEST_F(ShipmentCommandsTest, JobNumberCheckOffersTheClosestMatch)
{
    struct Case {
        QString typed;
        std::optional<Answer> answer;
        QString question;
        QString stored;
    };
    const QString closest = "The job number you entered: ZZCMD-J0 does not exist in the Kelvane.  Its closest match is: "
                            "ZZCMD-J1.  Use this number instead?";
    // The match offered is the next job number in order: ZZCMD-J0 is followed by ZZCMD-J1, and
    // nothing follows ZZZZZZ, which gets the other question. Trailing blanks do not make a number
    // unknown. No to the offered match still saves the number as typed.
    const Case cases[] = {
        {"ZZCMD-J1  ", std::nullopt, "", "ZZCMD-J1"},
        {"ZZCMD-J0", Answer::Yes, closest, "ZZCMD-J1"},
        {"ZZCMD-J0", Answer::No, closest, "ZZCMD-J0"},
        {"ZZZZZZ", Answer::Yes,
         "The job number you entered: ZZZZZZ does not exist in the Kelvane, and no job number follows it.  Save the row "
         "with this number anyway?",
         "ZZZZZZ"},
    };
    frmShipments& form = startOn(AllTab);
    for (const Case& c : cases) {
        store("CMD-2", "JobNum = 'ZZCMD-J1'");
        basGlobals::RefreshShipmentView();
        const size_t asked = prompter.prompts().size();
        // An answer is queued just when a question is due; an unused one would be left for the
        // next case.
        if (c.answer)
            prompter.answer(*c.answer);
        type(rowOf("CMD-2"), JobColumn, c.typed);
        form.DoUpdate();
        EXPECT_EQ(stored("CMD-2", "JobNum").toString().trimmed(), c.stored) << c.typed.toStdString();
        if (c.question.isEmpty()) {
            EXPECT_EQ(prompter.prompts().size(), asked) << c.typed.toStdString();
        } else {
            ASSERT_EQ(prompter.prompts().size(), asked + 1) << c.typed.toStdString();
            EXPECT_EQ(prompter.prompts().back().text, c.question);
            EXPECT_EQ(prompter.prompts().back().buttons, forms::Buttons::YesNo);
            EXPECT_EQ(prompter.prompts().back().icon, forms::Icon::Question);
        }
    }
}

TEST_F(ShipmentCommandsTest, ARowWithoutAJobIsNotChecked)
{
    store("CMD-2", "JobNum = Null");
    frmShipments& form = startOn(AllTab);
    click(rowOf("CMD-2"), CommentsColumn);
    // Another column is edited, so that the save takes place with the job still Null.
    ASSERT_TRUE(grid().setCellValue(CommentsColumn, QStringLiteral("No job yet")));
    form.DoUpdate();
    EXPECT_TRUE(prompter.prompts().empty());
    EXPECT_EQ(stored("CMD-2", "Comments"), "No job yet");
}

TEST_F(ShipmentCommandsTest, AnUnknownJobIsWrittenOnlyWhenTheUserSaysSo)
{
    frmShipments& form = startOn(AllTab);
    const QStringList before = everyRow();
    // Here No means do not save at all, unlike No to a closest match, which keeps the typed
    // number.
    prompter.answer(Answer::No);
    type(rowOf("CMD-2"), JobColumn, "ZZZZZZ");
    form.DoUpdate();
    EXPECT_EQ(everyRow(), before);
    EXPECT_EQ(form.Data1->EditMode(), engine::dbEditInProgress); // what was typed is still there
    form.Data1->cancelUpdate();
}

TEST_F(ShipmentCommandsTest, MoveReschedulesEverySelectedRow)
{
    // One row starts late, so the move to a future day is seen to clear Late.
    store("CMD-2", "Late = Yes");
    frmShipments& form = startOn(AllTab);
    selectRows({"CMD-1", "CMD-2", "CMD-3"});
    prompter.answerInput(QStringLiteral("3/9/2026"));
    form.cmdMove->click();
    ASSERT_EQ(prompter.prompts().size(), 1u);
    EXPECT_EQ(prompter.prompts()[0].text, "Enter the date you want  moved to in the box below, then click OK.");
    EXPECT_EQ(prompter.prompts()[0].defaultText, "");
    for (const char* order : {"CMD-1", "CMD-2", "CMD-3"}) {
        EXPECT_EQ(stored(order, "ReqShipDate").toDate(), QDate(2026, 3, 9)) << order;
        EXPECT_FALSE(stored(order, "Late").toBool()) << order;
    }
    EXPECT_EQ(stored("CMD-4", "ReqShipDate").toDate(), today());
    EXPECT_EQ(rowOf("CMD-1"), -1); // the view was reloaded: next Monday's rows are not today's

    // The second half moves a row into the past, from the menu instead of the button. Late stays
    // set here, whereas typing a past date into a late row clears it.
    store("CMD-4", "Late = Yes");
    basGlobals::RefreshShipmentView();
    selectRows({"CMD-4"});
    prompter.answerInput(QStringLiteral("3/3/2026"));
    basGlobals::MainForm().mnuEditChange->trigger();
    EXPECT_EQ(stored("CMD-4", "ReqShipDate").toDate(), QDate(2026, 3, 3));
    EXPECT_TRUE(stored("CMD-4", "Late").toBool());
}

TEST_F(ShipmentCommandsTest, MoveWithoutADateOrSelectionChangesNothing)
{
    frmShipments& form = startOn(AllTab);
    const QStringList before = everyRow();
    selectRows({"CMD-1"});
    // A text that is no date, an empty text and no answer at all: each must end the command
    // without a change.
    for (const std::optional<QString>& answer : {std::optional<QString>("next week"), std::optional<QString>(""),
                                                 std::optional<QString>()}) {
        prompter.answerInput(answer);
        form.DoMove();
    }
    // The current cell is kept, which shows that the current row is not moved in place of a
    // selection.
    grid().clearSelection();
    prompter.answerInput(QStringLiteral("3/9/2026"));
    form.DoMove();
    EXPECT_EQ(everyRow(), before);
    // Three with a selection and one without: the date is asked for even when there is nothing to
    // move.
    EXPECT_EQ(prompter.prompts().size(), 4u);
}

TEST_F(ShipmentCommandsTest, CancelShipMarksTheSelectedRowsWithoutAsking)
{
    frmShipments& form = startOn(1);
    selectRows({"CMD-1", "CMD-3"});
    form.cmdDelete->click();
    EXPECT_TRUE(prompter.prompts().empty());
    for (const char* order : {"CMD-1", "CMD-3"}) {
        EXPECT_TRUE(stored(order, "Canceled").toBool()) << order;
        EXPECT_FALSE(stored(order, "OKToShip").toBool()) << order;
    }
    EXPECT_FALSE(stored("CMD-2", "Canceled").toBool());
    // Canceled rows leave this tab's view at once, with no refresh asked for by the test.
    EXPECT_EQ(rowOf("CMD-1"), -1);
    EXPECT_EQ(rowOf("CMD-3"), -1);
    EXPECT_NE(rowOf("CMD-2"), -1);
}

TEST_F(ShipmentCommandsTest, DeleteOnTheCanceledTabAsksForEachRow)
{
    store("CMD-1", "Canceled = Yes");
    store("CMD-2", "Canceled = Yes");
    startOn(CanceledTab);
    EXPECT_EQ(basGlobals::MainForm().mnuEditDelete->text(), "Delete Canceled Shipment");
    selectRows({"CMD-1", "CMD-2"});
    // Taken in the order of the rows: CMD-1 is kept, CMD-2 deleted. A No skips its row and does
    // not end the command.
    prompter.answer(Answer::No);
    prompter.answer(Answer::Yes);
    basGlobals::MainForm().mnuEditDelete->trigger();
    ASSERT_EQ(prompter.prompts().size(), 2u);
    for (const auto& prompt : prompter.prompts()) {
        EXPECT_EQ(prompt.text, "Are you sure you want to remove this canceled shipment from the database permanently?");
        EXPECT_EQ(prompt.buttons, forms::Buttons::YesNo);
        EXPECT_EQ(prompt.icon, forms::Icon::Question);
    }
    EXPECT_EQ(demo->lookUp("SELECT Count(*) FROM Shipments WHERE WorkOrder = 'CMD-1'").toInt(), 1);
    EXPECT_EQ(demo->lookUp("SELECT Count(*) FROM Shipments WHERE WorkOrder = 'CMD-2'").toInt(), 0);
    EXPECT_NE(rowOf("CMD-1"), -1);
}

TEST_F(ShipmentCommandsTest, ShipPlusMinusShipsTheCurrentRowAndReloads)
{
    frmShipments& form = startOn(AllTab);
    click(rowOf("CMD-1"), QuantityColumn);
    // The first input is the quantity shipped now, the second the date for the rest. CMD-1 holds
    // 100: 40 become a row shipped today, and 60 a row scheduled for 3/6/2026.
    prompter.answerInput(QStringLiteral("40"));
    prompter.answerInput(QStringLiteral("3/6/2026"));
    form.cmdShipPlusMinus->click();
    EXPECT_EQ(demo->lookUp("SELECT Sum(Quantity) FROM Shipments WHERE WorkOrder = 'CMD-1'").toInt(), 100);
    EXPECT_EQ(demo->lookUp("SELECT Quantity FROM Shipments WHERE WorkOrder = 'CMD-1' AND ActShipDate = #3/4/2026#").toInt(), 40);
    EXPECT_EQ(demo->lookUp("SELECT Quantity FROM Shipments WHERE WorkOrder = 'CMD-1' AND ReqShipDate = #3/6/2026#").toInt(), 60);
    EXPECT_EQ(text(rowOf("CMD-1"), QuantityColumn), "40"); // the shipped part is today's; the rest is Friday's
    shell_test::saveScreenshot(basGlobals::MainForm(), QStringLiteral("ship-plus-minus"));
}

TEST_F(ShipmentCommandsTest, ARowAnotherUserChangedIsNamedAndShowsTheirValues)
{
    frmShipments& form = startOn(AllTab);
    type(rowOf("CMD-3"), CommentsColumn, "Mine");
    // Must come after the typing, so that the window holds the row as it was before this change;
    // the save then finds that the two differ.
    store("CMD-3", "Comments = 'Theirs'");
    prompter.answer(Answer::OK);
    form.DoUpdate();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], "Work order CMD-3 was changed by another user after you read it, so your change was not "
                             "saved.  It now shows the other user's values.");
    EXPECT_EQ(stored("CMD-3", "Comments"), "Theirs");
    EXPECT_EQ(text(rowOf("CMD-3"), CommentsColumn), "Theirs");
    // The edit is closed and Mine is gone, so a further save has nothing to write over the other
    // user's text.
    EXPECT_EQ(form.Data1->EditMode(), engine::dbEditNone);
}

TEST_F(ShipmentCommandsTest, TheReadOnlyAccountHasEveryChangingCommandDisabled)
{
    startAs(QStringLiteral("sales"), QStringLiteral("sales"));
    frmShipments& form = shipments();
    const frmMain& frame = basGlobals::MainForm();
    ASSERT_GT(rowCount(), 0);
    // A row is made current, so the commands are not disabled merely for want of one.
    click(0, CommentsColumn);
    for (QPushButton* button : {form.cmdUpdate, form.cmdMove, form.cmdDelete, form.cmdShipPlusMinus})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    for (QAction* item : {frame.mnuEditApply, frame.mnuEditChange, frame.mnuEditDelete})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
}

TEST_F(ShipmentCommandsTest, TruckLinesKeptInTheirWindowAreOfferedInTheGrid)
{
    startOn(AllTab);
    const auto offered = [] {
        QStringList names;
        for (const forms::ValueItem& item : grid().Columns(TruckLineColumn).ValueItems().items())
            names << item.display;
        return names;
    };
    basGlobals::MainForm().mnuFileShowTruckLines->trigger();
    frmTruckLines& lines = TruckLinesForm();
    EXPECT_TRUE(lines.isVisible());
    lines.datTruckLines->moveLast();
    lines.datTruckLines->addNew();
    lines.TDBGrid1->setCellValue(0, QStringLiteral("ZZT"));
    lines.TDBGrid1->setCellValue(1, QStringLiteral("Zephyr Trucking/Collect"));
    lines.cmdUpdate->click();
    lines.cmdClose->click();
    // Qt carries out deleteLater from an event loop, and none runs here. Sending the pending
    // DeferredDelete events by hand lets whatever the close put off be destroyed before the test
    // goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(offered().contains("Zephyr Trucking/Collect"));

    QAction* truckButton = basGlobals::MainForm().tlbrToolbar->findChild<QAction*>(QStringLiteral("Truck"));
    ASSERT_NE(truckButton, nullptr);
    truckButton->trigger();
    frmTruckLines& again = TruckLinesForm();
    ASSERT_TRUE(again.datTruckLines->Recordset()->FindFirst(QStringLiteral("TruckLineAbbr = 'ZZT'")));
    // FindFirst moves the record set; the data source is then put on the same position, so that
    // the cell is written to the row found.
    again.datTruckLines->setCurrentPosition(again.datTruckLines->Recordset()->AbsolutePosition());
    again.TDBGrid1->setCellValue(1, QStringLiteral("Zephyr Freight"));
    again.cmdUpdate->click();
    again.cmdClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(offered().contains("Zephyr Freight"));
    EXPECT_FALSE(offered().contains("Zephyr Trucking/Collect"));
}

TEST_F(ShipmentCommandsTest, AutoRefreshSettingsSwitchTheTimerAtOnce)
{
    frmShipments& form = startOn(AllTab);
    // Being off at the start matters, since the click in the dialog toggles.
    ASSERT_FALSE(form.timRefreshTimer->isActive());
    // Queued before the menu is triggered, because the modal dialog holds trigger() until it
    // closes; the lambda runs in the dialog's own event loop and closes it.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<frmRefresh*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->chkAutoRefresh->click();
        dialog->cmdOK->click();
    });
    basGlobals::MainForm().mnuOptionsAutoRefreshSettings->trigger();
    EXPECT_TRUE(basGlobals::AutoRefreshOn);
    EXPECT_TRUE(form.timRefreshTimer->isActive());
    EXPECT_TRUE(basGlobals::MainForm().mnuOptionsAutoRefreshEnabled->isChecked());
}

TEST_F(ShipmentCommandsTest, MoveStopsAtARowAnotherUserChanged)
{
    frmShipments& form = startOn(AllTab);
    selectRows({"CMD-2", "CMD-3"});
    (void)text(rowOf("CMD-2"), CommentsColumn); // read before the other user writes
    store("CMD-2", "Comments = 'Theirs'");
    prompter.answerInput(QStringLiteral("3/9/2026"));
    prompter.answer(Answer::OK);
    form.DoMove();
    EXPECT_EQ(messages(), QStringList({"Work order CMD-2 was changed by another user after you read it, so your change "
                                       "was not saved.  It now shows the other user's values."}));
    EXPECT_EQ(stored("CMD-2", "ReqShipDate").toDate(), today());
    EXPECT_EQ(stored("CMD-2", "Comments"), "Theirs");
    // CMD-3 comes after the clash and was not changed by anyone, yet it keeps its date: the move
    // ends at the first row it cannot save.
    EXPECT_EQ(stored("CMD-3", "ReqShipDate").toDate(), today());
    EXPECT_EQ(text(rowOf("CMD-2"), CommentsColumn), "Theirs");
}

TEST_F(ShipmentCommandsTest, CancelIsNotOfferedOnAShippedRowButCancelsOneSelectedBeside)
{
    store("CMD-2", "ActShipDate = #3/4/2026#");
    frmShipments& form = startOn(AllTab);
    click(rowOf("CMD-2"), CommentsColumn);
    EXPECT_FALSE(form.cmdDelete->isEnabled());
    EXPECT_FALSE(basGlobals::MainForm().mnuEditDelete->isEnabled());
    click(rowOf("CMD-1"), CommentsColumn);
    EXPECT_TRUE(form.cmdDelete->isEnabled());
    // What is offered follows the current row, but the command works on the selection: called
    // directly with both rows selected, it cancels the shipped CMD-2 too.
    selectRows({"CMD-1", "CMD-2"});
    form.DoDelete();
    EXPECT_TRUE(stored("CMD-1", "Canceled").toBool());
    EXPECT_TRUE(stored("CMD-2", "Canceled").toBool());
}

TEST_F(ShipmentCommandsTest, UpdateWithoutAChangeOnlySettlesTheCommands)
{
    frmShipments& form = startOn(AllTab);
    const QStringList before = everyRow();
    // No edit has enabled Update, and triggering a disabled QAction does nothing, so it is enabled
    // by hand first.
    basGlobals::EnableCommand(basGlobals::UpdateCommand, true);
    basGlobals::MainForm().mnuEditApply->trigger();
    EXPECT_FALSE(form.cmdUpdate->isEnabled());
    EXPECT_TRUE(form.cmdMove->isEnabled());
    EXPECT_EQ(everyRow(), before);
    EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(ShipmentCommandsTest, AddBeginsANewRowWithTheGridsDefaults)
{
    frmShipments& form = startOn(AllTab);
    form.DoAdd();
    EXPECT_EQ(form.Data1->EditMode(), engine::dbEditAdd);
    EXPECT_TRUE(form.cmdUpdate->isEnabled());
    EXPECT_FALSE(form.cmdMove->isEnabled());
    EXPECT_FALSE(form.cmdDelete->isEnabled());
    // The new row has no scheduled date yet, hence Ship ASAP.
    EXPECT_EQ(form.Data1->caption(), "Order Status:  Ship ASAP");
    ASSERT_TRUE(grid().setCellValue(0, QStringLiteral("CMD-NEW")));
    form.DoUpdate();
    // Just the work order was typed, so these three values come from the defaults of the new row.
    EXPECT_EQ(stored("CMD-NEW", "OKToShip"), true);
    EXPECT_EQ(stored("CMD-NEW", "Canceled"), false);
    EXPECT_EQ(stored("CMD-NEW", "Late"), false);
}
