#pragma once

// Cells and ranges of a worksheet by row and column number, 1-based as the spreadsheet
// counts them, and their A1 names.

#include <QString>

namespace sheet {

inline constexpr int MaxRow = 1048576;
inline constexpr int MaxColumn = 16384;   // XFD

struct CellAddress {
    int row = 1;
    int column = 1;
    friend bool operator==(const CellAddress&, const CellAddress&) = default;
    friend auto operator<=>(const CellAddress&, const CellAddress&) = default;
};

struct RangeAddress {
    CellAddress first;
    CellAddress last;
    friend bool operator==(const RangeAddress&, const RangeAddress&) = default;
};

// "A" for 1, "Z" for 26, "AA" for 27 ... "XFD" for 16384; SheetError outside 1..16384.
QString ColumnLetters(int column);
// "B7", "$B$7" with absolute parts.
QString A1Name(const CellAddress& cell);
// "A1", "c4", "A7:D7", "$B$2" (the $ signs are ignored); SheetError when it names no cell.
RangeAddress ParseA1Range(const QString& reference);

} // namespace sheet
