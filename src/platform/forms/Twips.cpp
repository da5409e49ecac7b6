/*
 * Converts between twips and pixels through the primary screen's logical resolution, asked anew at
 * each call; at 96 dots per inch, 120 twips are 120 * 96 / 1440 = 8 pixels.
 */
#include "platform/forms/Twips.h"

#include "platform/runtime/Numbers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace forms {
namespace {

double dotsPerInch(Qt::Orientation direction)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0; // no screen yet: the usual resolution
    return direction == Qt::Horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

} // namespace

int twipsToPixels(double twips, Qt::Orientation direction)
{
    return int(runtime::RoundHalfEven(twips * dotsPerInch(direction) / TwipsPerInch));
}

double pixelsToTwips(int pixels, Qt::Orientation direction)
{
    return pixels * TwipsPerInch / dotsPerInch(direction);
}

void setGeometryTwips(QWidget* widget, double left, double top, double width, double height)
{
    // Position and size are rounded separately, so the right edge can differ from its own
    // rounding: at 96 dots per inch, left 20 and width 20 give 1 + 1 = 2 pixels, while 40 twips
    // alone give 3.
    widget->setGeometry(twipsToPixels(left, Qt::Horizontal), twipsToPixels(top, Qt::Vertical),
                        twipsToPixels(width, Qt::Horizontal), twipsToPixels(height, Qt::Vertical));
}

} // namespace forms
