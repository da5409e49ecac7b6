/*
 * Keeps a worksheet as a sparse map from address to cell and edits it through ranges, which hold
 * only a sheet pointer and a rectangle. Setters write straight into the sheet and return the
 * range, so calls can be chained. A cell with a formula stores its R1C1 text and stays empty until
 * computeFormulas or valueAt fills in the result. Evaluation recurses from a formula to the cells
 * it refers to, with one map serving both as the memory of finished cells and as the guard against
 * circular references.
 */
#include "platform/sheet/Worksheet.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/TextWidth.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace sheet {

namespace {

// The spreadsheet's day numbers: day 1 is 1/1/1900, counted as if 1900 had a 29 February,
// so that days from March 1900 on are days since 12/30/1899.
const QDate dayZero(1899, 12, 30);

// Dates become day counts from dayZero: 1 March 1900 gives 61. A date with a time adds the part of
// the day gone by, so 18:00 adds 64800000 / 86400000 = 0.75.
CellValue valueOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return EmptyValue{};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return double(dayZero.daysTo(value.toDate()));
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        return double(dayZero.daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return value.toString();
    default:
        break;
    }
    // Other types must convert to a number; one that does not is refused with its type name.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw SheetError(QStringLiteral("A value of type %1 cannot be written to a cell.")
                             .arg(QString::fromLatin1(value.typeName())));
    return number;
}

// The text that column fitting measures. Numbers take at most 11 significant digits with a decimal
// point whatever the user's locale, so a third is measured as 0.33333333333.
QString displayedText(const CellValue& value)
{
    if (const auto* number = std::get_if<double>(&value))
        return QLocale::c().toString(*number, 'g', 11);
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (const auto* error = std::get_if<ErrorValue>(&value))
        return error->code;
    return {};
}

} // namespace

// Goes through at(), which creates missing cells, so even a style set on blank cells leaves
// entries in the map.
template <typename Change>
Range& Range::forEachCell(Change change)
{
    for (int row = address_.first.row; row <= address_.last.row; ++row)
        for (int column = address_.first.column; column <= address_.last.column; ++column)
            change(sheet_->at({row, column}));
    return *this;
}

// The active cell stays where it is if the new selection holds it. With B4 active, selecting A1:C5
// keeps B4, while selecting D6:E7 moves it to D6.
Range& Range::select()
{
    sheet_->selection_ = address_;
    const CellAddress& active = sheet_->active_;
    const bool holdsActive = active.row >= address_.first.row && active.row <= address_.last.row
                             && active.column >= address_.first.column && active.column <= address_.last.column;
    if (!holdsActive)
        sheet_->active_ = address_.first;
    return *this;
}

Range& Range::setValue(const QVariant& value)
{
    // Converted once before the loop, so a value that is refused leaves all the cells as they
    // were.
    const CellValue converted = valueOf(value);
    return forEachCell([&](Cell& cell) {
        cell.value = converted;
        // A cell counts as a formula as long as this text is not empty, so a constant has to clear
        // it or it would be computed over.
        cell.formulaR1C1.clear();
    });
}

Range& Range::setFormulaR1C1(const QString& formula)
{
    if (!formula.startsWith(u'='))
        return setValue(formula);   // as the spreadsheet takes it: a text without = is a constant
    return forEachCell([&](Cell& cell) {
        cell.formulaR1C1 = formula;
        // Drops the earlier constant or result, which does not belong to the new formula.
        cell.value = EmptyValue{};
    });
}

Range& Range::setFont(const Font& font)
{
    return forEachCell([&](Cell& cell) { cell.style.font = font; });
}

Range& Range::setHorizontalAlignment(HorizontalAlignment alignment)
{
    return forEachCell([&](Cell& cell) { cell.style.horizontal = alignment; });
}

Range& Range::setVerticalAlignment(VerticalAlignment alignment)
{
    return forEachCell([&](Cell& cell) { cell.style.vertical = alignment; });
}

Range& Range::setWrapText(bool wrap)
{
    return forEachCell([&](Cell& cell) { cell.style.wrapText = wrap; });
}

Range& Range::setOrientation(int degrees)
{
    if (degrees < -90 || degrees > 90)
        throw SheetError(QStringLiteral("A text orientation of %1 degrees is outside -90 to 90.").arg(degrees));
    return forEachCell([&](Cell& cell) { cell.style.orientation = degrees; });
}

Range& Range::setShrinkToFit(bool shrink)
{
    return forEachCell([&](Cell& cell) { cell.style.shrinkToFit = shrink; });
}

// Keeps the merged areas free of overlaps. Two rectangles overlap unless one lies wholly above,
// below, left or right of the other: with A1:B2 merged, merging B2:C3 removes A1:B2 first. A
// single cell is not recorded as a merge.
Range& Range::setMergeCells(bool merge)
{
    std::vector<RangeAddress>& merged = sheet_->merged_;
    const auto overlaps = [&](const RangeAddress& other) {
        return !(other.last.row < address_.first.row || other.first.row > address_.last.row
                 || other.last.column < address_.first.column || other.first.column > address_.last.column);
    };
    std::erase_if(merged, overlaps);   // as the spreadsheet does: merging again replaces, unmerging splits
    if (merge && address_.first != address_.last)
        merged.push_back(address_);
    return *this;
}

Range& Range::setNumberFormat(const QString& format)
{
    return forEachCell([&](Cell& cell) { cell.style.numberFormat = format; });
}

// An outer edge touches only the cells along that side of the range; neighbours outside it are not
// changed.
Range& Range::setBorder(Edge edge, BorderWeight weight)
{
    const RangeAddress& a = address_;
    for (int row = a.first.row; row <= a.last.row; ++row)
        for (int column = a.first.column; column <= a.last.column; ++column) {
            CellStyle& style = sheet_->at({row, column}).style;
            switch (edge) {
            case Edge::Left: if (column == a.first.column) style.left = weight; break;
            case Edge::Top: if (row == a.first.row) style.top = weight; break;
            case Edge::Right: if (column == a.last.column) style.right = weight; break;
            case Edge::Bottom: if (row == a.last.row) style.bottom = weight; break;
            // An inside line is written to both cells that share it. For A7:D7 that is the right
            // of A to C and the left of B to D, leaving the outer left and right alone.
            case Edge::InsideVertical:
                if (column < a.last.column)
                    style.right = weight;
                if (column > a.first.column)
                    style.left = weight;
                break;
            case Edge::InsideHorizontal:
                if (row < a.last.row)
                    style.bottom = weight;
                if (row > a.first.row)
                    style.top = weight;
                break;
            }
        }
    return *this;
}

Range& Range::setColumnWidth(double width)
{
    if (width < 0 || width > 255)
        throw SheetError(QStringLiteral("A column width of %1 is outside 0 to 255.").arg(width));
    // Widths are kept apart from the cells, so this creates none.
    for (int column = address_.first.column; column <= address_.last.column; ++column)
        sheet_->columnWidths_[column] = width;
    return *this;
}

// Measures all the sheet's cells in each column, not just those in the range's rows. Formulas are
// computed first so that their results are measured, which means a formula that fails makes this
// throw before a width changes.
Range& Range::autoFitColumns()
{
    sheet_->computeFormulas();
    for (int column = address_.first.column; column <= address_.last.column; ++column) {
        std::optional<double> widest;
        for (const auto& [address, cell] : sheet_->cells_) {
            if (address.column != column)
                continue;
            const QString text = displayedText(cell.value);
            if (!text.isEmpty())
                widest = std::max(widest.value_or(0), FittedColumnWidth(text, cell.style.font));
        }
        if (widest)   // a column with nothing to show keeps its width, as the spreadsheet's does
            sheet_->columnWidths_[column] = std::min(*widest, 255.0);
    }
    return *this;
}

Range& Range::fillRight()
{
    for (int row = address_.first.row; row <= address_.last.row; ++row) {
        // The whole cell is copied, including a formula's last value, which the next
        // computeFormulas replaces.
        const Cell source = sheet_->at({row, address_.first.column});
        for (int column = address_.first.column + 1; column <= address_.last.column; ++column)
            sheet_->at({row, column}) = source;
    }
    return *this;
}

// The counterpart of select(): here the active cell always moves, and the selection shrinks to
// that one cell only if it lies outside.
Range& Range::activate()
{
    sheet_->active_ = address_.first;
    const RangeAddress& selected = sheet_->selection_;
    const bool inSelection = address_.first.row >= selected.first.row && address_.first.row <= selected.last.row
                             && address_.first.column >= selected.first.column
                             && address_.first.column <= selected.last.column;
    if (!inSelection)
        sheet_->selection_ = {address_.first, address_.first};
    return *this;
}

// The corners may come in either order: (5, 3) and (2, 1) give rows 2 to 5 and columns 1 to 3.
// Range's loops run from first to last and would visit nothing if the corners were reversed.
Range Worksheet::range(const CellAddress& first, const CellAddress& last)
{
    A1Name(first);   // refuses cells outside the sheet
    A1Name(last);
    return Range(*this, {{std::min(first.row, last.row), std::min(first.column, last.column)},
                         {std::max(first.row, last.row), std::max(first.column, last.column)}});
}

Range Worksheet::cells(int row, int column)
{
    const CellAddress address{row, column};
    A1Name(address);   // refuses a cell outside the sheet
    return Range(*this, {address, address});
}

void Worksheet::freezePanes() { frozenAt_ = active_; }

// Unlike at(), this never creates a cell; null means that nothing has been stored at the address.
const Cell* Worksheet::find(const CellAddress& address) const
{
    const auto found = cells_.find(address);
    return found == cells_.end() ? nullptr : &found->second;
}

// A formula missing from computing_ has not been started, true means it is being evaluated and
// false that its value is ready. Finished values are reused until computeFormulas clears the map,
// so call that after editing the sheet and before reading results.
CellValue Worksheet::valueAt(const CellAddress& address)
{
    const auto found = cells_.find(address);
    if (found == cells_.end())
        return EmptyValue{};
    Cell& cell = found->second;
    if (cell.formulaR1C1.isEmpty())
        return cell.value;
    const auto state = computing_.find(address);
    if (state != computing_.end()) {
        // Meeting a formula still in progress means the references have led back to it, as when A1
        // uses B1 and B1 uses A1. Without this check the recursion would not end.
        if (state->second)
            throw SheetError(QStringLiteral("The formula \"%1\" in %2 refers to its own cell.")
                                 .arg(cell.formulaR1C1, A1Name(address)));
        return cell.value;
    }
    computing_[address] = true;
    const CellValue value = EvaluateR1C1(cell.formulaR1C1, address, [this](const CellAddress& other) {
        return valueAt(other);
    });
    // The map may have grown while computing; look the cell up again.
    cells_[address].value = value;
    // Marked as done only after the value is stored, since a later lookup returns the stored
    // value.
    computing_[address] = false;
    return value;
}

void Worksheet::computeFormulas()
{
    // Forgets earlier results, and also any entries left at true when an evaluation threw. In the
    // pass below each formula is evaluated once, in whatever order the references require.
    computing_.clear();
    for (auto& [address, cell] : cells_)
        if (!cell.formulaR1C1.isEmpty())
            valueAt(address);
}

} // namespace sheet
