#pragma once

// The column width a text needs, in the spreadsheet's character units, from the metrics of
// its font: what the spreadsheet's column auto-fit gives.

#include "platform/sheet/CellStyle.h"

#include <QString>

namespace sheet {

// The glyph widths are those of the sheet's default font at the font's size; other faces
// are measured with them too.
double FittedColumnWidth(const QString& text, const Font& font);

} // namespace sheet
