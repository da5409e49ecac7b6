#include "forms/GridReading.h"

#include "platform/forms/DataGrid.h"

int shownRowCount(forms::DataGrid& grid)
{
    QAbstractItemModel& model = *grid.model();
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    return model.rowCount() - (grid.AllowAddNew() ? 1 : 0);
}

QString shownText(forms::DataGrid& grid, int row, int column) { return grid.model()->index(row, column).data().toString(); }

QStringList shownColumn(forms::DataGrid& grid, int column)
{
    QStringList texts;
    const int rows = shownRowCount(grid);
    for (int row = 0; row < rows; ++row)
        texts << shownText(grid, row, column);
    return texts;
}

int rowShowing(forms::DataGrid& grid, int column, const QString& text)
{
    const int rows = shownRowCount(grid);
    for (int row = 0; row < rows; ++row) {
        if (shownText(grid, row, column) == text)
            return row;
    }
    return -1;
}
