#pragma once

// Sizes and positions in twips, 1440 to the inch of the screen's logical resolution, which
// may differ across and down.

#include <Qt>

class QWidget;

namespace forms {

constexpr double TwipsPerInch = 1440.0;

int twipsToPixels(double twips, Qt::Orientation direction);
double pixelsToTwips(int pixels, Qt::Orientation direction);

void setGeometryTwips(QWidget* widget, double left, double top, double width, double height);

} // namespace forms
