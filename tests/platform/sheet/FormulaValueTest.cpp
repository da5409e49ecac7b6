/*
 * Puts R1C1 formulas into small worksheets and compares what they compute with numbers, text and
 * error values such as #DIV/0!. A formula may read cells that hold formulas themselves, and a
 * filled one adapts its relative references. Where a formula cannot be computed at all, a
 * SheetError is expected instead of a value in the cell.
 */
#include "platform/sheet/FormulaValue.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Worksheet.h"

#include <gtest/gtest.h>

using sheet::CellValue;
using sheet::ErrorValue;

namespace {

// B2 = 10, C2 = 4, D2 = "text", E2 empty, B3 = "2" (a number as text).
sheet::Worksheet sample()
{
    sheet::Worksheet s;
    s.cells(2, 2).setValue(10);
    s.cells(2, 3).setValue(4);
    s.cells(2, 4).setValue(QStringLiteral("text"));
    s.cells(3, 2).setValue(QStringLiteral("2"));
    return s;
}

struct Computation {
    const char* formula;
    CellValue value;
};

} // namespace

TEST(FormulaValue, ComputesTheSheetsArithmetic)
{
    const Computation cases[] = {
        {"=R2C2+R2C3*2", 18.0},
        {"=(R2C2+R2C3)*2", 28.0},
        {"=R2C2/R2C3", 2.5},
        {"=-R2C3+ +1", -3.0},
        {"=R2C2-SUM(R2C3:R2C5)", 6.0},       // text and empty cells pass SUM by
        {"=SUM(R2C2:R3C3)", 14.0},           // a number as text in a range is text too
        {"=SUM(R3C2,1,2)", 3.0},             // a referenced cell's text passes SUM by too
        {"=R3C2*3", 6.0},
        {"=SUM()", 0.0},
        {"=R2C5", 0.0},                      // an empty cell
        {"=R2C5/R2C5", ErrorValue{"#DIV/0!"}},
        {"=R2C2/0", ErrorValue{"#DIV/0!"}},
        {"=R2C4+1", ErrorValue{"#VALUE!"}},
        {"=SUM(R2C2,R2C5/0)", ErrorValue{"#DIV/0!"}},
        {"=\"a \"\"b\"\"\"", QString("a \"b\"")},
        {"=1.5e2", 150.0},
    };
    for (const Computation& c : cases) {
        sheet::Worksheet s = sample();
        // The formula sits in A1, outside the sample's own cells, and valueAt gives its result
        // here without a call of computeFormulas.
        s.cells(1, 1).setFormulaR1C1(QString::fromUtf8(c.formula));
        EXPECT_EQ(s.valueAt({1, 1}), c.value) << c.formula;
    }
}

TEST(FormulaValue, FollowsFormulasThroughOtherFormulasAndRelativeReferences)
{
    sheet::Worksheet s;
    for (int row = 8; row <= 10; ++row) {
        s.cells(row, 2).setValue(row);
        s.cells(row, 3).setValue(row * 10);
    }
    // In B11 this adds rows 8 to 10: 8 + 9 + 10 = 27. Filled right, the bare C follows the cell,
    // so C11 adds 80 + 90 + 100 = 270, and C12 divides C11 by the fixed column B: 270 / 27 = 10.
    s.cells(11, 2).setFormulaR1C1(QStringLiteral("=SUM(R8C:R[-1]C)"));
    s.range({11, 2}, {11, 3}).fillRight();
    s.cells(12, 3).setFormulaR1C1(QStringLiteral("=R[-1]C/R[-1]C2"));
    s.computeFormulas();
    EXPECT_EQ(s.valueAt({11, 2}), CellValue(27.0));
    EXPECT_EQ(s.valueAt({11, 3}), CellValue(270.0));
    EXPECT_EQ(s.valueAt({12, 3}), CellValue(10.0));
}

TEST(FormulaValue, RefusesWhatItCannotCompute)
{
    // The formula goes into A1, so the first two refer to themselves; multiplying by 0 does not
    // excuse the circle.
    for (const char* formula : {"=R1C1", "=R2C2+R1C1*0", "=AVERAGE(R2C2)", "=R2C2&R2C3", "=(1", "=1+", "=SUM(R2)",
                                "=R2C2 R2C3", "1+1"}) {
        sheet::Worksheet s;
        s.cells(2, 2).setValue(1);
        // Text without an equals sign goes straight to EvaluateR1C1, with a lookup that answers
        // each cell as empty.
        if (QString::fromUtf8(formula).startsWith(u'='))
            s.cells(1, 1).setFormulaR1C1(QString::fromUtf8(formula));
        else {
            EXPECT_THROW(sheet::EvaluateR1C1(QString::fromUtf8(formula), {1, 1}, [](const sheet::CellAddress&) {
                return CellValue();
            }), sheet::SheetError) << formula;
            continue;
        }
        // Setting the formula stands outside the check, so the refusal has to come from
        // computeFormulas.
        EXPECT_THROW(s.computeFormulas(), sheet::SheetError) << formula;
    }
}
