/*
 * Builds the shipments grid from one table of column designs and sets how its cells are drawn. The
 * position of an entry in that table is the column's index, and the style provider, the sales
 * column set and the default widths all address columns by that index. So addShipmentColumns has
 * to run before the functions that look columns up. Cell styles are registered by name once, and
 * the provider then picks a name per cell from the row's status fields.
 */
#include "shipments/ShipmentsGrid.h"

#include "data/ShipmentFields.h"
#include "data/ShipmentStatus.h"
#include "platform/forms/DataDropDown.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/RecordsetModel.h"

#include <QHeaderView>

#include <array>

namespace shipments {
namespace {

// The field name is held by reference, so it must be an object that outlives the table, as the
// schema constants do; a temporary string would dangle.
struct ColumnDesign {
    const char* caption;
    const QString& field;
    const char* format;
    double width;             // twips
    const char* defaultValue; // for Yes/No columns
};

namespace field = schema::shipment;

// The order is a contract with GridColumn and SalesHiddenColumns: "Late?" stands sixteenth and so
// has index 15, the value of LateColumn. An entry inserted or moved here means changing those
// numbers too.
const std::array<ColumnDesign, GridColumnCount> ColumnDesigns = {{
    {"Work Order#", field::WorkOrder, "", 1155, ""},
    {"Customer", field::Customer, "", 1770, ""},
    {"Customer PO#", field::CustomerPO, "", 1290, ""},
    {"Job #", field::JobNum, "", 930, ""},
    {"Orvanta Part Description", field::JobDescription, "", 3120, ""},
    {"Quantity", field::Quantity, "", 690, ""},
    {"Truck Line", field::Carrier, "", 1080, ""},
    {"Invoice#", field::InvoiceNum, "", 765, ""},
    {"Scheduled Ship Date", field::ReqShipDate, "Short Date", 1650, ""},
    {"Actual Ship Date", field::ActShipDate, "Short Date", 1455, ""},
    {"Parts/Box", field::PartsPerBox, "", 1545, ""},
    {"Boxes/Skid", field::BoxesPerTransfer, "", 1545, ""},
    {"Box Weight", field::BoxWeight, "", 1545, ""},
    {"Box Type", field::BoxType, "", 1545, ""},
    {"PCF Code", field::PcfCode, "Fixed", 1545, ""},
    {"Late?", field::Late, "Yes/No", 510, "No"},
    {"Due to?", field::LateReasonId, "", 1545, ""},
    {"Canceled?", field::Canceled, "Yes/No", 870, "No"},
    {"Ship OK?", field::OkToShip, "Yes/No", 870, "Yes"},
    {"Comments", field::Comments, "", 5850, ""},
}};

// "PCF Code", "Box Type", "Box Weight", "Boxes/Skid" and "Parts/Box": packaging data that
// sales staff do not need.
constexpr std::array SalesHiddenColumns = {10, 11, 12, 13, 14};

// The frame's defaults for columns 0 to 11; they are not the designed widths.
constexpr std::array DefaultWidths = {1154.835, 1769.953, 1289.764, 929.7639, 689.9528, 1080.0,
                                      764.7874, 510.2362, 1649.764, 1454.74, 870.2363, 5850.142};

// With translation on, a stored 0 is displayed as No and -1, the numeric form of True in Visual
// Basic, as Yes; the combo box offers the same pair.
void addYesNoList(forms::Column& column)
{
    forms::ValueItems& items = column.ValueItems();
    items.setTranslate(true);
    items.setPresentation(forms::ValuePresentation::ComboBox);
    items.add(0, QStringLiteral("No"));
    items.add(-1, QStringLiteral("Yes"));
}

} // namespace

void addShipmentColumns(forms::DataGrid& grid)
{
    for (const ColumnDesign& design : ColumnDesigns) {
        forms::Column& column = grid.addColumn(QString::fromUtf8(design.caption), design.field);
        column.setNumberFormat(QString::fromUtf8(design.format));
        column.setWidth(design.width);
        // An empty default marks a column that is not Yes/No. The test passes for "Late?",
        // "Canceled?" and "Ship OK?", whose defaults are No, No and Yes.
        if (*design.defaultValue) {
            column.setDefaultValue(QString::fromUtf8(design.defaultValue));
            addYesNoList(column);
        }
    }
}

// The provider keeps references to the grid and to highlightLineOn, so both must live as long as
// it can be called. In return, a change of the flag counts from the next cell asked for, without
// registering anything again.
void styleRowsByStatus(forms::DataGrid& grid, const bool& highlightLineOn)
{
    grid.addStyle(rowstatus::LateStyle, {Qt::white, Qt::red});
    grid.addStyle(rowstatus::AsapStyle, {Qt::black, Qt::yellow});
    grid.addStyle(rowstatus::ShippedStyle, {Qt::blue, Qt::white});
    // Only the strike-out is set; the colours stay those of a default CellStyle.
    forms::CellStyle canceled;
    canceled.strikeOut = true;
    grid.addStyle(rowstatus::CanceledStyle, canceled);

    // The row's fields are read where the grid holds them, without moving its current row.
    grid.setCellStyleProvider([&grid, &highlightLineOn](qint64 row, int column) {
        // The line for a new row is sorted out here, before its values are asked for.
        if (!rowstatus::isStyledColumn(column, highlightLineOn) || grid.recordsetModel().isNewRowLine(int(row)))
            return QString();
        // The status comes from the same four columns whichever cell is drawn, so the styled cells
        // of a row agree with each other.
        return rowstatus::cellStyleName(rowstatus::StatusFields::fromValues(
            grid.valueAt(row, LateColumn), grid.valueAt(row, ScheduledShipDateColumn),
            grid.valueAt(row, ActualShipDateColumn), grid.valueAt(row, CanceledColumn)));
    });
}

// The job number is both the field listed and the one given back; the description only helps the
// user choose.
void designJobDropDown(forms::DataDropDown& dropDown)
{
    const QString jobNumber = QStringLiteral("Job Number");
    dropDown.addColumn(QStringLiteral("Job #"), jobNumber);
    dropDown.addColumn(QStringLiteral("Job Description"), QStringLiteral("Job Description"));
    dropDown.setListField(jobNumber);
    dropDown.setDataField(jobNumber);
    dropDown.horizontalHeader()->hide();
}

// Passing false shows the same five columns again, so switching either way needs no record of the
// earlier state.
void applyColumnSet(forms::DataGrid& grid, bool sales)
{
    for (const int column : SalesHiddenColumns)
        grid.Columns(column).setVisible(!sales);
}

// Columns 0 to 11 must exist already; widths the user gave them are overwritten.
void applyDefaultColumnWidths(forms::DataGrid& grid)
{
    for (size_t column = 0; column < DefaultWidths.size(); ++column)
        grid.Columns(int(column)).setWidth(DefaultWidths[column]);
}

} // namespace shipments
