#pragma once

// The font the windows are designed in: 8.25-point sans-serif, the size their twips
// layouts assume.

#include <QFont>

namespace forms {

QFont designFont(const QFont& base);

} // namespace forms
