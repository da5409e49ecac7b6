/*
 * Tests an editable grid bound to a data source over a three-row table, driving it by keys, mouse
 * and direct calls, then comparing cell text, edit mode and the field stored in the file. An edit
 * passes through stages that the tests tell apart: typed in the editor, taken into the current
 * record on Enter, and written when the row is left or updateRow is called. Signals announce the
 * stages, and a handler can refuse the second and the third. Later tests cover styles, sizes and
 * views of many thousands of rows.
 */
#include "GridWindow.h"
#include "Screenshots.h"
#include "platform/engine/Database.h"
#include "platform/forms/RecordsetModel.h"
#include "platform/forms/Twips.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using forms::Answer;

namespace {

class DataGridTest : public testing::Test, protected GridWindow {};

} // namespace

TEST_F(DataGridTest, ShowsTheRowsThroughFormatsAndValueLists)
{
    const std::vector<QStringList> expected{
        {"Alpha", "ABF Freight", "Yes", "7/4/26"},
        {"Beta", "United Parcel Service", "No", "12/25/26"},
        {"Gamma", "", "No", ""}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(text(row, column), expected[size_t(row)][column]) << row << "," << column;
    }
    // cellText reads the current row, so this click is what makes it answer for Beta. valueAt
    // takes its own row and gives the stored code ABF, not the display text ABF Freight.
    click(1, 0);
    EXPECT_EQ(grid->cellText(1), "United Parcel Service");
    EXPECT_EQ(grid->valueAt(0, 1), "ABF");
}

TEST_F(DataGridTest, TypingACellAndLeavingTheRowWritesItToTheFile)
{
    QSignalSpy changes(grid, &forms::DataGrid::change);
    QSignalSpy accepted(grid, &forms::DataGrid::afterColUpdate);
    QSignalSpy written(grid, &forms::DataGrid::afterUpdate);
    type(0, 0, "Alfa");
    enter();
    EXPECT_EQ(sample.storedField(1, "Name"), "Alpha");   // still only in the row
    EXPECT_EQ(text(0, 0), "Alfa");
    click(1, 0);

    EXPECT_EQ(sample.storedField(1, "Name"), "Alfa");
    EXPECT_EQ(text(0, 0), "Alfa");
    EXPECT_EQ(data->currentPosition(), 1);
    EXPECT_EQ(changes.count(), 4);                       // one per key typed
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted.at(0).at(0).toInt(), 0);
    EXPECT_EQ(written.count(), 1);
}

TEST_F(DataGridTest, TypedDisplayValuesStoreTheirValues)
{
    // Each text is turned back into the field's value: the value list maps ABF Freight to ABF, Yes
    // becomes true, and the date typed with a four-digit year is shown again with two digits.
    type(1, 1, "ABF Freight");
    enter();
    type(1, 2, "Yes");
    enter();
    type(1, 3, "1/15/2027");
    enter();
    ASSERT_TRUE(grid->updateRow());
    EXPECT_EQ(sample.storedField(2, "Carrier"), "ABF");
    EXPECT_EQ(sample.storedField(2, "Flag"), true);
    EXPECT_EQ(sample.storedField(2, "Day").toDate(), QDate(2027, 1, 15));
    EXPECT_EQ(text(1, 3), "1/15/27");
}

TEST_F(DataGridTest, BeforeColUpdateSeesOldAndNewAndCancelKeepsTheOldValue)
{
    QVariant oldValue;
    QString entered;
    // The handler runs inside the emit, so the cancel pointer is still valid when it is written.
    // At that moment cellText already gives the typed text, while the old value comes as an
    // argument.
    QObject::connect(grid, &forms::DataGrid::beforeColUpdate, [&](int column, const QVariant& old, bool* cancel) {
        oldValue = old;
        entered = grid->cellText(column);
        *cancel = true;
    });
    QSignalSpy accepted(grid, &forms::DataGrid::afterColUpdate);
    type(0, 0, "Refused");
    enter();

    EXPECT_EQ(oldValue, "Alpha");
    EXPECT_EQ(entered, "Refused");
    EXPECT_EQ(text(0, 0), "Alpha");
    EXPECT_EQ(accepted.count(), 0);
    // The refused text was the only change, so no edit is open and the click below has nothing to
    // write.
    EXPECT_EQ(data->EditMode(), engine::dbEditNone);
    click(1, 0);
    EXPECT_EQ(sample.storedField(1, "Name"), "Alpha");
}

TEST_F(DataGridTest, BeforeUpdateSeesTheChangeBeforeItIsWritten)
{
    QString shown;
    QVariant inFile;
    // Reading the grid and the file within the handler shows the order: the record has the new
    // text while the file still has the old one.
    QObject::connect(grid, &forms::DataGrid::beforeUpdate, [&](bool*) {
        shown = grid->cellText(0);
        inFile = sample.storedField(1, "Name");
    });
    type(0, 0, "Changed");
    click(2, 0);
    EXPECT_EQ(shown, "Changed");
    EXPECT_EQ(inFile, "Alpha");
    EXPECT_EQ(sample.storedField(1, "Name"), "Changed");
}

TEST_F(DataGridTest, HandlersCanChangeOtherCellsOfTheRowBeforeItIsWritten)
{
    // The column test limits this to edits of Day, the column that is emptied below; the handler
    // then changes Flag in the same row.
    QObject::connect(grid, &forms::DataGrid::afterColUpdate, [&](int column) {
        if (column == 3)
            grid->setCellValue(2, "Yes");
    });
    // This change comes when the row is already on its way to the file, and the same write must
    // still include it.
    QObject::connect(grid, &forms::DataGrid::beforeUpdate, [&](bool*) { grid->setCellValue(0, "Beta II"); });
    type(1, 3, "");
    enter();
    click(0, 0);
    // An empty text typed into the date column is stored as null.
    EXPECT_TRUE(sample.storedField(2, "Day").isNull());
    EXPECT_EQ(sample.storedField(2, "Flag"), true);
    EXPECT_EQ(sample.storedField(2, "Name"), "Beta II");
}

TEST_F(DataGridTest, BeforeUpdateCancelKeepsTheGridOnTheChangedRow)
{
    QObject::connect(grid, &forms::DataGrid::beforeUpdate, [](bool* cancel) { *cancel = true; });
    type(0, 0, "Held");
    click(2, 0);
    // The click asked for row 2. A refused write has to hold both the grid and the record set on
    // row 0, or they would stand on different records.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(data->currentPosition(), 0);
    EXPECT_EQ(data->EditMode(), engine::dbEditInProgress);
    EXPECT_EQ(text(0, 0), "Held");
    EXPECT_EQ(sample.storedField(1, "Name"), "Alpha");
}

TEST_F(DataGridTest, ANewRowBegunOnTheLastLineTakesTheColumnDefaults)
{
    grid->setAllowAddNew(true);
    // Three records and the blank line on which a new one can begin.
    ASSERT_EQ(grid->model()->rowCount(), 4);
    type(3, 0, "Delta");
    enter();
    EXPECT_EQ(data->EditMode(), engine::dbEditAdd);
    // Nothing was typed into this column; its value was filled in when the record was begun.
    EXPECT_EQ(text(3, 2), "Yes");
    click(0, 0);

    ASSERT_EQ(sample.rowsInFile(), 4);
    EXPECT_EQ(sample.storedField(4, "Name"), "Delta");
    EXPECT_EQ(sample.storedField(4, "Flag"), true);
    ASSERT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(text(3, 0), "Delta");
    EXPECT_EQ(text(4, 0), "");
    EXPECT_EQ(data->currentPosition(), 0);
}

TEST_F(DataGridTest, UpdateRowWritesANewRowAndStaysOnIt)
{
    grid->setAllowAddNew(true);
    type(3, 0, "Delta");
    ASSERT_TRUE(grid->updateRow());
    EXPECT_EQ(sample.storedField(4, "Name"), "Delta");
    // No row was left here, so the position stays on the record just written, index 3.
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(data->currentPosition(), 3);
}

TEST_F(DataGridTest, AWriteTheEngineRefusesIsReportedAndTheRowStaysInEdit)
{
    // The message comes up inside updateRow, so its answer has to be queued beforehand.
    prompts.answer(Answer::OK);
    type(0, 0, "Mine");
    enter();
    // A second engine on the same file plays another program. Enter has already begun the edit, so
    // this change reaches the record after the grid has read it, and the grid's own write then
    // conflicts.
    engine::DBEngine otherProgram;
    otherProgram.OpenDatabase(sample.path())->Execute("UPDATE T SET Name = 'Theirs' WHERE ID = 1");

    EXPECT_FALSE(grid->updateRow());
    EXPECT_EQ(prompts.texts(),
              QStringList{"The record was changed by another user after you read it; your change was not saved."});
    EXPECT_EQ(data->EditMode(), engine::dbEditInProgress);
    EXPECT_EQ(text(0, 0), "Mine");
}

TEST_F(DataGridTest, ATextTheFieldCannotHoldIsRefusedWithAMessageInPlainWords)
{
    struct Refusal {
        int column;
        QString typed;
        QString message;
        QString shown;   // the cell afterwards: its old value
    };
    // The message about Day quotes today's date as its example, so the clock is fixed to the day
    // the expected text uses. The last line of the test releases it for the tests that follow.
    runtime::Clock::fix(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    // The lengths are one over the limit: 51 characters for a field of 50, and 11 for a field of
    // 10. ABF Freight has 11 characters as well, but as display text it stands for the code ABF,
    // whereas "Eleven long" is measured as the value itself.
    const Refusal refusals[] = {
        {3, "someday", "Day must be a date, such as " + runtime::ShortDate(QDate(2026, 3, 4)) + ".", "7/4/26"},
        {2, "maybe", "Flag? must be Yes or No.", "Yes"},
        {0, QString(51, u'x'), "Name can hold at most 50 characters.", "Alpha"},
        {1, "Eleven long", "Truck Line can hold at most 10 characters.", "ABF Freight"},
    };
    QSignalSpy accepted(grid, &forms::DataGrid::afterColUpdate);
    for (const Refusal& refusal : refusals) {
        // The list of prompts grows over the whole loop, so each case compares with the count
        // before it and expects exactly one more.
        const size_t asked = prompts.prompts().size();
        prompts.answer(Answer::OK);
        type(0, refusal.column, refusal.typed);
        enter();
        ASSERT_EQ(prompts.prompts().size(), asked + 1) << refusal.typed.toStdString();
        EXPECT_EQ(prompts.prompts().back().text, refusal.message);
        EXPECT_EQ(prompts.prompts().back().icon, forms::Icon::Exclamation);
        EXPECT_EQ(text(0, refusal.column), refusal.shown);
    }
    EXPECT_EQ(accepted.count(), 0);
    // Escape leaves the row as it was, and nothing of it is written.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(data->EditMode(), engine::dbEditNone);
    click(1, 0);
    EXPECT_EQ(sample.storedField(1, "Name"), "Alpha");
    // Still one message for each refusal: neither Escape nor the move to another row asked
    // anything.
    EXPECT_EQ(prompts.prompts().size(), std::size(refusals));
    runtime::Clock::release();
}

TEST(DataGridEditTest, EditsGoThroughTheModelsSetDataAndReachTheFileWithTheRow)
{
    // One call of setData and its expected effects. When accepted is false, stored is not used:
    // the file is then compared with the value it held before the call.
    struct Case {
        const char* name;
        int column;
        QVariant value;
        int role;
        bool accepted;
        int checks;            // beforeColUpdate
        int taken;             // afterColUpdate
        QString shown;         // what the cell shows afterwards
        QVariant stored;       // what the file holds once the row is written
        QString message;
    };
    // EditRole takes text as the user types it, so it is checked and converted, and both column
    // signals can fire. FieldValueRole sets the field's value from code without those signals.
    // DisplayRole is refused without a signal or a message.
    const Case cases[] = {
        {"typed text", 0, "Alfa", Qt::EditRole, true, 1, 1, "Alfa", "Alfa", {}},
        {"typed display value", 1, "United Parcel Service", Qt::EditRole, true, 1, 1, "United Parcel Service", "UPS", {}},
        {"value set by code", 0, "Alfa", forms::RecordsetModel::FieldValueRole, true, 0, 0, "Alfa", "Alfa", {}},
        {"text refused by the field", 3, "someday", Qt::EditRole, false, 1, 0, "7/4/26", {},
         "Day must be a date, such as " + runtime::ShortDate(runtime::Clock::today()) + "."},
        {"a role that edits nothing", 0, "Alfa", Qt::DisplayRole, false, 0, 0, "Alpha", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its row at the end, so it gets a window and sample data of its own;
        // otherwise the next case would not start from Alpha. This is also why the test does
        // without the fixture.
        GridWindow fresh;
        if (!c.message.isEmpty())
            fresh.prompts.answer(Answer::OK);
        fresh.click(0, 0);
        forms::RecordsetModel& model = fresh.grid->recordsetModel();
        QSignalSpy before(&model, &forms::RecordsetModel::beforeColUpdate);
        QSignalSpy after(&model, &forms::RecordsetModel::afterColUpdate);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QString field = model.column(c.column).DataField();
        const QVariant storedBefore = fresh.sample.storedField(1, field);

        EXPECT_EQ(model.setData(model.index(0, c.column), c.value, c.role), c.accepted);
        EXPECT_EQ(before.count(), c.checks);
        EXPECT_EQ(after.count(), c.taken);
        EXPECT_EQ(changed.count(), c.accepted ? 1 : 0);   // only what the record took is announced
        EXPECT_EQ(fresh.text(0, c.column), c.shown);
        EXPECT_EQ(fresh.prompts.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(fresh.sample.storedField(1, field), storedBefore);   // in the record, not yet in the file
        // Leaves true even where the value was refused: a row with nothing to write is not a
        // failure.
        ASSERT_TRUE(fresh.grid->updateRow());
        EXPECT_EQ(fresh.sample.storedField(1, field), c.accepted ? c.stored : storedBefore);
    }
}

TEST_F(DataGridTest, EscapeDropsTheChangesOfTheRow)
{
    type(0, 0, "Dropped");
    enter();
    // Enter has already taken the text into the record, so this key no longer concerns the cell
    // editor and drops the changes of the whole row.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(data->EditMode(), engine::dbEditNone);
    EXPECT_EQ(text(0, 0), "Alpha");
}

TEST_F(DataGridTest, ARecordDeletedThroughTheDataSourceLeavesTheGrid)
{
    click(1, 0);
    ASSERT_TRUE(data->deleteRecord());
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // Gamma moves up from index 2 to the place of the deleted Beta, and the grid and the data
    // source both stand on it without a further move.
    EXPECT_EQ(text(1, 0), "Gamma");
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(data->currentPosition(), 1);
    EXPECT_EQ(sample.rowsInFile(), 2);
}

TEST_F(DataGridTest, CodeChangesCellsOfTheCurrentRow)
{
    // setCellValue takes no row; it works on the current one, which has to be chosen first.
    click(1, 0);
    ASSERT_TRUE(grid->setCellValue(2, "Yes"));
    EXPECT_EQ(data->EditMode(), engine::dbEditInProgress);
    // An empty QVariant clears the field: the cell then shows an empty text, and the file gets a
    // null.
    ASSERT_TRUE(grid->setCellValue(3, QVariant()));
    EXPECT_EQ(grid->cellText(2), "Yes");
    EXPECT_EQ(grid->cellText(3), "");
    ASSERT_TRUE(grid->updateRow());
    EXPECT_EQ(sample.storedField(2, "Flag"), true);
    EXPECT_TRUE(sample.storedField(2, "Day").isNull());
}

TEST_F(DataGridTest, TheGridAndTheRecordSetMoveTogether)
{
    QSignalSpy moves(grid, &forms::DataGrid::rowColChange);
    click(2, 1);
    EXPECT_EQ(data->currentPosition(), 2);
    // The number of signals is left open; what counts is the last one, whose first argument is the
    // row that was left, 0.
    ASSERT_GE(moves.count(), 1);
    EXPECT_EQ(moves.last().at(0).toLongLong(), 0);

    data->moveFirst();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->currentRow(), 0);
    // A move of the record set changes the row alone, so the column from the click, 1, is kept.
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical, forms::RecordsetModel::RecordStateRole).toInt(),
              forms::RecordsetModel::CurrentRecord);
}

TEST_F(DataGridTest, TheRecordSelectorMarksTheCurrentRowAndItsChanges)
{
    QHeaderView* selector = grid->verticalHeader();
    // Finds the marked rows in the painted selector. A row counts as marked when some pixel inside
    // its section has a lightness below 100 on the scale to 255. Two pixels at each edge are left
    // out, so that the lines between sections are not taken for a mark.
    const auto markedRows = [&] {
        const QImage painted = selector->viewport()->grab().toImage();
        QList<int> rows;
        for (int row = 0; row < 3; ++row) {
            const QRect section(0, selector->sectionViewportPosition(row), selector->width(), selector->sectionSize(row));
            bool marked = false;
            for (int x = section.left() + 2; x < section.right() - 1; ++x) {
                for (int y = section.top() + 2; y < section.bottom() - 1; ++y)
                    marked = marked || painted.pixelColor(x, y).lightness() < 100;
            }
            if (marked)
                rows << row;
        }
        return rows;
    };
    EXPECT_EQ(markedRows(), QList<int>{0});
    click(2, 0);
    EXPECT_EQ(markedRows(), QList<int>{2});

    const auto stateOf = [&](int row) {
        return grid->model()->headerData(row, Qt::Vertical, forms::RecordsetModel::RecordStateRole).toInt();
    };
    EXPECT_EQ(stateOf(2), forms::RecordsetModel::CurrentRecord);
    type(2, 0, "Edited");
    enter();
    // The pending change replaces the plain current-row state, although the row has not been left
    // and nothing is in the file yet.
    EXPECT_EQ(stateOf(2), forms::RecordsetModel::EditedRecord);
}

TEST_F(DataGridTest, RowsSelectedThroughTheRecordSelectorAreKeptAsBookmarks)
{
    clickRecordSelector(0);
    // With Control the click adds row 2 to the selection instead of replacing row 0.
    clickRecordSelector(2, Qt::ControlModifier);
    const auto recordset = data->Recordset();
    EXPECT_EQ(grid->SelBookmarks(), (QList<engine::Bookmark>{recordset->BookmarkAt(0), recordset->BookmarkAt(2)}));

    grid->clearSelection();
    EXPECT_TRUE(grid->SelBookmarks().isEmpty());
    click(1, 1);   // a current cell is not a selected row
    EXPECT_TRUE(grid->SelBookmarks().isEmpty());
}

TEST_F(DataGridTest, NamedCellStylesReachThePaintedCells)
{
    grid->addStyle("Late", {.foreground = QColor(255, 255, 255), .background = QColor(255, 0, 0)});
    grid->addStyle("ASAP", {.foreground = QColor(0, 0, 0), .background = QColor(255, 255, 0)});
    // Row 1 gets its style in each column, row 2 just in column 0. An empty name means no style,
    // which is why cell (2, 1) is expected in the palette's base colour.
    grid->setCellStyleProvider([](qint64 row, int column) -> QString {
        if (row == 1)
            return "Late";
        return row == 2 && column == 0 ? "ASAP" : "";
    });
    const QImage painted = grid->viewport()->grab().toImage();
    const auto colourAt = [&](int row, int column) {
        // Two pixels in from the corner shows the background, before the text begins.
        return painted.pixelColor(grid->visualRect(cell(row, column)).topLeft() + QPoint(2, 2));
    };
    EXPECT_EQ(colourAt(1, 0), QColor(255, 0, 0));
    EXPECT_EQ(colourAt(1, 3), QColor(255, 0, 0));
    EXPECT_EQ(colourAt(2, 0), QColor(255, 255, 0));
    EXPECT_EQ(colourAt(2, 1), grid->palette().color(QPalette::Base));

    // The white text is the only thing in the red cell with any green in it.
    bool whiteText = false;
    const QRect nameCell = grid->visualRect(cell(1, 0));
    for (int x = nameCell.left(); x <= nameCell.right(); ++x) {
        for (int y = nameCell.top(); y <= nameCell.bottom(); ++y)
            whiteText = whiteText || painted.pixelColor(x, y).green() > 200;
    }
    EXPECT_TRUE(whiteText);

    data->setCaption("Order Status:  Late Shipment");
    EXPECT_TRUE(window.grab().save(screenshotPath(QStringLiteral("styled-grid"))));
}

TEST_F(DataGridTest, ResizingAColumnKeepsItsWidthInTwipsAndTellsWhenDone)
{
    QSignalSpy resized(grid, &forms::DataGrid::colResize);
    QHeaderView* header = grid->horizontalHeader();
    const int before = header->sectionSize(0);
    // The last pixel of the first section, within reach of the handle that resizes it.
    const QPoint divider(header->sectionViewportPosition(0) + before - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
    QTest::mouseMove(header->viewport(), divider + QPoint(30, 0));
    // The drag is still going on; the signal waits for the button to be released, so a handler
    // hears of one final width and not of each step.
    EXPECT_EQ(resized.count(), 0);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider + QPoint(30, 0));

    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized.at(0).at(0).toInt(), 0);
    EXPECT_EQ(header->sectionSize(0), before + 30);
    // The width is kept in twips, so the expected value is converted from the new pixel size.
    EXPECT_DOUBLE_EQ(grid->Columns(0).Width(), forms::pixelsToTwips(before + 30, Qt::Horizontal));
}

TEST_F(DataGridTest, ResizingARowGivesEveryRowThatHeight)
{
    QSignalSpy resized(grid, &forms::DataGrid::rowResize);
    QHeaderView* selector = grid->verticalHeader();
    const int before = selector->sectionSize(0);
    // The handle under row 0, reached on the last pixel of its section.
    const QPoint divider(selector->width() / 2, selector->sectionViewportPosition(0) + before - 1);
    QTest::mousePress(selector->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
    QTest::mouseMove(selector->viewport(), divider + QPoint(0, 10));
    QTest::mouseRelease(selector->viewport(), Qt::LeftButton, Qt::NoModifier, divider + QPoint(0, 10));

    // One drag gives one signal, although three rows change their height; the loop shows that rows
    // 1 and 2 followed row 0.
    EXPECT_EQ(resized.count(), 1);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(selector->sectionSize(row), before + 10) << row;
    EXPECT_DOUBLE_EQ(grid->RowHeight(), forms::pixelsToTwips(before + 10, Qt::Vertical));
}

TEST_F(DataGridTest, DesignedSizesAreTwips)
{
    grid->Columns(3).setWidth(1650);
    grid->setRowHeight(300);
    // A twip is 1/1440 inch, so the size in pixels depends on the screen's resolution and is
    // computed here instead of being written as a fixed number.
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(3), forms::twipsToPixels(1650, Qt::Horizontal));
    EXPECT_EQ(grid->verticalHeader()->sectionSize(2), forms::twipsToPixels(300, Qt::Vertical));
    grid->Columns(1).setVisible(false);
    EXPECT_TRUE(grid->isColumnHidden(1));
}

TEST_F(DataGridTest, ANewRecordSetKeepsTheUsersColumnOrderAndWidths)
{
    // Moving a section changes its visual place and not its logical index. After the refresh,
    // index 0 therefore still means Name, shown third, and the text of cell (0, 0) is unchanged.
    grid->horizontalHeader()->moveSection(0, 2);
    grid->horizontalHeader()->resizeSection(3, 77);
    data->Refresh();
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(0), 2);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(3), 77);
    EXPECT_EQ(text(0, 0), "Alpha");
}

TEST_F(DataGridTest, ALargeViewIsReadOnlyWhereItIsShown)
{
    tester.reset(); // it visits every cell of the model
    // Each doubling starts from what the last one left: 3 rows doubled 16 times are 3 * 65536 =
    // 196608, written as 3 << 16 below.
    sample.doubleRows(16); // 196608 rows
    data->Refresh();
    // The grid opens on the records known so far, and learns of more as it scrolls down.
    const int first = grid->model()->rowCount();
    EXPECT_LT(first, 3 << 16);
    grid->scrollToBottom();
    // Lets work that the scrolling has queued run before the rows are counted again.
    QCoreApplication::processEvents();
    EXPECT_GT(grid->model()->rowCount(), first);
    data->moveLast();
    // Reaching the last record makes the full number of rows known, so the model no longer grows
    // after this.
    EXPECT_EQ(grid->model()->rowCount(), 3 << 16);
    grid->viewport()->grab();
    EXPECT_EQ(grid->currentRow(), (3 << 16) - 1);
    EXPECT_EQ(grid->cellText(0), "Gamma");
    // The model may keep no more than 256 rows in memory here, however many the view has.
    EXPECT_LE(grid->recordsetModel().cachedRows(), 256u);
}

// The jump to the last row counts the rows and reads the last ones; the rows between are
// read when the grid scrolls to them, and each shows where it stands in the file's order.
TEST_F(DataGridTest, TheLastRowIsShownAtOnceAndTheRowsBeforeItWhereTheyBelong)
{
    tester.reset(); // it visits every cell of the model
    sample.doubleRows(13); // 24576 rows: Alpha, Beta, Gamma over and over, in ID order
    const int rows = 3 << 13;
    const QString names[] = {"Alpha", "Beta", "Gamma"};
    data->Refresh();
    // Both checks are preconditions: if the rows were already counted, the jump below would prove
    // nothing.
    ASSERT_FALSE(data->Recordset()->IsPopulated());
    ASSERT_LT(grid->model()->rowCount(), rows);

    data->moveLast();
    grid->viewport()->grab();
    EXPECT_EQ(grid->model()->rowCount(), rows);
    EXPECT_EQ(grid->currentRow(), rows - 1);
    EXPECT_EQ(grid->cellText(0), "Gamma");
    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    EXPECT_EQ(data->Recordset()->RecordCount(), rows);

    // The rows are 24276, 12288, 700 and 8193, visited out of order so that reading straight on
    // from the last one would not reach the next. Row 700 has the remainder 1 when divided by 3,
    // so it must show Beta, and its ID must be 701.
    for (const int row : {rows - 300, rows / 2, 700, rows / 3 + 1}) {
        SCOPED_TRACE(row);
        grid->scrollTo(cell(row, 0), QAbstractItemView::PositionAtCenter);
        // Painting makes the grid ask the model for the rows that have come into view.
        grid->viewport()->grab();
        EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(cell(row, 0))));
        EXPECT_EQ(text(row, 0), names[row % 3]);
        ASSERT_TRUE(data->setCurrentPosition(row));
        EXPECT_EQ(data->Recordset()->Fields(QStringLiteral("ID")).Value().toInt(), row + 1);
        EXPECT_EQ(grid->currentRow(), row);
    }
    // Reading the rows between must not change the count found by the jump.
    EXPECT_EQ(grid->model()->rowCount(), rows);
}
