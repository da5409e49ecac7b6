#pragma once

// A named look for grid cells. Applied to a cell it replaces the cell's look as a whole:
// colours left invalid are the grid's own, the font is the grid's with these flags.

#include <QColor>

namespace forms {

struct CellStyle {
    QColor foreground;
    QColor background;
    bool bold = false;
    bool italic = false;
    bool strikeOut = false;
};

} // namespace forms
