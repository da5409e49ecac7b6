#pragma once

// Formula text in R1C1 notation, as the spreadsheet's automation writes it, and its A1 form,
// which the file stores. Rows and columns are absolute (R8, C2) or relative to the formula's
// own cell (R[-1], C[+3], and R or C alone for its own row or column), in either letter case.

#include "platform/sheet/CellAddress.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace sheet {

// One part of a reference: absent (a whole column has no row), absolute or relative.
struct R1C1Axis {
    enum Kind { Absent, Absolute, Relative } kind = Absent;
    int number = 0;   // the row or column, or the offset from the formula's own one
};

struct R1C1Reference {
    R1C1Axis row;
    R1C1Axis column;
    bool wholeRows() const { return column.kind == R1C1Axis::Absent; }
    bool wholeColumns() const { return row.kind == R1C1Axis::Absent; }
};

// Reads a reference at `position` of `text`, which must start a name (nothing that can be
// part of a name comes before it), and moves `position` past it; nullopt, with `position`
// unchanged, when the name there is no reference (SUM, ROUND, a sheet name).
// SheetError for a malformed offset such as R[x] or R[.
std::optional<R1C1Reference> ReadR1C1Reference(QStringView text, qsizetype& position);
// Whether a reference can start at `position` (the character before is no part of a name).
bool StartsName(QStringView text, qsizetype position);

// The row or column an axis names from the formula's cell; SheetError outside the sheet.
int ResolveRow(const R1C1Axis& axis, int formulaRow);
int ResolveColumn(const R1C1Axis& axis, int formulaColumn);

// The A1 form of an R1C1 formula written in the cell at (row, column): "=rc[-1]" in C8 is
// "=B8", "=SUM(R8C:R[-1]C)" in B21 is "=SUM(B$8:B20)", R2:R3 is $2:$3, C[1] is D:D.
// Text in double quotes and sheet names in single quotes are kept as they are.
// SheetError when a reference leaves the sheet or is malformed.
QString R1C1ToA1(const QString& formula, const CellAddress& cell);

} // namespace sheet
