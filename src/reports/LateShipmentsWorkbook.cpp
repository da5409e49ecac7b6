/*
 * Lays out the late shipments sheet from the crosstab's rows: a header block, one row for each
 * record, then totals and two rows of percentages. The query's first four fields fill columns A to
 * D and each later field is a late reason with its own column from E on, so the width of the sheet
 * follows the data. Column D and the closing rows are formulas, which are left for the sheet to
 * compute. The recordset is read forward once and must stand on its first row at the start.
 */
#include "reports/LateShipmentsWorkbook.h"

#include "platform/engine/Recordset.h"
#include "platform/sheet/Worksheet.h"

namespace reports {

namespace {

using sheet::BorderWeight;
using sheet::Edge;
using sheet::HorizontalAlignment;
using sheet::Range;
using sheet::VerticalAlignment;

// The formula text R8C and the cell A8 in BuildLateShipmentsWorkbook repeat this row, and the
// headings fill rows 6 and 7 above it; change them together.
constexpr int firstDataRow = 8;
constexpr int firstReasonColumn = 5;   // E
// Marks where the reasons begin: the fields after the one with this name are reasons.
const QString reasonlessField = QStringLiteral("<>");

// Centred over the bottom, on one line, level, at full size, unmerged.
void centreAtBottom(Range selection)
{
    selection.setHorizontalAlignment(HorizontalAlignment::Center)
        .setVerticalAlignment(VerticalAlignment::Bottom)
        .setWrapText(false)
        .setOrientation(0)
        .setShrinkToFit(false)
        .setMergeCells(false);
}

// A medium line under the cells and no other line.
void underline(Range selection)
{
    for (Edge edge : {Edge::Left, Edge::Top, Edge::Right, Edge::InsideVertical})
        selection.setBorder(edge, BorderWeight::None);
    selection.setBorder(Edge::Bottom, BorderWeight::Medium);
}

// Dates in the header cells show as the spreadsheet shows a date it is given.
const QString headerDateFormat = QStringLiteral("m/d/yyyy");

void writeHeader(sheet::Worksheet& sheet, const QDate& lowDate, const QDate& highDate, const QString& companyName)
{
    sheet::Font title;
    title.name = QStringLiteral("Arial");
    title.size = 16;
    title.bold = true;
    sheet.range(QStringLiteral("A1")).select().setFont(title).setValue(companyName);
    sheet.range(QStringLiteral("A2")).setValue(QStringLiteral("Late Shipments Report"));
    sheet.range(QStringLiteral("A4")).setValue(QStringLiteral("From"));
    sheet.range(QStringLiteral("C4")).select().setValue(QStringLiteral("To"))
        .setHorizontalAlignment(HorizontalAlignment::Right);
    sheet.range(QStringLiteral("B4")).select().setValue(lowDate).setNumberFormat(headerDateFormat)
        .setHorizontalAlignment(HorizontalAlignment::Left);
    sheet.range(QStringLiteral("D4")).select().setValue(highDate).setNumberFormat(headerDateFormat)
        .setHorizontalAlignment(HorizontalAlignment::Left);
    centreAtBottom(sheet.range(QStringLiteral("A7")).select().setValue(QStringLiteral("Date")));
    sheet.range(QStringLiteral("B7")).setValue(QStringLiteral("Scheduled"));
    sheet.range(QStringLiteral("B6")).setValue(QStringLiteral("Shipments"));
    sheet.range(QStringLiteral("B1")).setColumnWidth(10.86);
    sheet.range(QStringLiteral("C6")).setValue(QStringLiteral("Late"));
    sheet.range(QStringLiteral("C7")).setValue(QStringLiteral("Shipments"));
    centreAtBottom(sheet.range(QStringLiteral("C6:C7")).select());
    sheet.range(QStringLiteral("C1")).setColumnWidth(11.29);
    sheet.range(QStringLiteral("D6")).setValue(QStringLiteral("Unknown"));
    sheet.range(QStringLiteral("D7")).setValue(QStringLiteral("Reason"));
    underline(sheet.range(QStringLiteral("A7:D7")).select());
}

// The reason fields follow the "<>" field; each heads a column from E on, fitted to it.
void writeReasonHeaders(sheet::Worksheet& sheet, const engine::Recordset& rows)
{
    // Turns true at the "<>" field, which is itself skipped because column D already has a fixed
    // heading.
    bool reasonsFollow = false;
    int column = firstReasonColumn;
    for (const engine::Field& field : rows.FieldList()) {
        if (!reasonsFollow) {
            reasonsFollow = field.Name() == reasonlessField;
            continue;
        }
        Range header = sheet.cells(7, column).select().setValue(field.Name());
        underline(header);
        // Fitting measures everything in the column, so it has to happen before the data is
        // written for the heading alone to set the width.
        header.autoFitColumns();
        ++column;
    }
}

// Unknown reasons are the late shipments less those with a reason. With 6 fields, D8 becomes
// C8-SUM(E8:F8), so 7 late with reasons for 3 and 2 leaves 2. With 4 fields there is nothing to
// subtract, and a sum ending at rc[+0] would take in the formula's own cell.
QString unknownReasonFormula(int fields)
{
    if (fields == 4)
        return QStringLiteral("=rc[-1]");
    return QStringLiteral("=rc[-1]-SUM(rc[+1]:rc[+%1])").arg(fields - 4);
}

} // namespace

void BuildLateShipmentsWorkbook(sheet::Worksheet& sheet, engine::Recordset& rows, const QDate& lowDate,
                                const QDate& highDate, const QString& companyName)
{
    writeHeader(sheet, lowDate, highDate, companyName);
    writeReasonHeaders(sheet, rows);
    // Being before the first and after the last row at once means the recordset is empty. Totals
    // would have no rows to add up, and the panes are not frozen either.
    if (rows.IsBOF() && rows.IsEOF())
        return;   // no shipments in the range: the header alone

    const int fields = rows.FieldCount();
    const QString unknownReason = unknownReasonFormula(fields);
    int row = firstDataRow;
    for (; !rows.IsEOF(); rows.MoveNext(), ++row) {
        // Sheet columns count from 1 and record fields from 0, hence the step back by one when a
        // field is read.
        for (int column = 1; column <= fields; ++column) {
            Range cell = sheet.cells(row, column);
            // The formula takes the place of the query's own fourth field. It is relative, so the
            // same text serves every row.
            if (column == 4)
                cell.setFormulaR1C1(unknownReason);
            else if (column == 1)
                cell.setValue(rows.Fields(0).Value()).setNumberFormat(QStringLiteral("m/d/yy"));
            else
                cell.setValue(rows.Fields(column - 1).Value());
        }
    }

    // The loop leaves row just below the data: three records fill rows 8 to 10 and put the totals
    // in row 11.
    const int totals = row;
    sheet.cells(totals, 1).setValue(QStringLiteral("Totals"));
    // The start row is fixed and the end is the row above, so with totals in row 11 column B sums
    // B8:B10. Filled right, the same text sums each column's own cells.
    sheet.cells(totals, 2).setFormulaR1C1(QStringLiteral("=SUM(R8C:R[-1]C)"));
    sheet.range({totals, 2}, {totals, fields}).fillRight();
    sheet.cells(totals + 1, 1).setValue(QStringLiteral("Pct of Total Shipments"));
    // C2 fixes the divisor to column B, the scheduled total: with totals in row 11, C12 is C11/B11
    // and D12 is D11/B11.
    for (int column = 3; column <= fields; ++column)
        sheet.cells(totals + 1, column).setFormulaR1C1(QStringLiteral("=R[-1]C/R[-1]C2"))
            .setNumberFormat(QStringLiteral("0.000%"));
    sheet.cells(totals + 2, 1).setValue(QStringLiteral("Pct of Late Shipments"));
    // Here the divisor is fixed to column C, the late total, two rows up. It starts at D because
    // the late total over itself would just be 100%.
    for (int column = 4; column <= fields; ++column)
        sheet.cells(totals + 2, column).setFormulaR1C1(QStringLiteral("=R[-2]C/R[-2]C3"))
            .setNumberFormat(QStringLiteral("0.000%"));

    // Panes freeze at the active cell, so A8 must be selected first. Rows 1 to 7 then stay in
    // view, and no column does, as none lies left of A.
    sheet.range(QStringLiteral("A8")).select();
    sheet.freezePanes();
}

} // namespace reports
