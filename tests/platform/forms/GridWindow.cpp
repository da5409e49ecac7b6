/*
 * Puts a bound, focused grid on the screen and drives it with the same mouse and key events a user
 * would cause. The constructor lays out the window, sets up the columns and then loads the
 * records. The other methods turn a row and column into a model index and, for clicks, into a
 * point inside the view. type() leaves the editor open with its text uncommitted, so a test that
 * wants the value stored calls enter() next.
 */
#include "GridWindow.h"

#include "platform/forms/RecordsetModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>

GridWindow::GridWindow()
    : grid(new forms::DataGrid(&window)), data(new forms::DataSource(sample.engine(), &window))
{
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    layout->addWidget(data);
    window.resize(640, 360);

    grid->addColumn("Name", "Name");
    forms::ValueItems& carriers = grid->addColumn("Truck Line", "Carrier").ValueItems();
    carriers.setTranslate(true);
    carriers.setPresentation(forms::ValuePresentation::ComboBox);
    carriers.add("ABF", "ABF Freight");
    carriers.add("UPS", "United Parcel Service");
    forms::Column& flag = grid->addColumn("Flag?", "Flag");
    flag.setNumberFormat("Yes/No");
    flag.setDefaultValue("Yes");
    flag.ValueItems().setTranslate(true);
    flag.ValueItems().add(0, "No");
    // The list is keyed by the stored value, and a Yes is matched here as -1, not 1.
    flag.ValueItems().add(-1, "Yes");
    grid->addColumn("Day", "Day").setNumberFormat("Short Date");

    // Attached before the data source is bound, so the model changes made while the records load
    // are checked too. Fatal ends the test program at the first broken model rule.
    tester = std::make_unique<QAbstractItemModelTester>(
        &grid->recordsetModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    data->setDatabaseName(sample.path());
    data->setRecordSource("SELECT * FROM T ORDER BY ID");
    grid->setDataSource(data);
    data->Refresh();

    window.show();
    QApplication::setActiveWindow(&window);
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
    grid->setFocus();
}

QModelIndex GridWindow::cell(int row, int column) const { return grid->model()->index(row, column); }
QString GridWindow::text(int row, int column) const { return cell(row, column).data().toString(); }

void GridWindow::click(int row, int column, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(cell(row, column)).center());
}

void GridWindow::clickRecordSelector(int row, Qt::KeyboardModifiers modifiers)
{
    QHeaderView* selector = grid->verticalHeader();
    // sectionViewportPosition() already allows for scrolling, so adding half the section's height
    // gives the row's middle in viewport coordinates.
    const QPoint point(selector->width() / 2, selector->sectionViewportPosition(row) + selector->sectionSize(row) / 2);
    QTest::mouseClick(selector->viewport(), Qt::LeftButton, modifiers, point);
}

QWidget* GridWindow::type(int row, int column, const QString& text)
{
    // A click on the current cell would start the view's own delayed edit instead.
    if (grid->currentIndex() != cell(row, column))
        click(row, column);
    QTest::keyClick(grid, Qt::Key_F2);
    // F2 moves the focus from the grid to the new editor, and the following keys have to go there.
    QWidget* editor = QApplication::focusWidget();
    // Selecting the old text first makes the typed text replace it instead of being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, text);
    return editor;
}

void GridWindow::enter()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits an edit ended by Enter from its event loop
}
