/*
 * Drives a data grid with synthetic mouse and key events sent through QTest, so the grid's own
 * selection and editing code runs.
 */
#include "forms/GridInput.h"

#include "platform/forms/DataGrid.h"

#include <QApplication>
#include <QTest>

void clickCell(forms::DataGrid& grid, int row, int column)
{
    const QModelIndex cell = grid.model()->index(row, column);
    grid.scrollTo(cell);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
}

void typeIntoCell(forms::DataGrid& grid, int row, int column, const QString& typed)
{
    if (grid.currentIndex() != grid.model()->index(row, column))
        clickCell(grid, row, column);
    QTest::keyClick(&grid, Qt::Key_F2);
    // F2 starts the edit, and the keys that follow go to whichever widget then has the focus.
    QWidget* editor = QApplication::focusWidget();
    // Selecting the old text first makes the typing replace it instead of adding to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (typed.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}
