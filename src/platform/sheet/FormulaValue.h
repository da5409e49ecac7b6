#pragma once

// The value a formula computes, so that the file carries it beside the formula and a viewer
// that does not recalculate shows the right number. The arithmetic the sheets use: numbers,
// text in double quotes, + - * / with unary signs, parentheses, references and ranges in
// R1C1 notation, and SUM. An empty cell counts 0; SUM passes over text; errors (#DIV/0!,
// #VALUE!) travel through as the spreadsheet's do.

#include "platform/sheet/CellAddress.h"

#include <QString>

#include <functional>
#include <variant>

namespace sheet {

struct EmptyValue {
    friend bool operator==(const EmptyValue&, const EmptyValue&) = default;
};
struct ErrorValue {
    QString code;   // "#DIV/0!", "#VALUE!"
    friend bool operator==(const ErrorValue&, const ErrorValue&) = default;
};
using CellValue = std::variant<EmptyValue, double, QString, bool, ErrorValue>;

// The value of a cell of the sheet (a formula cell's computed value).
using CellValues = std::function<CellValue(const CellAddress&)>;

// SheetError for a formula outside the arithmetic above.
CellValue EvaluateR1C1(const QString& formula, const CellAddress& cell, const CellValues& values);

} // namespace sheet
