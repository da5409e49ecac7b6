/*
 * Checks the help text that is looked up from a window name, a column index and whether the
 * Canceled tab is showing. One test walks a table of chosen combinations, some of which must give
 * an empty text; the other asks for the whole run of shipment columns and proves that no two share
 * a text.
 */
#include "data/FieldHelp.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace fieldhelp;

namespace {

struct HelpCase {
    QString window;
    int column;
    bool canceledTab;
    QString text;
};

// Column 9 stands here twice because its text depends on the tab: shipped date for false, canceled
// date for true. Columns 20 and -1, truck line column 2 and an unknown window must give an empty
// text.
const std::vector<HelpCase> Cases = {
    {ShipmentsWindow, 0, false, "Orvanta Work Order #"},
    {ShipmentsWindow, 7, false, "Our invoice number from Peachtree (Only enter at ship time)"},
    {ShipmentsWindow, 9, false, "Actual date the order was shipped (Only enter at ship time)"},
    {ShipmentsWindow, 9, true, "Actual date the order was canceled."},
    {ShipmentsWindow, 8, true, "On-time delivery requires shipment by this date (Leave blank for ASAP)"},
    {ShipmentsWindow, 17, false,
     "Was this shipment canceled? (Type Yes or No) True deletes are only allowed on the 'Canceled' tab."},
    {ShipmentsWindow, 19, false, "Enter any comments you may have about this order."},
    {ShipmentsWindow, 20, false, ""},
    {ShipmentsWindow, -1, false, ""},
    {TruckLinesWindow, 0, false, "Enter a short (3 or 4 letter) abbreviation for this truck line."},
    {TruckLinesWindow, 1, true, "Enter the full name of the truck line plus any payment modifiers, e.g. /Collect."},
    {TruckLinesWindow, 2, false, ""},
    {"frmSearch", 0, false, ""},
};

} // namespace

TEST(FieldHelp, TextForEachWindowAndColumn)
{
    for (const HelpCase& c : Cases) {
        EXPECT_EQ(fieldHelpText(c.window, c.column, c.canceledTab), c.text)
            << c.window.toStdString() << " " << c.column << " " << c.canceledTab;
    }
}

TEST(FieldHelp, EveryShipmentsColumnHasItsOwnText)
{
    // A set drops duplicates, so 20 entries after 20 inserts mean 20 different texts.
    QSet<QString> texts;
    for (int column = 0; column < 20; ++column) {
        const QString text = fieldHelpText(ShipmentsWindow, column, false);
        EXPECT_FALSE(text.isEmpty()) << column;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 20);
}
