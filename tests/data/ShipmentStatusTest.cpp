/*
 * Checks how a shipment row's four flags turn into its status text, its delete command and its
 * cell style. Each case goes through statusOf, whose result feeds statusText and offersDelete,
 * while cellStyleName works from the flags directly, so text and style may follow different flags.
 * Further tests cover making the flags from database values and choosing the columns that take the
 * style.
 */
#include "data/ShipmentStatus.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace rowstatus;

namespace {

struct StatusCase {
    const char* name;
    StatusFields fields;   // late, scheduled, shipped, canceled
    const char* text;
    bool offersDelete;
    QString style;
};

// Delete is offered exactly in the rows whose shipped flag is false, canceled or not. Texts are
// compared to the letter, including the single space in "Shipped Late" where the others have two.
const std::vector<StatusCase> Cases = {
    {"on time", {false, true, false, false}, "Order Status:  On-Time", true, ""},
    {"late", {true, true, false, false}, "Order Status:  Late Shipment", true, LateStyle},
    {"shipped late", {true, true, true, false}, "Order Status: Shipped Late", false, ShippedStyle},
    {"as soon as possible", {false, false, false, false}, "Order Status:  Ship ASAP", true, AsapStyle},
    {"shipped, was as soon as possible", {false, false, true, false}, "Order Status:  Shipped ASAP", false, ShippedStyle},
    {"shipped", {false, true, true, false}, "Order Status:  Shipped", false, ShippedStyle},
    {"canceled", {false, true, false, true}, "Order Status:  Canceled", true, CanceledStyle},
    // The text puts Late first, the style lets the last test that holds win.
    {"late and canceled", {true, true, false, true}, "Order Status:  Late Shipment", true, CanceledStyle},
    {"late, not scheduled", {true, false, false, false}, "Order Status:  Late Shipment", true, AsapStyle},
    {"canceled on the day it shipped", {false, true, true, true}, "Order Status:  Shipped", false, CanceledStyle},
};

} // namespace

TEST(ShipmentStatus, TextCommandAndStyleOfEachKindOfRow)
{
    for (const StatusCase& c : Cases) {
        const Status status = statusOf(c.fields);
        EXPECT_EQ(statusText(status), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(offersDelete(status), c.offersDelete) << c.name;
        EXPECT_EQ(cellStyleName(c.fields), c.style) << c.name;
    }
}

TEST(ShipmentStatusFields, NullFlagsCountAsNoAndDatesAsSetWhenPresent)
{
    const QDate day(2024, 3, 14);
    // A null flag must read as false, and a date counts by its presence alone, which makes this
    // row plainly on time.
    const StatusFields nulls = StatusFields::fromValues(QVariant(), day, QVariant(), QVariant());
    EXPECT_FALSE(nulls.late);
    EXPECT_TRUE(nulls.scheduled);
    EXPECT_FALSE(nulls.shipped);
    EXPECT_FALSE(nulls.canceled);
    EXPECT_EQ(statusText(statusOf(nulls)), "Order Status:  On-Time");

    // Yes may arrive as -1 or as true, and both must count as set.
    const StatusFields stored = StatusFields::fromValues(-1, QVariant(), day, true);
    EXPECT_TRUE(stored.late);
    EXPECT_FALSE(stored.scheduled);
    EXPECT_TRUE(stored.shipped);
    EXPECT_TRUE(stored.canceled);
    EXPECT_FALSE(StatusFields::fromValues(0, day, QVariant(), false).late);
}

TEST(ShipmentStatusColumns, OnlyTheWorkOrderIsStyledUnlessLinesAreHighlighted)
{
    EXPECT_TRUE(isStyledColumn(0, false));
    // Column 0 holds the work order; the others take the style only when lines are highlighted.
    for (int column = 1; column < 20; ++column) {
        EXPECT_FALSE(isStyledColumn(column, false)) << column;
        EXPECT_TRUE(isStyledColumn(column, true)) << column;
    }
}
