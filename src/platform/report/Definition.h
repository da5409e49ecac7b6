#pragma once

// A report definition as read from its file: the page, the table the rows come from, the
// sections and the elements placed in them. Lengths are in points (1/72 inch) from the
// top-left corner of the section.

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace report {

// NoRows prints in place of the detail when the table has no rows.
enum class SectionKind { ReportHeader, PageHeader, GroupHeader, Detail, NoRows, GroupFooter, PageFooter, ReportFooter };

enum class ElementKind { Text, Field, Formula, Special, Summary, Line, Box, Image, Barcode };

enum class Special { PageNumber, PageCount, PageNOfM, PrintDate, PrintTime, RecordCount };

enum class SummaryKind { Count, Sum };
enum class Scope { Group, Report };

struct Font {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9;
    bool bold = false;
    bool italic = false;
};

struct Element {
    ElementKind kind = ElementKind::Text;
    int line = 0;                 // where it stands in the file, for messages
    QRectF box;                   // x, y, w, h; a line runs from the top-left to the bottom-right
    QString value;                // text, field name, formula name, image file, barcode data
    QString field;                // summary field; barcode data field
    QString format;               // "", "date", "date:<pattern>", "number", "number:<decimals>", "yesno"
    QString when;                 // Yes/No field: the element prints only on rows where it is Yes
    Special special = Special::PageNumber;
    SummaryKind summary = SummaryKind::Count;
    Scope scope = Scope::Report;
    Font font;
    Qt::Alignment align = Qt::AlignLeft;
    double penWidth = 0.75;
    QColor color = Qt::black;
    QColor fill;                  // invalid: no fill
    QString symbology = QStringLiteral("code128");
};

struct Section {
    SectionKind kind = SectionKind::Detail;
    double height = 0;
    QColor shade;                 // invalid: none; detail shades every other row
    std::vector<Element> elements;
};

struct Definition {
    QString path;                 // the file it was read from
    QString table;
    QStringList order;            // fields the rows are sorted by; empty: the table's order
    QString groupField;           // empty: no group
    QSizeF pageSize{612, 792};    // points, portrait
    bool landscape = false;
    double margin = 36;
    QStringList formulas;         // declared names, for "Name= 'value'" settings
    std::vector<Section> sections;

    const Section* section(SectionKind kind) const;
    // The page as printed (landscape swaps the sides) and the area inside the margins.
    QSizeF orientedPageSize() const;
    QRectF printableArea() const;
    // Every field an element or the definition names, without duplicates.
    QStringList fieldsUsed() const;
};

} // namespace report
