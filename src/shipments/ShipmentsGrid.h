#pragma once

// The design of the shipments grid: its 20 columns by designed index, the job drop-down of
// the "Job #" column, the row styles by status, and the column sets and default sizes the
// frame's commands apply.

namespace forms {
class DataDropDown;
class DataGrid;
} // namespace forms

namespace shipments {

// Designed indexes of the columns the window's own code refers to.
enum GridColumn : int {
    JobNumberColumn = 3,
    JobDescriptionColumn = 4,
    QuantityColumn = 5,
    TruckLineColumn = 6,
    ScheduledShipDateColumn = 8,
    ActualShipDateColumn = 9,
    LateColumn = 15,
    LateReasonColumn = 16,
    CanceledColumn = 17,
    ShipOkColumn = 18,
};
constexpr int GridColumnCount = 20;

// The 20 columns with their captions, fields, formats, designed widths and Yes/No lists.
void addShipmentColumns(forms::DataGrid& grid);
// The styles "Late", "ASAP", "Shipped" and "Canceled", each cell drawn in the one of its
// row's status: the work order alone, or the whole line while highlightLineOn is set.
void styleRowsByStatus(forms::DataGrid& grid, const bool& highlightLineOn);
// The two columns of the job list, without headers; it gives back the job number.
void designJobDropDown(forms::DataDropDown& dropDown);

// Hides the packaging columns for sales staff, or shows them again.
void applyColumnSet(forms::DataGrid& grid, bool sales);
// Columns 0 to 11 to the frame's default widths; the others keep theirs.
void applyDefaultColumnWidths(forms::DataGrid& grid);
constexpr double DefaultRowHeight = 225.0709;

} // namespace shipments
