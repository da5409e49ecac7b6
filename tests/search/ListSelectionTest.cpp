/*
 * Checks how SelectAllListItems and ClearListSelections drive a list's selection handler. The
 * fixture connects a handler that records, at each change, the number of selected items and the
 * shared values SelectingAll and SelectAllPercent. Comparing the whole recorded sequence shows the
 * order of the steps as well as the end state. The two globals outlive a test, so tests that
 * depend on the percentage set it first.
 */
#include "search/basUtilityFunctions.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace basUtilityFunctions;

namespace {

// What the list's selection handler saw at each change.
struct Seen {
    int selected;
    bool selectingAll;
    qint16 percent;
    // Lets whole vectors of Seen be compared with one EXPECT_EQ.
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints readable values when a comparison
// fails.
void PrintTo(const Seen& seen, std::ostream* out)
{
    *out << "{" << seen.selected << ", " << seen.selectingAll << ", " << seen.percent << "}";
}

class ListSelectionTest : public testing::TestWithParam<QAbstractItemView::SelectionMode> {
protected:
    void SetUp() override
    {
        list.setSelectionMode(GetParam());
        list.addItems({"Acme", "Bolt", "Virirezuzo"});
        // Connected after the items are added, so filling the list records nothing.
        QObject::connect(&list, &QListWidget::itemSelectionChanged, [this] {
            seen.push_back({int(list.selectedItems().size()), SelectingAll, SelectAllPercent});
        });
    }

    QListWidget list;
    std::vector<Seen> seen;
};

using MultipleSelection = ListSelectionTest;
using SingleSelection = ListSelectionTest;

TEST_P(MultipleSelection, SelectAllRunsTheHandlerPerItemWithTheProgressSoFar)
{
    // A leftover value that must not show up: the first recorded percentage has to be 0.
    SelectAllPercent = 55;
    SelectAllListItems(list);

    // The handler sees the share of items finished before the current one, rounded: 0 of 3 is 0, 1
    // of 3 is 33, 2 of 3 is 67. The value 100 is set after the last handler call.
    EXPECT_EQ(seen, (std::vector<Seen>{{1, true, 0}, {2, true, 33}, {3, true, 67}}));
    EXPECT_EQ(SelectAllPercent, 100);
    EXPECT_FALSE(SelectingAll);
}

TEST_P(MultipleSelection, SelectAllOnAnEmptyListOnlyStartsTheProgress)
{
    list.clear();
    // Drops whatever the emptying of the list may have recorded.
    seen.clear();
    SelectAllPercent = 55;
    SelectAllListItems(list);

    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(SelectAllPercent, 0);
    EXPECT_FALSE(SelectingAll);
}

TEST_P(MultipleSelection, ClearRunsTheHandlerPerDeselectedItemAndLeavesTheProgress)
{
    list.item(0)->setSelected(true);
    list.item(2)->setSelected(true);
    seen.clear();
    SelectAllPercent = 67;
    ClearListSelections(list);

    // One signal per deselected item: two selected items leave 1, then 0, and the percentage of 67
    // is untouched.
    EXPECT_EQ(seen, (std::vector<Seen>{{1, false, 67}, {0, false, 67}}));
}

TEST_P(SingleSelection, OnlyTheCurrentItemIsSelectedOrCleared)
{
    // NoUpdate makes row 1 current without selecting it, so the selection that follows comes from
    // SelectAllListItems.
    list.setCurrentRow(1, QItemSelectionModel::NoUpdate);
    SelectAllListItems(list);
    EXPECT_EQ(list.selectedItems(), QList<QListWidgetItem*>{list.item(1)});
    EXPECT_EQ(seen, (std::vector<Seen>{{1, true, 0}}));

    ClearListSelections(list);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_FALSE(SelectingAll);
}

TEST_P(SingleSelection, WithoutACurrentItemNothingChanges)
{
    SelectAllListItems(list);
    ClearListSelections(list);
    EXPECT_TRUE(seen.empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, MultipleSelection,
                         testing::Values(QAbstractItemView::MultiSelection, QAbstractItemView::ExtendedSelection));
INSTANTIATE_TEST_SUITE_P(Lists, SingleSelection, testing::Values(QAbstractItemView::SingleSelection));

} // namespace
