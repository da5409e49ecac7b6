/*
 * Covers the two directions between list boxes and SQL: FillListFromRecordset puts one field of a
 * recordset into a list, and MakeInClause turns a list's selection into an IN clause. The filling
 * tests use a small database with Null fields and a list that already holds items, so both
 * skipping and clearing are visible. The clause tests need no database, just a list whose
 * selection mode and selected rows they vary.
 */
#include "TempFolder.h"
#include "session/basGlobals.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "search/basDAOUtilityFunctions.h"

#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace basDAOUtilityFunctions;

namespace {

QStringList itemsOf(const QListWidget& list)
{
    QStringList items;
    for (int row = 0; row < list.count(); ++row)
        items << list.item(row)->text();
    return items;
}

class FillListTest : public testing::Test {
protected:
    void SetUp() override
    {
        database = basGlobals::Engine().CreateDatabase(folder.file("customers.db"));
        database->Execute("CREATE TABLE Shipments (ID COUNTER, Customer TEXT(50), Quantity LONG)");
        database->Execute("INSERT INTO Shipments (Customer, Quantity) VALUES ('Acme', 5)");
        database->Execute("INSERT INTO Shipments (Customer, Quantity) VALUES (Null, 7)");
        database->Execute("INSERT INTO Shipments (Customer, Quantity) VALUES ('Bolt \"Big\" Co', Null)");
        // Old entries that must be gone after a fill; every expected list below leaves them out.
        list.addItems({"left over", "from before"});
    }
    void TearDown() override { database->Close(); }

    TempFolder folder;
    std::shared_ptr<engine::Database> database;
    QListWidget list;
};

TEST_F(FillListTest, RowsWithANullFieldAreSkipped)
{
    const auto rows = database->OpenRecordset("SELECT * FROM Shipments ORDER BY ID");
    FillListFromRecordset(*rows, list, "Customer");
    EXPECT_EQ(itemsOf(list), QStringList({"Acme", "Bolt \"Big\" Co"}));

    // The first fill has already walked through the rows, so this one works only if filling starts
    // again at the first row. The row without a customer now counts, and the one without a
    // quantity drops out.
    FillListFromRecordset(*rows, list, "Quantity");
    EXPECT_EQ(itemsOf(list), QStringList({"5", "7"}));
}

TEST_F(FillListTest, NoRowsLeaveTheListEmpty)
{
    // Each recordset type has to cope with having no first row, forward-only included, which
    // cannot move back.
    for (const auto type : {engine::dbOpenDynaset, engine::dbOpenSnapshot, engine::dbOpenForwardOnly}) {
        list.addItem("left over");
        // The three rows are numbered from 1, so ID > 10 matches none.
        const auto rows = database->OpenRecordset("SELECT Customer FROM Shipments WHERE ID > 10", type);
        FillListFromRecordset(*rows, list, "Customer");
        EXPECT_EQ(list.count(), 0) << type;
    }
}

class InClauseTest : public testing::Test {
protected:
    void SetUp() override { list.addItems({"Acme", "Bolt \"Big\" Co", "Virirezuzo"}); }
    QListWidget list;
};

TEST_F(InClauseTest, SelectedValuesInListOrderWithTheirQuotesDoubled)
{
    for (const auto mode : {QAbstractItemView::MultiSelection, QAbstractItemView::ExtendedSelection}) {
        list.setSelectionMode(mode);
        list.clearSelection();
        // Selected in reverse order, row 1 before row 0, to show that the clause follows the rows
        // and not the order of selection.
        list.item(1)->setSelected(true);
        list.item(0)->setSelected(true);
        EXPECT_EQ(MakeInClause(&list), R"(IN ("Acme","Bolt ""Big"" Co"))") << mode;
    }
}

TEST_F(InClauseTest, ASingleSelectionListGivesItsCurrentItem)
{
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    // In single selection mode this call also selects the row, unlike the NoUpdate form used in
    // the next test.
    list.setCurrentRow(2);
    EXPECT_EQ(MakeInClause(&list), R"(IN ("Virirezuzo"))");
}

TEST_F(InClauseTest, NoSelectionOrAnotherControlGivesEmptyText)
{
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    EXPECT_EQ(MakeInClause(&list), "");
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    // The row is current but not selected, which must count as no selection.
    list.setCurrentRow(1, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(MakeInClause(&list), "");

    // The text box holds a usable value, so the empty result comes from the kind of control.
    QLineEdit textBox("Acme");
    EXPECT_EQ(MakeInClause(&textBox), "");
    EXPECT_EQ(MakeInClause(nullptr), "");
}

} // namespace
