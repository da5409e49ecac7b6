#pragma once

// Texts compared and joined as the shipments database keeps them: without the blanks that
// fixed-width fields of the companion system leave at the end.

#include <QString>

namespace shipments {

inline QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace shipments
