#pragma once

// One worksheet, driven as the spreadsheet program's automation drives one: cells and
// ranges addressed by A1 reference or by row and column, a selection to work on, values and
// R1C1 formulas, fonts, alignment, number formats, borders, column widths, fill right, the
// active cell and frozen panes. SheetFile writes it as an .xlsx file.

#include "platform/sheet/CellAddress.h"
#include "platform/sheet/CellStyle.h"
#include "platform/sheet/FormulaValue.h"

#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <vector>

namespace sheet {

struct Cell {
    CellValue value;         // a constant, or a formula's computed value once computed
    QString formulaR1C1;     // empty for a constant
    CellStyle style;
};

enum class Edge { Left, Top, Right, Bottom, InsideVertical, InsideHorizontal };

class Worksheet;

// A rectangle of cells of one worksheet; it stays valid as long as its sheet.
class Range {
public:
    Range(Worksheet& sheet, const RangeAddress& address) : sheet_(&sheet), address_(address) {}
    const RangeAddress& address() const { return address_; }

    Range& select();
    // A null QVariant empties the cells; dates are written as the spreadsheet's day numbers.
    Range& setValue(const QVariant& value);
    Range& setFormulaR1C1(const QString& formula);
    Range& setFont(const Font& font);
    Range& setHorizontalAlignment(HorizontalAlignment alignment);
    Range& setVerticalAlignment(VerticalAlignment alignment);
    Range& setWrapText(bool wrap);
    Range& setOrientation(int degrees);
    Range& setShrinkToFit(bool shrink);
    Range& setMergeCells(bool merge);
    Range& setNumberFormat(const QString& format);
    Range& setBorder(Edge edge, BorderWeight weight);
    // Widths of the range's columns in the spreadsheet's character units.
    Range& setColumnWidth(double width);
    // Each column of the range as wide as its widest text or number needs.
    Range& autoFitColumns();
    // The range's left column copied into the other columns: formulas keep their R1C1
    // text, so relative references follow each column; styles are copied too.
    Range& fillRight();
    // The active cell, which the selection keeps if it holds it.
    Range& activate();

private:
    template <typename Change>
    Range& forEachCell(Change change);

    Worksheet* sheet_;
    RangeAddress address_;
};

class Worksheet {
public:
    Range range(const QString& a1Reference) { return Range(*this, ParseA1Range(a1Reference)); }
    Range range(const CellAddress& first, const CellAddress& last);
    Range cells(int row, int column);
    Range selection() { return Range(*this, selection_); }

    // Frozen at the active cell: the rows above it and the columns left of it stay in view.
    void freezePanes();

    // What the sheet holds, for writing it out.
    const std::map<CellAddress, Cell>& cellMap() const { return cells_; }
    const Cell* find(const CellAddress& address) const;
    const std::map<int, double>& columnWidths() const { return columnWidths_; }
    const std::vector<RangeAddress>& merged() const { return merged_; }
    const RangeAddress& selectionAddress() const { return selection_; }
    const CellAddress& activeCell() const { return active_; }
    std::optional<CellAddress> frozenAt() const { return frozenAt_; }

    // The values of every formula, computed over the sheet (SheetError for one that
    // refers to itself through its references, or that the sheet cannot compute).
    void computeFormulas();
    // A cell's value as formulas see it (a formula cell's is computed on the way).
    CellValue valueAt(const CellAddress& address);

private:
    friend class Range;
    Cell& at(const CellAddress& address) { return cells_[address]; }

    std::map<CellAddress, Cell> cells_;
    std::map<int, double> columnWidths_;
    std::vector<RangeAddress> merged_;
    RangeAddress selection_{{1, 1}, {1, 1}};
    CellAddress active_{1, 1};
    std::optional<CellAddress> frozenAt_;
    std::map<CellAddress, bool> computing_;   // true while computing, false once computed
};

} // namespace sheet
