#pragma once

// A window with a DataGrid over the sample table and its DataSource under it, shown and
// active, with a scripted prompter for any message the grid or the data source shows. Columns:
//   0 "Name"        Name
//   1 "Truck Line"  Carrier, value list ABF -> ABF Freight, UPS -> United Parcel Service
//   2 "Flag?"       Flag, Yes/No with a No/Yes value list, default "Yes"
//   3 "Day"         Day, Short Date

#include "SampleDatabase.h"
#include "forms/ScriptedPrompter.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"

#include <QAbstractItemModelTester>
#include <QWidget>

#include <memory>

class GridWindow {
public:
    GridWindow();

    QModelIndex cell(int row, int column) const;
    QString text(int row, int column) const;
    void click(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void clickRecordSelector(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Opens the cell's editor and types the text over what it holds (an empty text clears
    // it); returns the editor.
    QWidget* type(int row, int column, const QString& text);
    // Ends the cell edit with Enter.
    void enter();

    SampleDatabase sample;
    ScriptedPrompter prompts;
    QWidget window;
    forms::DataGrid* grid;
    forms::DataSource* data;
    std::unique_ptr<QAbstractItemModelTester> tester;
};
