// The copies box's rules: the number a text begins with, the arrows, and the count printing uses.

#include "labels/LabelCopies.h"

#include <gtest/gtest.h>

// Tables of texts are run through the copies box's stepping and counting functions, one row per
// rule. Stepping keeps a fraction, drops trailing words and has no upper bound, while stepping
// down leaves "1", "0" and a text without a number alone.
TEST(LabelCopies, ArrowsStepTheLeadingNumber)
{
    struct Case {
        QString text;
        QString down;
        QString up;
    };
    const Case cases[] = {
        {"1", "1", "2"},          {"2", "1", "3"},       {"2.5", "1.5", "3.5"}, {"12 boxes", "11", "13"},
        {" 1 0", "9", "11"},      {"1.5", "0.5", "2.5"}, {"0", "0", "1"},       {"abc", "abc", "1"},
        {"40000", "39999", "40001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(labels::copiesDown(c.text), c.down);
        EXPECT_EQ(labels::copiesUp(c.text), c.up);
    }
}

TEST(LabelCopies, CountsAreWholeNumbersWithHalvesToEvenWithinSixteenBits)
{
    struct Case {
        QString text;
        bool positive;
        std::optional<qint16> count;
    };
    // A half goes to the even neighbour, so "2.5" gives 2 and "3.5" gives 4. "0.5" therefore
    // rounds to 0 and has no count although it is positive, and "32767.5" rounds to 32768, one
    // past what qint16 holds.
    const Case cases[] = {
        {"1", true, 1},           {"2.5", true, 2},          {"3.5", true, 4},       {"7 labels", true, 7},
        {"32767", true, 32767},   {"32767.5", true, std::nullopt}, {"40000", true, std::nullopt},
        {"0.4", true, std::nullopt}, {"0.5", true, std::nullopt},  {"0", false, std::nullopt},
        {"-3", false, std::nullopt}, {"abc", false, std::nullopt}, {"", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(labels::copiesPositive(c.text), c.positive);
        EXPECT_EQ(labels::copiesCount(c.text), c.count);
    }
}
