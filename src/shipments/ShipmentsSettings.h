#pragma once

// The shipments window's own settings (application "Tarvelo"): the grid's column widths
// and row height, read at load and written when the user resizes, and the highlighting and
// automatic refresh read at load.

#include <QtGlobal>

#include <optional>

namespace forms {
class DataGrid;
}

namespace shipments {

// A stored width or height of 0 (or none) leaves the designed size.
void restoreColumnWidths(forms::DataGrid& grid);
void saveColumnWidth(const forms::DataGrid& grid, int column);
void restoreRowHeight(forms::DataGrid& grid);
void saveRowHeight(const forms::DataGrid& grid);

// On for exactly "True", off for exactly "False" (also when nothing is stored); nullopt
// for any other text, which changes nothing.
std::optional<bool> storedHighlightLine();
// The leading number of the stored text, rounded: minutes between automatic refreshes; 0
// for a negative number or one beyond the 16-bit range.
qint16 storedRefreshInterval();
// Only exactly "True" switches automatic refresh on.
bool storedAutoRefresh();

} // namespace shipments
