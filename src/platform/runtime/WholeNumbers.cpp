#include "platform/runtime/Numbers.h"

#include "platform/runtime/RuntimeError.h"

#include <cmath>
#include <limits>

namespace runtime {
namespace {

template <typename Whole>
Whole roundedInto(double value)
{
    const double rounded = RoundHalfEven(value);
    // Written so that NaN fails the test too.
    using Range = std::numeric_limits<Whole>;
    if (!(rounded >= Range::min() && rounded <= Range::max()))
        throw RuntimeError(6, QStringLiteral("Overflow"));
    return static_cast<Whole>(rounded);
}

} // namespace

double RoundHalfEven(double value)
{
    // Exact: value - floor(value) is representable for every finite double.
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5)
        return below;
    if (fraction > 0.5)
        return below + 1;
    return std::fmod(below, 2) == 0 ? below : below + 1;
}

qint16 CInt(double value)
{
    return roundedInto<qint16>(value);
}

qint32 CLng(double value)
{
    return roundedInto<qint32>(value);
}

} // namespace runtime
