/*
 * Reads the copies text through runtime::Val, then steps, checks or converts the number found.
 */
#include "labels/LabelCopies.h"

#include "platform/runtime/Numbers.h"

#include <limits>

namespace labels {

namespace {

QString numberText(double value)
{
    // Whole numbers as whole numbers, others with the digits they need (2.5, not 2.50000).
    return QString::number(value, 'g', 15);
}

} // namespace

QString copiesDown(const QString& text)
{
    const double copies = runtime::Val(text);
    // Exactly 1 stays as typed; "2.5" gives "1.5".
    return copies > 1 ? numberText(copies - 1) : text;
}

QString copiesUp(const QString& text)
{
    return numberText(runtime::Val(text) + 1);
}

bool copiesPositive(const QString& text)
{
    return runtime::Val(text) > 0;
}

std::optional<qint16> copiesCount(const QString& text)
{
    // Rounding comes before the range check, so "0.5" becomes 0 and is refused while "1.5" becomes
    // 2; the narrowing below then fits.
    const double rounded = runtime::RoundHalfEven(runtime::Val(text));
    if (rounded < 1 || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(rounded);
}

} // namespace labels
