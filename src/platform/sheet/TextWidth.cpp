#include "platform/sheet/TextWidth.h"

#include <array>
#include <cmath>

namespace sheet {

namespace {

// Advance widths of the sheet's default font, Calibri (the metric-compatible Carlito has the
// same), in font units of 2048 to the em: characters U+0020 to U+007E, then U+00A0 to U+00FF.
constexpr int unitsPerEm = 2048;
constexpr std::array<short, 95> asciiAdvances = {
    463, 667, 821, 1020, 1038, 1464, 1397, 452, 621, 621, 1020, 1020, 511, 627, 517, 791,
    1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 548, 548, 1020, 1020, 1020, 949,
    1831, 1185, 1114, 1092, 1260, 1000, 941, 1292, 1276, 516, 653, 1064, 861, 1751, 1322, 1356,
    1058, 1378, 1112, 941, 998, 1314, 1162, 1822, 1063, 998, 959, 628, 791, 628, 1020, 1020,
    596, 981, 1076, 866, 1076, 1019, 625, 964, 1076, 470, 490, 931, 470, 1636, 1076, 1080,
    1076, 1076, 714, 801, 686, 1076, 925, 1464, 887, 927, 809, 644, 943, 644, 1020,
};
constexpr std::array<short, 96> latin1Advances = {
    1038, 667, 1020, 1038, 1020, 1038, 1020, 1020, 804, 1709, 824, 1049, 1020, 1038, 1038, 807,
    694, 1020, 688, 685, 598, 1126, 1200, 517, 629, 504, 865, 1049, 1303, 1375, 1383, 949,
    1185, 1185, 1185, 1185, 1185, 1185, 1563, 1092, 1000, 1000, 1000, 1000, 516, 516, 516, 516,
    1279, 1322, 1356, 1356, 1356, 1356, 1356, 1020, 1359, 1314, 1314, 1314, 1314, 998, 1058, 1080,
    981, 981, 981, 981, 981, 981, 1583, 866, 1019, 1019, 1019, 1019, 470, 470, 470, 470,
    1076, 1076, 1080, 1080, 1080, 1080, 1080, 1020, 1084, 1076, 1076, 1076, 1076, 927, 1076, 927,
};
constexpr int digitAdvance = 1038;   // every digit has this width
constexpr int defaultAdvance = 1020; // for characters beyond the table: the width of most symbols

int advance(char16_t c)
{
    if (c >= 0x20 && c <= 0x7E)
        return asciiAdvances[c - 0x20];
    if (c >= 0xA0 && c <= 0xFF)
        return latin1Advances[c - 0xA0];
    return defaultAdvance;
}

// Pixels at 96 dots per inch, each glyph's advance rounded to whole pixels as the screen
// renderer of the spreadsheet lays text out.
int pixels(int advanceUnits, double points)
{
    return int(std::lround(advanceUnits * points * 96.0 / 72.0 / unitsPerEm));
}

} // namespace

double FittedColumnWidth(const QString& text, const Font& font)
{
    // Widths are counted in the default font's digit width, in steps of 1/256 of a character;
    // the file adds the margin of 5 pixels.
    const int digit = pixels(digitAdvance, Font().size);
    int width = 0;
    for (const QChar c : text)
        width += pixels(advance(c.unicode()), font.size);
    return std::floor(double(width) / digit * 256 + 0.5) / 256;
}

} // namespace sheet
