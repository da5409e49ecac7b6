#pragma once

// How a cell looks: its font, alignment, number format and borders. A default-made style is
// the sheet's default (Calibri 11, general alignment, "General", no borders).

#include <QString>

namespace sheet {

struct Font {
    QString name = QStringLiteral("Calibri");
    double size = 11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool superscript = false;
    bool subscript = false;
    bool outline = false;
    bool shadow = false;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class HorizontalAlignment { General, Left, Center, Right };
enum class VerticalAlignment { Bottom, Center, Top };

// Line weights of a border; None draws no line.
enum class BorderWeight { None, Thin, Medium, Thick };

struct CellStyle {
    Font font;
    HorizontalAlignment horizontal = HorizontalAlignment::General;
    VerticalAlignment vertical = VerticalAlignment::Bottom;
    bool wrapText = false;
    int orientation = 0;   // degrees, -90 to 90
    bool shrinkToFit = false;
    QString numberFormat;  // empty: General
    BorderWeight left = BorderWeight::None;
    BorderWeight top = BorderWeight::None;
    BorderWeight right = BorderWeight::None;
    BorderWeight bottom = BorderWeight::None;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

} // namespace sheet
