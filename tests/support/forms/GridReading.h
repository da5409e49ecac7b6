#pragma once

// What a data grid shows, read as a user reads it.

#include <QString>
#include <QStringList>

namespace forms {
class DataGrid;
}

// The rows of the view, every one of them read into the grid; the new-row line is not one.
int shownRowCount(forms::DataGrid& grid);
QString shownText(forms::DataGrid& grid, int row, int column);
// The texts of one column, row by row.
QStringList shownColumn(forms::DataGrid& grid, int column);
// The first row whose cell in the column shows the text; -1 when none does.
int rowShowing(forms::DataGrid& grid, int column, const QString& text);
