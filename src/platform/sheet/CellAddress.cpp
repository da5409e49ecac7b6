/*
 * Converts between cell positions counted from 1 and A1-style names. Writing goes from A1Name to
 * ColumnLetters, and reading from ParseA1Range to parseCell for each corner. Both directions throw
 * SheetError for a position outside the sheet.
 */
#include "platform/sheet/CellAddress.h"

#include "platform/sheet/SheetError.h"

#include <QRegularExpression>

namespace sheet {

QString ColumnLetters(int column)
{
    if (column < 1 || column > MaxColumn)
        throw SheetError(QStringLiteral("Column %1 is outside the sheet (1 to %2).").arg(column).arg(MaxColumn));
    QString letters;
    // There is no zero digit, so 1 is subtracted before each division: 28 gives 'B' and leaves 1,
    // which gives 'A', hence "AB"; 26 gives 'Z' and leaves 0.
    for (int rest = column; rest > 0; rest = (rest - 1) / 26)
        letters.prepend(QChar(u'A' + (rest - 1) % 26));
    return letters;
}

QString A1Name(const CellAddress& cell)
{
    if (cell.row < 1 || cell.row > MaxRow)
        throw SheetError(QStringLiteral("Row %1 is outside the sheet (1 to %2).").arg(cell.row).arg(MaxRow));
    return ColumnLetters(cell.column) + QString::number(cell.row);
}

namespace {

CellAddress parseCell(const QString& letters, const QString& digits, const QString& reference)
{
    int column = 0;
    for (const QChar letter : letters) {
        column = column * 26 + (letter.toUpper().unicode() - u'A' + 1);
        // The column is already too large, and the check below reports it with the whole
        // reference.
        if (column > MaxColumn)
            break;
    }
    bool ok = false;
    const int row = digits.toInt(&ok);
    if (column > MaxColumn || !ok || row < 1 || row > MaxRow)
        throw SheetError(QStringLiteral("\"%1\" names no cell of the sheet.").arg(reference));
    return {row, column};
}

} // namespace

RangeAddress ParseA1Range(const QString& reference)
{
    static const QRegularExpression form(
        QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})(?::\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7}))?$"));
    const QRegularExpressionMatch match = form.match(reference.trimmed());
    if (!match.hasMatch())
        throw SheetError(QStringLiteral("\"%1\" names no cell of the sheet.").arg(reference));
    const CellAddress first = parseCell(match.captured(1), match.captured(2), reference);
    // A single cell is a range whose two corners are equal.
    const CellAddress last = match.hasCaptured(3) ? parseCell(match.captured(3), match.captured(4), reference) : first;
    // Corners may come in either order: "B5:A2" gives row 2, column 1 to row 5, column 2.
    return {{std::min(first.row, last.row), std::min(first.column, last.column)},
            {std::max(first.row, last.row), std::max(first.column, last.column)}};
}

} // namespace sheet
