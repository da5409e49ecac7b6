/*
 * Checks the translation of formulas from R1C1 to A1 notation, which depends on the cell that
 * holds the formula, and the address helpers for column letters and A1 ranges. Tables pair each
 * input and cell with the expected text. References that leave the sheet of 1048576 rows and 16384
 * columns, or that are malformed, must raise a SheetError whose text names the trouble.
 */
#include "platform/sheet/CellAddress.h"
#include "platform/sheet/R1C1.h"
#include "platform/sheet/SheetError.h"

#include <gtest/gtest.h>

using sheet::CellAddress;
using sheet::R1C1ToA1;

namespace {

// The cell is given as row, then column. In the refusal test the last field holds a part of the
// expected error text instead of a formula.
struct Translation {
    const char* r1c1;
    CellAddress cell;
    const char* a1;
};

} // namespace

TEST(R1C1, TranslatesEveryFormOfReference)
{
    // A number in brackets is an offset from the cell and gives no dollar sign; a bare number is
    // absolute and gets one. From row 8, column 4, rc[-1] is row 8, column 3, so C8; R3C[2] from
    // E5 is column 7 and fixed row 3, so G$3.
    const Translation cases[] = {
        // The late shipments sheet's own formulas.
        {"=rc[-1]", {8, 4}, "=C8"},
        {"=rc[-1]-SUM(rc[+1]:rc[+3])", {8, 4}, "=C8-SUM(E8:G8)"},
        {"=SUM(R8C:R[-1]C)", {21, 2}, "=SUM(B$8:B20)"},
        {"=SUM(R8C:R[-1]C)", {21, 7}, "=SUM(G$8:G20)"},
        {"=R[-1]C/R[-1]C2", {22, 3}, "=C21/$B21"},
        {"=R[-2]C/R[-2]C3", {23, 4}, "=D21/$C21"},
        // Absolute, relative, mixed, either case, with and without a plus sign.
        {"=R1C1", {5, 5}, "=$A$1"},
        {"=r2c3", {5, 5}, "=$C$2"},
        {"=RC", {5, 5}, "=E5"},
        {"=R[1]C[1]", {5, 5}, "=F6"},
        {"=R[-4]C[-4]", {5, 5}, "=A1"},
        {"=R[+2]c[+0]", {5, 5}, "=E7"},
        {"=R3C[2]", {5, 5}, "=G$3"},
        {"=R[0]C7", {5, 5}, "=$G5"},
        // Past column Z, up to the last column.
        {"=RC[1]", {1, 26}, "=AA1"},
        {"=R1C52+R1C53", {1, 1}, "=$AZ$1+$BA$1"},
        {"=R1C702+R1C703", {1, 1}, "=$ZZ$1+$AAA$1"},
        {"=R1048576C16384", {1, 1}, "=$XFD$1048576"},
        // Whole rows and columns, alone and as ranges.
        {"=SUM(R2)", {5, 5}, "=SUM($2:$2)"},
        {"=SUM(R[-1]:R[1])", {5, 5}, "=SUM(4:6)"},
        {"=SUM(R1:R3)", {5, 5}, "=SUM($1:$3)"},
        {"=SUM(C2:C4)", {5, 5}, "=SUM($B:$D)"},
        {"=SUM(C[-1])", {5, 5}, "=SUM(D:D)"},
        {"=SUM(C)", {5, 3}, "=SUM(C:C)"},
        {"=SUM(R)", {5, 3}, "=SUM(5:5)"},
        // Names that are not references, text and sheet names stay as they are.
        {"=ROUND(RC[-1],2)", {3, 3}, "=ROUND(B3,2)"},
        {"=COUNT(R1C1:R2C2)&\"RC[1] R1C1\"", {3, 3}, "=COUNT($A$1:$B$2)&\"RC[1] R1C1\""},
        {"='R1C1 sheet'!R1C1", {3, 3}, "='R1C1 sheet'!$A$1"},
        {"=\"say \"\"RC\"\"\"&RC[1]", {3, 3}, "=\"say \"\"RC\"\"\"&D3"},
        {"=RC1A+CR2+R1C1D", {3, 3}, "=RC1A+CR2+R1C1D"},
        {"=1.5E+3*R1C1", {3, 3}, "=1.5E+3*$A$1"},
        {"Totals", {3, 3}, "Totals"},
    };
    for (const Translation& c : cases)
        EXPECT_EQ(R1C1ToA1(QString::fromUtf8(c.r1c1), c.cell).toStdString(), c.a1) << c.r1c1;
}

TEST(R1C1, RefusesReferencesOutsideTheSheetAndMalformedOnes)
{
    // Offsets are checked after they are applied: R[-1] from row 1 gives row 0, and R[1] from the
    // last row gives row 1048577.
    const Translation cases[] = {
        {"=R[-1]C", {1, 1}, "row 0"},
        {"=RC[-1]", {1, 1}, "column 0"},
        {"=R0C1", {5, 5}, "row 0"},
        {"=R1C16385", {1, 1}, "column 16385"},
        {"=R1048577C1", {1, 1}, "row 1048577"},
        {"=R[1]C", {1048576, 1}, "row 1048577"},
        {"=R[x]C", {5, 5}, "offset"},
        {"=R[1C", {5, 5}, "offset"},
        {"=R1:C2", {5, 5}, "whole row or column"},
        {"=\"open", {5, 5}, "not closed"},
    };
    for (const Translation& c : cases) {
        // The error is caught by hand because its text is checked too; a translation that succeeds
        // is reported with what it gave.
        try {
            const QString a1 = R1C1ToA1(QString::fromUtf8(c.r1c1), c.cell);
            ADD_FAILURE() << c.r1c1 << " gave " << a1.toStdString();
        } catch (const sheet::SheetError& error) {
            EXPECT_TRUE(error.text().contains(QString::fromUtf8(c.a1))) << c.r1c1 << ": " << error.text().toStdString();
        }
    }
}

TEST(CellAddress, NamesColumnsAndReadsRanges)
{
    // The letters count in base 26 without a zero: 702 = 26 * 26 + 26 is ZZ, 703 starts AAA, and
    // 16384 = 24 * 676 + 6 * 26 + 4 is XFD.
    const std::pair<int, const char*> columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"},
                                                   {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [number, letters] : columns)
        EXPECT_EQ(sheet::ColumnLetters(number).toStdString(), letters);
    EXPECT_THROW(sheet::ColumnLetters(0), sheet::SheetError);
    EXPECT_THROW(sheet::ColumnLetters(16385), sheet::SheetError);

    EXPECT_EQ(sheet::ParseA1Range("a7:d7"), (sheet::RangeAddress{{7, 1}, {7, 4}}));
    // Corners may come in either order and with dollar signs; the result has the upper row first.
    EXPECT_EQ(sheet::ParseA1Range("$C$7:C6"), (sheet::RangeAddress{{6, 3}, {7, 3}}));
    // A single cell gives a range whose two corners are the same.
    EXPECT_EQ(sheet::ParseA1Range("XFD1048576"), (sheet::RangeAddress{{1048576, 16384}, {1048576, 16384}}));
    for (const char* bad : {"", "A0", "7A", "XFE1", "A1048577", "A1:", "A1:B", "R1C1"})
        EXPECT_THROW(sheet::ParseA1Range(QString::fromUtf8(bad)), sheet::SheetError) << bad;
}
