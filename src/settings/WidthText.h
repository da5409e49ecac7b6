#pragma once

// Widths and heights in twips are stored as the user's locale writes a single-precision
// number ("1154.835", or "1154,835" in a German locale).

#include <QString>

namespace settings {

QString WidthText(float twips);
// Text that is not a number in the user's locale reads as 0.
float WidthFromText(const QString& text);

} // namespace settings
