/*
 * Reads references in R1C1 notation and rewrites whole formulas into A1. The rewriting walks the
 * text once, copying quoted stretches, operators and other names, and hands each place where a
 * name begins to the reference reader. That reader yields axes that are still absolute or
 * relative; they become row and column numbers only when resolved against the formula's own cell,
 * where the sheet's bounds are checked.
 */
#include "platform/sheet/R1C1.h"

#include "platform/sheet/SheetError.h"

namespace sheet {

namespace {

// The dollar sign counts too, so $B$7 is passed over as one name and no reference is read from
// inside it.
bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$'; }

// Past the end it gives a null character, which matches no letter, bracket or name character, so
// callers can look ahead without checking the length.
QChar at(QStringView text, qsizetype position) { return position < text.size() ? text[position] : QChar(); }

// After "R" or "C": a number (absolute), [offset] (relative) or nothing (relative 0).
R1C1Axis readAxis(QStringView text, qsizetype& position)
{
    if (at(text, position) == u'[') {
        // A missing bracket leaves ok false, so R[ is refused in the same way as R[x] or R[].
        const qsizetype close = text.indexOf(u']', position);
        bool ok = false;
        const int offset = close < 0 ? 0 : text.mid(position + 1, close - position - 1).toInt(&ok);
        if (!ok)
            throw SheetError(QStringLiteral("The reference offset at \"%1\" is not a whole number in brackets.")
                                 .arg(text.mid(position).toString()));
        position = close + 1;
        return {R1C1Axis::Relative, offset};
    }
    // isDigit also accepts digits of other scripts; the limit of 128 keeps to 0 to 9.
    qsizetype end = position;
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128)
        ++end;
    if (end == position)
        return {R1C1Axis::Relative, 0};
    bool ok = false;
    const int number = text.mid(position, end - position).toInt(&ok);
    position = end;
    return {R1C1Axis::Absolute, ok ? number : -1};   // -1: too large, refused when resolved
}

// The sum is made in 64 bits, so a huge offset is refused instead of overflowing. R[-1] in row 1
// gives 0 and throws. An absent axis holds 0 and would be refused too, so callers test for whole
// rows and columns first.
int resolve(const R1C1Axis& axis, int own, int maximum, const char* what)
{
    const qint64 number = axis.kind == R1C1Axis::Relative ? qint64(own) + axis.number : axis.number;
    if (number < 1 || number > maximum)
        throw SheetError(QStringLiteral("The formula refers to %1 %2, outside the sheet (1 to %3).")
                             .arg(QString::fromLatin1(what)).arg(number).arg(maximum));
    return int(number);
}

QString rowText(const R1C1Axis& axis, int row)
{
    const QString number = QString::number(ResolveRow(axis, row));
    return axis.kind == R1C1Axis::Absolute ? QStringLiteral("$") + number : number;
}

QString columnText(const R1C1Axis& axis, int column)
{
    const QString letters = ColumnLetters(ResolveColumn(axis, column));
    return axis.kind == R1C1Axis::Absolute ? QStringLiteral("$") + letters : letters;
}

// A1 puts the column first: R8C2 becomes $B$8. For a whole row or column only one end of the range
// is returned, and R1C1ToA1 adds the colon and the other end.
QString a1Text(const R1C1Reference& reference, const CellAddress& cell)
{
    if (reference.wholeRows())
        return rowText(reference.row, cell.row);
    if (reference.wholeColumns())
        return columnText(reference.column, cell.column);
    return columnText(reference.column, cell.column) + rowText(reference.row, cell.row);
}

// Copies a quoted stretch ("text" or 'sheet name', the quote doubled inside) as it stands.
qsizetype skipQuoted(QStringView text, qsizetype position)
{
    // Whichever quote opens the stretch must close it, so an apostrophe inside double quotes is
    // plain text. The returned position is the one after the closing quote.
    const QChar quote = text[position];
    for (qsizetype i = position + 1; i < text.size(); ++i) {
        if (text[i] != quote)
            continue;
        if (at(text, i + 1) != quote)
            return i + 1;
        ++i;
    }
    throw SheetError(QStringLiteral("The formula \"%1\" has a quote that is not closed.").arg(text.toString()));
}

} // namespace

bool StartsName(QStringView text, qsizetype position)
{
    return position == 0 || !isNameCharacter(text[position - 1]);
}

std::optional<R1C1Reference> ReadR1C1Reference(QStringView text, qsizetype& position)
{
    // Works on a copy of the position, so the caller's stays unchanged when the name turns out to
    // be no reference.
    qsizetype here = position;
    R1C1Reference reference;
    if (at(text, here).toUpper() == u'R') {
        ++here;
        reference.row = readAxis(text, here);
    }
    if (at(text, here).toUpper() == u'C') {
        ++here;
        // Either part may be missing: C4 is the whole of column 4 and not the cell C4 of A1
        // notation.
        reference.column = readAxis(text, here);
    }
    const bool nothingRead = here == position;
    // A reference ends the name: "ROUND(", "CR2X" or "R1C1A" are other names.
    if (nothingRead || isNameCharacter(at(text, here)) || at(text, here) == u'(')
        return std::nullopt;
    position = here;
    return reference;
}

int ResolveRow(const R1C1Axis& axis, int formulaRow) { return resolve(axis, formulaRow, MaxRow, "row"); }

int ResolveColumn(const R1C1Axis& axis, int formulaColumn)
{
    return resolve(axis, formulaColumn, MaxColumn, "column");
}

QString R1C1ToA1(const QString& formula, const CellAddress& cell)
{
    const QStringView text(formula);
    QString a1;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = skipQuoted(text, i);
            a1 += text.mid(i, end - i);
            i = end;
            continue;
        }
        if (!isNameCharacter(c) || !StartsName(text, i)) {
            a1 += c;
            ++i;
            continue;
        }
        // On success i is already past the reference; otherwise it still stands at the start of
        // the name.
        const std::optional<R1C1Reference> reference = ReadR1C1Reference(text, i);
        if (!reference) {
            // Another name: copied whole, so that no reference is read from its middle.
            const qsizetype start = i;
            while (i < text.size() && isNameCharacter(text[i]))
                ++i;
            a1 += text.mid(start, i - start);
            continue;
        }
        if (reference->wholeRows() || reference->wholeColumns()) {
            // A whole row or column is a range in A1 ("3:3", "B:B"), or ends one ("2:5").
            qsizetype after = i + 1;
            std::optional<R1C1Reference> end;
            // When no reference follows the colon, end stays empty and the colon is copied on the
            // next turn of the loop.
            if (at(text, i) == u':' && after < text.size())
                end = ReadR1C1Reference(text, after);
            const bool sameKind = end && end->wholeRows() == reference->wholeRows()
                                  && end->wholeColumns() == reference->wholeColumns();
            if (end && !sameKind)
                throw SheetError(QStringLiteral("The range at \"%1\" joins a whole row or column to another kind "
                                                "of reference.").arg(text.mid(i).toString()));
            // R2:R3 is read as one range and becomes $2:$3, while R3 alone is doubled to $3:$3.
            // Treating the two ends separately would give $2:$2:$3:$3.
            a1 += a1Text(*reference, cell) + u':' + a1Text(sameKind ? *end : *reference, cell);
            if (sameKind)
                i = after;
            continue;
        }
        a1 += a1Text(*reference, cell);
    }
    return a1;
}

} // namespace sheet
