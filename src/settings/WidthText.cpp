#include "settings/WidthText.h"

#include <QLocale>

namespace settings {

QString WidthText(float twips)
{
    // Seven significant digits are what a single-precision number holds; a width is one
    // number, never grouped in thousands.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(double(twips), 'g', 7);
}

float WidthFromText(const QString& text)
{
    bool isNumber = false;
    const float twips = QLocale().toFloat(text, &isNumber);
    return isNumber ? twips : 0.0f;
}

} // namespace settings
