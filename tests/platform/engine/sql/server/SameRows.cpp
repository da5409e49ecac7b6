/*
 * Decides whether two sets of rows agree and renders a set as text. Sizes are checked before
 * contents, so the indexes stay in range, and each pair of cells goes to sameValue, which settles
 * nulls first, then numbers, then the rest.
 */
#include "SameRows.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

bool isNumber(const QVariant& value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

bool sameValue(const QVariant& file, const QVariant& server)
{
    if (file.isNull() || server.isNull())
        return file.isNull() && server.isNull();
    if (isNumber(file) && isNumber(server)) {
        const double a = file.toDouble();
        const double b = server.toDouble();
        // The tolerance is relative: 1000000 and 1000000.0000001 pass, since the bound there is
        // about 1e-6. It shrinks with the values, so 0 and 1e-20 still differ.
        return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
    }
    // The types must agree as well, so the text "1" is not the number 1.
    return file.typeId() == server.typeId() && file == server;
}

} // namespace

bool sameRows(const StoredRows& file, const StoredRows& server)
{
    if (file.size() != server.size())
        return false;
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i].size() != server[i].size())
            return false;
        for (qsizetype k = 0; k < file[i].size(); ++k)
            if (!sameValue(file[i][k], server[i][k]))
                return false;
    }
    return true;
}

QString described(const StoredRows& rows)
{
    QStringList lines;
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << (cell.isNull() ? QStringLiteral("NULL") : QStringLiteral("%1:%2").arg(QLatin1String(cell.typeName()), cell.toString()));
        lines << cells.join(u'|');
    }
    return lines.join(QStringLiteral("\n  "));
}
