#pragma once

// What a user does to a data grid, for tests: click a cell, type over what it holds.

#include <QString>

namespace forms {
class DataGrid;
}

// Scrolls to the cell and clicks it.
void clickCell(forms::DataGrid& grid, int row, int column);
// Types over what the cell holds (an empty text empties it) and ends the edit with Enter.
void typeIntoCell(forms::DataGrid& grid, int row, int column, const QString& typed);
