/*
 * Checks the conversion between twips, 1440 to the inch, and screen pixels in both directions, and
 * the placing of a widget by twips. The expected numbers hold at 96 dots per inch, so the fixture
 * checks the screen first.
 */
#include "platform/forms/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The offscreen screen has the usual 96 logical dots per inch: 15 twips to the pixel.
class TwipsAt96 : public testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so a different screen shows as
    // such and not as wrong conversions.
    void SetUp() override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_DOUBLE_EQ(screen->logicalDotsPerInchX(), 96.0);
        ASSERT_DOUBLE_EQ(screen->logicalDotsPerInchY(), 96.0);
    }
};

struct PixelCase {
    double twips;
    int pixels;
};

class TwipsToPixels : public TwipsAt96, public testing::WithParamInterface<PixelCase> {};

} // namespace

TEST_P(TwipsToPixels, RoundsHalvesToEven)
{
    const PixelCase& c = GetParam();
    EXPECT_EQ(forms::twipsToPixels(c.twips, Qt::Horizontal), c.pixels) << c.twips;
    EXPECT_EQ(forms::twipsToPixels(c.twips, Qt::Vertical), c.pixels) << c.twips;
}

INSTANTIATE_TEST_SUITE_P(Cases, TwipsToPixels, testing::Values(
    PixelCase{0, 0}, PixelCase{1440, 96}, PixelCase{9135, 609}, PixelCase{345, 23},
    PixelCase{22.5, 2},     // 1.5 px
    PixelCase{37.5, 2},     // 2.5 px
    PixelCase{52.5, 4},     // 3.5 px
    PixelCase{-22.5, -2}));

TEST_F(TwipsAt96, PixelsToTwipsIsTheInverse)
{
    EXPECT_DOUBLE_EQ(forms::pixelsToTwips(96, Qt::Horizontal), 1440.0);
    EXPECT_DOUBLE_EQ(forms::pixelsToTwips(23, Qt::Vertical), 345.0);
    EXPECT_DOUBLE_EQ(forms::pixelsToTwips(7, Qt::Horizontal), 105.0);
}

TEST_F(TwipsAt96, SetsAWidgetsGeometryFromTwips)
{
    QWidget widget;
    forms::setGeometryTwips(&widget, 120, 5400, 9135, 345);
    // Each value divided by 15: 120 gives 8, 5400 gives 360, 9135 gives 609 and 345 gives 23.
    EXPECT_EQ(widget.geometry(), QRect(8, 360, 609, 23));
}
