#pragma once

// A grid bound to a DataSource: the designed columns of its record set, one row height for all
// rows, movable and resizable columns, a record selector, whole-row selection kept as
// bookmarks, a new-row line at the end when AllowAddNew, named cell styles, and the column and
// row events windows handle. The grid never deletes rows.
//
// Editing goes through the model (RecordsetModel::setData): the first change to a row puts its
// record into Edit (AddNew on the new-row line); each finished cell goes through
// beforeColUpdate, into the field, then afterColUpdate (the model's signals, repeated here).
// The row is written when the user leaves it or updateRow() is called, after beforeUpdate
// (the open editor's text is in the row by then); when the engine refuses, the DataSource
// reports the error and the row stays in edit. Escape outside
// a cell drops the row's changes. The grid's current row and the record set's current record
// move together.

#include "platform/engine/Recordset.h"
#include "platform/forms/CellStyle.h"
#include "platform/forms/Column.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTableView>

#include <functional>
#include <optional>

namespace forms {

class CellDelegate;
class DataSource;
class RecordSelector;
class RecordsetModel;

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;

    // Columns are numbered in the order they are added: their designed index.
    Column& addColumn(const QString& caption, const QString& dataField = QString());
    Column& Columns(int index) const;
    int columnCount() const;

    // One height for all rows, in twips.
    double RowHeight() const;
    void setRowHeight(double twips);
    bool AllowAddNew() const;
    void setAllowAddNew(bool allow);

    // The rows selected as a whole (through the record selector), in row order.
    QList<engine::Bookmark> SelBookmarks() const;

    void addStyle(const QString& name, const CellStyle& style);
    // Asked for each cell as it is drawn: the name of the style to apply, or an empty text.
    void setCellStyleProvider(std::function<QString(qint64 row, int column)> provider);

    // Writes the current row if it has changes; false when that was refused or failed.
    bool updateRow();
    // A cell's editor is open: what is typed there is not in the row yet.
    bool isEditingCell() const;
    // Changes a cell of the current row from code, putting the row into edit when needed. A
    // text is read as if typed (value list, format); other values go to the field as they are.
    bool setCellValue(int column, const QVariant& value);
    // What the cell of the current row shows; during beforeColUpdate, the text being entered.
    QString cellText(int column) const;
    // The value of a cell of any row, without moving the current row.
    QVariant valueAt(qint64 row, int column) const;
    qint64 currentRow() const;
    int currentColumn() const { return currentIndex().column(); }

    RecordsetModel& recordsetModel() const { return *model_; }

signals:
    void change();
    void beforeColUpdate(int column, const QVariant& oldValue, bool* cancel);
    void afterColUpdate(int column);
    void beforeUpdate(bool* cancel);
    void afterUpdate();
    void rowColChange(qint64 lastRow, int lastColumn);
    void colResize(int column);
    void rowResize();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CellDelegate;
    const CellStyle* styleOfCell(const QModelIndex& index) const;

    bool moveRecordTo(int row);
    int recordRow() const;
    void followRecord();
    void showRecordset();
    void applyDefaults();
    void finishEditing();
    void writingRow(bool* cancel);
    void rowWritten(qint64 position, bool added);
    void repaintRows();
    void applyRowHeight(int pixels);
    void sectionResizedByUser(Qt::Orientation orientation, int section, int size);
    void finishResizing();

    RecordsetModel* model_;
    CellDelegate* delegate_;
    RecordSelector* selector_;
    QPointer<DataSource> source_;
    QHash<QString, CellStyle> styles_;
    std::function<QString(qint64, int)> styleProvider_;
    QByteArray columnState_;
    QSet<int> resizedColumns_;
    std::optional<int> resizedRowHeight_;
    bool following_ = false;
    bool reverting_ = false;
    bool moving_ = false;
    bool applyingSizes_ = false;
};

} // namespace forms
