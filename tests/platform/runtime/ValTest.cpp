/*
 * Checks that Val reads the number a text starts with and ignores what follows, giving 0 where no
 * number can be read.
 */
#include "platform/runtime/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ValCase {
    const char* text;
    double expected;
};

class ValReadsLeadingNumber : public testing::TestWithParam<ValCase> {};

TEST_P(ValReadsLeadingNumber, OfText)
{
    EXPECT_DOUBLE_EQ(runtime::Val(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

// Blanks, tabs and line breaks are skipped even inside a number, so " - 1 2.5x" is -12.5. Hex that
// fits 16 bits is signed: &HFFFF is 65535 - 65536 = -1, while &H10000 stays 65536. An exponent
// without digits is dropped, so 1e is 1.
INSTANTIATE_TEST_SUITE_P(Cases, ValReadsLeadingNumber, testing::Values(
    ValCase{"12 apples", 12},
    ValCase{"abc", 0},
    ValCase{"", 0},
    ValCase{"1.5e2", 150},
    ValCase{"2.5D-1", 0.25},
    ValCase{"1e", 1},
    ValCase{"&H1F", 31},
    ValCase{"&hff", 255},
    ValCase{"&HFFFF", -1},
    ValCase{"&H10000", 65536},
    ValCase{"&O17", 15},
    ValCase{"&H", 0},
    ValCase{"-3.7", -3.7},
    ValCase{"+4", 4},
    ValCase{".5", 0.5},
    ValCase{"1,000", 1},
    ValCase{"1.2.3", 1.2},
    ValCase{" - 1 2.5x", -12.5},
    ValCase{"\t7\n8", 78},
    ValCase{"--1", 0},
    ValCase{"-", 0}));

TEST(Val, TooLargeANumberIsInfinite)
{
    EXPECT_TRUE(std::isinf(runtime::Val(QStringLiteral("1e999"))));
}

} // namespace
