/*
 * Derives the font from a base, keeping its family and weight.
 */
#include "platform/forms/DesignFont.h"

namespace forms {

QFont designFont(const QFont& base)
{
    QFont font = base;
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    return font;
}

} // namespace forms
