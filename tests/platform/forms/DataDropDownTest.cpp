/*
 * Tests the drop-down list of a grid column by keyboard and mouse. The fixture fills the list from
 * a second data source on the grid's sample database and attaches it to column 0. The tests type
 * into that cell, open the list with F4, pick or escape, and read the cell after Enter.
 */
#include "GridWindow.h"
#include "platform/forms/DataDropDown.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DataDropDownTest : public testing::Test, protected GridWindow {
protected:
    DataDropDownTest() : names(sample.engine(), &window), dropDown(&window)
    {
        names.setDatabaseName(sample.path());
        names.setRecordSource("SELECT Name, Carrier FROM T ORDER BY Name");
        names.hide();
        dropDown.addColumn("Name", "Name").setWidth(1200);
        dropDown.addColumn("Carrier", "Carrier").setWidth(900);
        dropDown.setListField("Name");
        dropDown.setDataField("Name");
        dropDown.setDataSource(&names);
        names.Refresh();
        grid->Columns(0).setDropDown(&dropDown);
    }

    // Members are destroyed in reverse order, so this source outlives the list that was given its
    // address.
    forms::DataSource names;
    forms::DataDropDown dropDown;
};

} // namespace

TEST_F(DataDropDownTest, OpensOnTheMatchingRowAndPutsThePickedValueIntoTheCell)
{
    QSignalSpy changes(grid, &forms::DataGrid::change);
    QWidget* editor = type(0, 0, "Bet");
    QTest::keyClick(editor, Qt::Key_F4);
    ASSERT_TRUE(dropDown.isVisible());
    EXPECT_EQ(dropDown.currentIndex().row(), 1); // Beta, the first name not before "Bet"
    // 2100 is the sum of the two column widths set in the fixture, 1200 and 900.
    EXPECT_EQ(dropDown.width(), forms::twipsToPixels(2100, Qt::Horizontal) + 2 * dropDown.frameWidth());

    // The click lands on Gamma's Carrier, yet the cell receives the Name, because that is the
    // list's data field.
    QTest::mouseClick(dropDown.viewport(), Qt::LeftButton, Qt::NoModifier,
                      dropDown.visualRect(dropDown.model()->index(2, 1)).center());
    EXPECT_FALSE(dropDown.isVisible());
    EXPECT_EQ(changes.count(), 4);             // three keys typed and the pick
    enter();
    EXPECT_EQ(text(0, 0), "Gamma");
    EXPECT_EQ(data->EditMode(), engine::dbEditInProgress);
}

TEST_F(DataDropDownTest, EscapeClosesTheListAndLeavesTheCellAsTyped)
{
    QWidget* editor = type(0, 0, "Zulu");
    QTest::keyClick(editor, Qt::Key_F4);
    EXPECT_EQ(dropDown.currentIndex().row(), 2); // nothing after "Zulu": the last row
    QTest::keyClick(&dropDown, Qt::Key_Escape);
    EXPECT_FALSE(dropDown.isVisible());
    enter();
    EXPECT_EQ(text(0, 0), "Zulu");
}
