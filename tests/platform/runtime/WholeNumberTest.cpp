/*
 * Pins down how doubles become whole numbers: a half goes to the even neighbour in RoundHalfEven,
 * CInt and CLng, and the last two raise runtime error 6 when the rounded result is out of range.
 * Both rules run from tables of cases. overflowNumber turns a thrown error into a plain number, so
 * one table can hold values that fit and values that do not.
 */
#include "platform/runtime/Numbers.h"
#include "platform/runtime/RuntimeError.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct RoundingCase {
    double value;
    double expected;
};

class HalvesRoundToEven : public testing::TestWithParam<RoundingCase> {};

TEST_P(HalvesRoundToEven, InEveryConversion)
{
    const RoundingCase& c = GetParam();
    EXPECT_EQ(runtime::RoundHalfEven(c.value), c.expected) << c.value;
    EXPECT_EQ(runtime::CInt(c.value), c.expected) << c.value;
    EXPECT_EQ(runtime::CLng(c.value), c.expected) << c.value;
}

INSTANTIATE_TEST_SUITE_P(Cases, HalvesRoundToEven, testing::Values(
    RoundingCase{0.5, 0}, RoundingCase{1.5, 2}, RoundingCase{2.5, 2}, RoundingCase{3.5, 4},
    RoundingCase{-0.5, 0}, RoundingCase{-1.5, -2}, RoundingCase{-2.5, -2},
    RoundingCase{2.4999, 2}, RoundingCase{2.5001, 3}, RoundingCase{-2.6, -3},
    RoundingCase{7, 7}, RoundingCase{0, 0}));

// Gives 0 when the conversion succeeds, otherwise the error's number; an exception of another type
// passes through and fails the test.
int overflowNumber(double value, bool asLong)
{
    try {
        if (asLong)
            runtime::CLng(value);
        else
            runtime::CInt(value);
    } catch (const runtime::RuntimeError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("Overflow"));
        return error.number();
    }
    return 0;
}

struct RangeCase {
    double value;
    bool asLong;
    bool fits;
};

class WholeNumberRange : public testing::TestWithParam<RangeCase> {};

TEST_P(WholeNumberRange, OverflowsOutsideWithError6)
{
    const RangeCase& c = GetParam();
    EXPECT_EQ(overflowNumber(c.value, c.asLong), c.fits ? 0 : 6) << c.value;
}

// NaN is neither below nor above any limit, so a range check has to catch it separately.
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// The range applies to the rounded value: 32767.5 goes to the even 32768 and overflows, while
// -32768.5 goes to the even -32768 and still fits.
INSTANTIATE_TEST_SUITE_P(Edges, WholeNumberRange, testing::Values(
    RangeCase{32767, false, true}, RangeCase{32767.4, false, true},
    RangeCase{32767.5, false, false}, RangeCase{40000, false, false},
    RangeCase{-32768, false, true}, RangeCase{-32768.5, false, true},
    RangeCase{-32768.6, false, false}, RangeCase{Nan, false, false},
    RangeCase{Infinity, false, false},
    RangeCase{40000, true, true}, RangeCase{2147483647, true, true},
    RangeCase{2147483647.5, true, false}, RangeCase{2147483648.0, true, false},
    RangeCase{-2147483648.0, true, true}, RangeCase{-2147483648.6, true, false},
    RangeCase{Nan, true, false}, RangeCase{-Infinity, true, false}));

TEST(WholeNumbers, LimitsConvertExactly)
{
    EXPECT_EQ(runtime::CInt(-32768.5), -32768);
    EXPECT_EQ(runtime::CLng(2147483646.5), 2147483646);
}

} // namespace
