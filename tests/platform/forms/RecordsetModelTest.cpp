/*
 * Tests the table model alone, without a grid, on recordsets opened over the sample table. The
 * fixture adds the columns, and open() runs the query and hands the set to the model. Edits go
 * through the recordset, after which a test tells the model with recordWritten(), as the model is
 * a separate object that keeps rows it has read. A model tester watches throughout and aborts on
 * inconsistent signals or indexes.
 */
#include "SampleDatabase.h"
#include "platform/engine/Database.h"
#include "platform/forms/RecordsetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using forms::RecordsetModel;

namespace {

// The members are destroyed in reverse order: first the tester, then the model with its recordset,
// and the database last. The tester is also in place before the constructor body runs, so adding
// the columns is watched too.
class RecordsetModelTest : public testing::Test {
protected:
    RecordsetModelTest()
    {
        model.addColumn("Name", "Name");
        forms::Column& carrier = model.addColumn("Truck Line", "Carrier");
        carrier.ValueItems().setTranslate(true);
        carrier.ValueItems().add("ABF", "ABF Freight");
        forms::Column& flag = model.addColumn("Flag?", "Flag");
        flag.setNumberFormat("Yes/No");
        flag.ValueItems().setTranslate(true);
        flag.ValueItems().add(0, "No");
        flag.ValueItems().add(-1, "Yes");
        model.addColumn("Day", "Day").setNumberFormat("Short Date");
        model.addColumn("ID", "ID");
    }

    // Sorting by ID makes the row number ID - 1 while no ID is missing, which the tests rely on. A
    // second call replaces the model's set, for instance with a read-only one.
    std::shared_ptr<engine::Recordset> open(int options = 0)
    {
        auto recordset = sample.engine().OpenDatabase(sample.path())
                             ->OpenRecordset("SELECT * FROM T ORDER BY ID", engine::dbOpenDynaset, options);
        model.setRecordset(recordset);
        return recordset;
    }
    QString text(int row, int column) const { return model.index(row, column).data().toString(); }

    SampleDatabase sample;
    RecordsetModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(RecordsetModelTest, ShowsEachCellAsItsColumnFormatsIt)
{
    open();
    // The fixture's value list has no entry for UPS, so the stored text shows through. Gamma's
    // null carrier and day give empty cells.
    const std::vector<QStringList> expected{
        {"Alpha", "ABF Freight", "Yes", "7/4/26", "1"},
        {"Beta", "UPS", "No", "12/25/26", "2"},
        {"Gamma", "", "No", "", "3"}};
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 5);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(text(row, column), expected[size_t(row)][column]) << row << "," << column;
    }
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Truck Line");
}

TEST_F(RecordsetModelTest, ReadsOnlyTheRowsShownAndKeepsFewOfThem)
{
    // The set has to be larger than the first batch of keys, or rowCount() could not start below
    // the full number.
    sample.doubleRows(13); // 24576 rows
    open();
    EXPECT_LT(model.rowCount(), 3 << 13) << "the keys are read as they are needed";
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 3 << 13);
    // Fetching the remaining keys must not load the rows themselves, so hardly any are cached at
    // this point.
    const size_t opened = model.cachedRows();
    EXPECT_LE(opened, 4u); // the model tester looks at the first row after each change

    EXPECT_EQ(text(model.rowCount() - 1, 0), "Gamma");
    EXPECT_EQ(model.cachedRows(), opened + 1);
    for (int row = 0; row < 2000; ++row)
        text(row, 0);
    // 2000 different rows were just read, so staying within 256 shows that earlier ones are
    // dropped again.
    EXPECT_LE(model.cachedRows(), 256u);
    // The copies repeat Alpha, Beta, Gamma, so the name follows from the row modulo three: 1999 =
    // 3 * 666 + 1 gives Beta.
    EXPECT_EQ(text(1999, 0), "Beta");
}

TEST_F(RecordsetModelTest, TheRowBeingEditedShowsItsPendingValues)
{
    auto recordset = open();
    // The recordset now stands on row 1. Its unsaved value must appear in that row alone, and
    // vanish again with CancelUpdate().
    recordset->MoveNext();
    recordset->Edit();
    recordset->Fields("Name").setValue("Pending");
    EXPECT_EQ(text(1, 0), "Pending");
    EXPECT_EQ(text(0, 0), "Alpha");
    recordset->CancelUpdate();
    EXPECT_EQ(text(1, 0), "Beta");
}

TEST_F(RecordsetModelTest, AWrittenRowIsReadAgainAndAnnounced)
{
    auto recordset = open();
    // This read puts the old name into the model's cache, so the last check can show that
    // recordWritten() discards it.
    EXPECT_EQ(text(0, 0), "Alpha");
    recordset->Edit();
    recordset->Fields("Name").setValue("Written");
    recordset->Update();
    // The spy starts after Update(), so the one signal it counts comes from recordWritten().
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.recordWritten(0, false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(text(0, 0), "Written");
}

TEST_F(RecordsetModelTest, AnAddedRecordIsInsertedBeforeTheNewRowLine)
{
    auto recordset = open();
    // Rows 0 to 2 are records, and the line for a new one follows as row 3.
    model.setAllowAddNew(true);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(model.isNewRowLine(3));
    EXPECT_EQ(text(3, 0), "");
    EXPECT_EQ(model.headerData(3, Qt::Vertical, RecordsetModel::RecordStateRole).toInt(), RecordsetModel::NewRowLine);

    recordset->AddNew();
    recordset->Fields("Name").setValue("Delta");
    EXPECT_EQ(text(3, 0), "Delta");
    recordset->Update();
    // The true says the record was added rather than changed: it takes row 3, and the empty line
    // moves down to row 4.
    model.recordWritten(3, true);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(text(3, 0), "Delta");
    EXPECT_TRUE(model.isNewRowLine(4));
}

TEST_F(RecordsetModelTest, ARecordDeletedByAnotherProgramShowsAsDeleted)
{
    sample.doubleRows(7); // 384 rows, far more than the first rows read when the set opens
    engine::DBEngine otherProgram;
    auto recordset = open();
    otherProgram.OpenDatabase(sample.path())->Execute("DELETE FROM T WHERE ID = 300");
    // The deleted record keeps its place, so later rows do not shift. Row 300 still shows Alpha,
    // since 300 is a multiple of three and the names repeat in threes.
    EXPECT_EQ(text(299, 0), "#Deleted");
    EXPECT_FALSE(model.flags(model.index(299, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(text(300, 0), "Alpha");
}

TEST_F(RecordsetModelTest, OnlyUpdatableFieldsOfUnlockedColumnsAreEditable)
{
    open();
    model.column(3).setLocked(true);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);   // locked
    EXPECT_FALSE(model.flags(model.index(0, 4)) & Qt::ItemIsEditable);   // counter

    // Column 0 was editable a moment ago, so it is the read-only set that now refuses the edit.
    open(engine::dbReadOnly);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(RecordsetModelTest, MarksTheCurrentRowForTheRecordSelector)
{
    open();
    // The mark follows this call and not the recordset, which was not moved from its first record.
    model.setCurrentRow(1);
    EXPECT_EQ(model.headerData(1, Qt::Vertical, RecordsetModel::RecordStateRole).toInt(), RecordsetModel::CurrentRecord);
    EXPECT_EQ(model.headerData(0, Qt::Vertical, RecordsetModel::RecordStateRole).toInt(), RecordsetModel::NoState);
}

TEST_F(RecordsetModelTest, AColumnBoundToNoFieldOfTheSetStaysEmpty)
{
    // The fixture's columns are 0 to 4, so this one is 5. An unknown field gives index -1 and an
    // empty cell instead of an error.
    model.addColumn("Missing", "NoSuchField");
    open();
    EXPECT_EQ(model.fieldIndex(5), -1);
    EXPECT_EQ(text(0, 5), "");
}
