/*
 * Keeps the view's current cell, the model's current row and the source's current record in step.
 * A move by the user arrives in currentChanged and reaches the source through moveRecordTo; a move
 * of the record arrives in followRecord and reaches the view. The flags following_, moving_ and
 * reverting_ tell which side began, so that the echo is not taken for a new move. In the same way
 * applyingSizes_ separates header sizes set by code from those the user drags.
 */
#include "platform/forms/DataGrid.h"

#include "platform/engine/EngineError.h"
#include "platform/forms/CellDelegate.h"
#include "platform/forms/ColumnLayout.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/DesignFont.h"
#include "platform/forms/RecordSelector.h"
#include "platform/forms/RecordsetModel.h"
#include "platform/forms/Twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace forms {

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent),
      model_(new RecordsetModel(this)),
      delegate_(new CellDelegate(*this)),
      selector_(new RecordSelector(this))
{
    // The font comes first because the selector's width and the row height below are measured from
    // it.
    setFont(designFont(font()));

    setVerticalHeader(selector_);
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);

    horizontalHeader()->setSectionsMovable(true);
    // Selected rows leave the column headings as they are (bold ones would not fit).
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    selector_->setSectionResizeMode(QHeaderView::Interactive);
    selector_->setMinimumSectionSize(1);
    selector_->setFixedWidth(fontMetrics().height());
    applyRowHeight(fontMetrics().height() + 4);

    // The header sends this signal for sizes set by code as well, so code that resizes sections
    // must hold applyingSizes_ while it does.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { sectionResizedByUser(Qt::Horizontal, section, size); });
    connect(selector_, &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { sectionResizedByUser(Qt::Vertical, section, size); });
    // Mouse events of a header go to its viewport, so the filter has to sit there to see the
    // button released at the end of a drag.
    horizontalHeader()->viewport()->installEventFilter(this);
    selector_->viewport()->installEventFilter(this);

    connect(model_, &RecordsetModel::beforeColUpdate, this, &DataGrid::beforeColUpdate);
    connect(model_, &RecordsetModel::afterColUpdate, this, &DataGrid::afterColUpdate);

    // A new record set resets the model; the user's column order and widths stay.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { columnState_ = horizontalHeader()->saveState(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // Restoring the state resizes sections; without the guard those sizes would be stored and
        // reported as the user's own.
        QScopedValueRollback guard(applyingSizes_, true);
        horizontalHeader()->restoreState(columnState_);
    });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSource(DataSource* source)
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    model_->setDataSource(source);
    if (source_) {
        connect(source_, &DataSource::recordsetChanged, this, &DataGrid::showRecordset);
        connect(source_, &DataSource::recordChanged, this, &DataGrid::followRecord);
        connect(source_, &DataSource::newRecordBegun, this, &DataGrid::applyDefaults);
        connect(source_, &DataSource::aboutToUpdate, this, &DataGrid::writingRow);
        connect(source_, &DataSource::recordUpdated, this, &DataGrid::rowWritten);
        connect(source_, &DataSource::editCancelled, this, &DataGrid::repaintRows);
        connect(source_, &DataSource::recordDeleted, model_, &RecordsetModel::reload);
    }
    // The signal tells only of later changes, so the record set the source already has is shown
    // here.
    showRecordset();
}

DataSource* DataGrid::dataSource() const { return source_; }

Column& DataGrid::addColumn(const QString& caption, const QString& dataField)
{
    Column& column = model_->addColumn(caption, dataField);
    const int index = model_->columnCount() - 1;
    // The index is the column's designed one, which stays right because columns are added at the
    // end and moving a heading changes only its visual place.
    const auto layout = [this, index] {
        QScopedValueRollback guard(applyingSizes_, true);
        applyColumnLayout(*horizontalHeader(), index, Columns(index));
    };
    connect(&column, &Column::layoutChanged, this, layout);
    layout();
    return column;
}

Column& DataGrid::Columns(int index) const { return model_->column(index); }
int DataGrid::columnCount() const { return model_->columnCount(); }

double DataGrid::RowHeight() const { return pixelsToTwips(selector_->defaultSectionSize(), Qt::Vertical); }
void DataGrid::setRowHeight(double twips) { applyRowHeight(twipsToPixels(twips, Qt::Vertical)); }

void DataGrid::applyRowHeight(int pixels)
{
    QScopedValueRollback guard(applyingSizes_, true);
    {
        // One height for all rows: a signal per row would cost a pass over all of them.
        const QSignalBlocker quiet(selector_);
        selector_->setDefaultSectionSize(pixels);
    }
    // The view did not hear of the new height, since the selector's signals were blocked, so its
    // scroll ranges and both viewports are refreshed by hand.
    updateGeometries();
    viewport()->update();
    selector_->viewport()->update();
}

bool DataGrid::isEditingCell() const { return state() == QAbstractItemView::EditingState; }

bool DataGrid::AllowAddNew() const { return model_->allowAddNew(); }

void DataGrid::setAllowAddNew(bool allow)
{
    model_->setAllowAddNew(allow);
    // Whether an added record sits on the new-row line depends on this setting, so the current row
    // is worked out again.
    followRecord();
}

QList<engine::Bookmark> DataGrid::SelBookmarks() const
{
    QList<engine::Bookmark> bookmarks;
    const std::shared_ptr<engine::Recordset>& recordset = model_->recordset();
    if (!recordset || !selectionModel())
        return bookmarks;
    // The selection model gives rows in no promised order, hence the sort. The new-row line can be
    // selected too but has no record to bookmark, so it is left out.
    QModelIndexList rows = selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows) {
        if (!model_->isNewRowLine(row.row()))
            bookmarks << recordset->BookmarkAt(row.row());
    }
    return bookmarks;
}

void DataGrid::addStyle(const QString& name, const CellStyle& style)
{
    styles_.insert(name, style);
    viewport()->update();
}

void DataGrid::setCellStyleProvider(std::function<QString(qint64 row, int column)> provider)
{
    styleProvider_ = std::move(provider);
    viewport()->update();
}

// Null means the grid's own look: no provider is set, or the name it gave was never added. The
// pointer leads into styles_, so it must not be kept across a call to addStyle.
const CellStyle* DataGrid::styleOfCell(const QModelIndex& index) const
{
    if (!styleProvider_)
        return nullptr;
    const auto found = styles_.constFind(styleProvider_(index.row(), index.column()));
    return found == styles_.constEnd() ? nullptr : &found.value();
}

bool DataGrid::updateRow()
{
    if (!source_)
        return false;
    // This has to come before EditMode is read: committing the editor's text can be the first
    // change to the row and so begin the edit or the new record.
    finishEditing();
    const bool adding = source_->EditMode() == engine::dbEditAdd;
    {
        // While this is set followRecord does not move the current cell, so the position changes
        // the source reports during the write leave the grid alone.
        QScopedValueRollback stay(moving_, true); // the grid stays on its row
        if (!source_->updateRecord())
            return false;
    }
    // A row added on the new-row line stays the current one once written.
    return !adding || source_->setCurrentPosition(source_->Recordset()->RecordCount() - 1);
}

bool DataGrid::setCellValue(int column, const QVariant& value)
{
    const int row = model_->currentRow();
    if (row < 0)
        return false;
    // The role tells the model that this is a value from code and not text from an editor.
    return model_->setData(model_->index(row, column), value, RecordsetModel::FieldValueRole);
}

QString DataGrid::cellText(int column) const
{
    return model_->enteredText(column).value_or(model_->textAt(model_->currentRow(), column));
}

QVariant DataGrid::valueAt(qint64 row, int column) const { return model_->valueAt(int(row), column); }
qint64 DataGrid::currentRow() const { return model_->currentRow(); }

void DataGrid::applyDefaults()
{
    const std::shared_ptr<engine::Recordset>& recordset = model_->recordset();
    for (int c = 0; c < columnCount(); ++c) {
        const int field = model_->fieldIndex(c);
        const Column& column = Columns(c);
        // Columns without a field, without a default or with a field that cannot be written are
        // passed over.
        if (field < 0 || column.DefaultValue().isEmpty() || !recordset->FieldList()[size_t(field)].DataUpdatable())
            continue;
        try {
            // The default goes straight into the field, not through the model's setData. It is
            // read as typed text, so "No" under the Yes/No format stores false.
            recordset->Fields(field).setValue(column.valueFromText(column.DefaultValue()));
        } catch (const engine::EngineError& e) {
            // An error is reported for its own column and the loop goes on, so one bad default
            // does not cost the others.
            source_->reportError(e);
        }
    }
    repaintRows();
}

// Before a row is written: the text being edited goes into the row, and the editor closes so
// that it cannot write into another row once the rows move.
void DataGrid::finishEditing()
{
    QWidget* editor = delegate_->openEditor();
    if (!editor || state() != QAbstractItemView::EditingState)
        return;
    // Commit must come before close, because closing an editor drops whatever text has not been
    // committed. NoHint keeps the view from opening another cell's editor.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGrid::writingRow(bool* cancel)
{
    finishEditing();
    // Handlers run after the commit, so they see the row as it will be written, and can set cancel
    // to refuse it.
    emit beforeUpdate(cancel);
}

void DataGrid::rowWritten(qint64 position, bool added)
{
    // The model learns of the written row first, because followRecord works with its row count.
    // When the write came from updateRow or moveRecordTo, followRecord stops at moving_ and the
    // caller settles the position.
    model_->recordWritten(position, added);
    if (added)
        followRecord(); // the record that was current before the new one is current again
    emit afterUpdate();
}

void DataGrid::repaintRows()
{
    viewport()->update();
    selector_->viewport()->update();
}

int DataGrid::recordRow() const
{
    if (!source_ || !model_->recordset())
        return -1;
    // A record being added has no position of its own yet, so it is shown on the last line. With 5
    // records and the new-row line there are 6 rows, and the answer is 5.
    if (source_->EditMode() == engine::dbEditAdd && model_->allowAddNew())
        return model_->rowCount() - 1;
    return int(source_->currentPosition());
}

void DataGrid::showRecordset()
{
    // A new record set of the same rows (a refresh) leaves the user where they were: in the
    // same column, and scrolled as before while the current record is still in sight.
    const int column = currentIndex().column();
    // Column and scroll positions are read before setRecordset, since the model reset clears the
    // current cell.
    const int left = horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    model_->setRecordset(source_ ? source_->Recordset() : nullptr);
    const int row = recordRow();
    // With no current record or no earlier column there is no place to return to, and followRecord
    // picks the cell.
    if (row < 0 || column < 0) {
        followRecord();
        return;
    }
    {
        // The record is already where it should be; the guard keeps currentChanged from asking the
        // source to move again.
        QScopedValueRollback guard(following_, true);
        selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::NoUpdate);
    }
    model_->setCurrentRow(row);
    // The scroll ranges must fit the new rows before the old values are set, or the scroll bars
    // would cut them to the outdated range. The final scrollTo moves the view only if the current
    // cell is out of sight.
    updateGeometries();
    horizontalScrollBar()->setValue(left);
    verticalScrollBar()->setValue(top);
    scrollTo(model_->index(row, column));
}

void DataGrid::followRecord()
{
    model_->followKnownRecords();   // a move to the end reads every key
    if (moving_)
        return; // the user moved the grid, and the record follows it
    const int row = recordRow();
    if (row < 0)
        return;
    const int column = std::max(currentIndex().column(), horizontalHeader()->logicalIndex(0));
    if (currentIndex().row() != row) {
        QScopedValueRollback guard(following_, true);
        selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::NoUpdate);
    }
    model_->setCurrentRow(row);
    scrollTo(model_->index(row, column));
}

bool DataGrid::moveRecordTo(int row)
{
    // Moving the source makes it report the change; the guard stops followRecord from acting on it
    // while the view is itself in the middle of a move.
    QScopedValueRollback guard(moving_, true);
    // The new-row line has no record behind it, so going there only writes pending changes. As
    // with a real move, false means the user may not leave the row.
    if (model_->isNewRowLine(row))
        return source_->updateRecord(); // nothing to move to until a new record is begun
    return source_->setCurrentPosition(row);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous); // commits and closes the editor of the cell left
    // Setting the cell back below calls this method again; that inner call must neither move the
    // record nor emit rowColChange.
    if (!current.isValid() || reverting_)
        return;
    // The source is asked only when the row differs from the record's, so a step to another column
    // in the same row writes nothing. If the user goes from row 3 to row 7 and the write is
    // refused, the current cell returns to row 3.
    if (!following_ && source_ && current.row() != recordRow() && !moveRecordTo(current.row())) {
        QScopedValueRollback back(reverting_, true);
        const QModelIndex stay = previous.isValid() ? previous : model_->index(recordRow(), current.column());
        // NoUpdate moves the current cell alone and leaves the selection as it is.
        selectionModel()->setCurrentIndex(stay, QItemSelectionModel::NoUpdate);
        return;
    }
    model_->setCurrentRow(current.row());
    // When there was no earlier cell, both numbers are -1.
    emit rowColChange(previous.row(), previous.column());
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    // An Escape that finds no pending edit, or comes while a cell editor is open, is left to the
    // base class.
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState && source_
        && source_->EditMode() != engine::dbEditNone) {
        source_->cancelUpdate();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::sectionResizedByUser(Qt::Orientation orientation, int section, int size)
{
    if (applyingSizes_)
        return;
    if (orientation == Qt::Vertical) {
        // This runs for each step of a drag. For rows only the latest height is kept, and
        // finishResizing gives it to all rows; a column's width is stored at once, while its index
        // waits in a set so that a long drag yields one colResize.
        resizedRowHeight_ = size;
        return;
    }
    // setWidth emits layoutChanged, which sizes the section again; the guard keeps that from
    // coming back here as another drag.
    QScopedValueRollback guard(applyingSizes_, true);
    Columns(section).setWidth(pixelsToTwips(size, Qt::Horizontal));
    resizedColumns_.insert(section);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        finishResizing();
    // The event is passed on, not consumed, so the header can still end its own drag.
    return QTableView::eventFilter(watched, event);
}

// The user let go of a header divider: the sizes are final now.
void DataGrid::finishResizing()
{
    // The sets are emptied before any signal goes out, so a handler that leads back here does not
    // report the same resize twice. A release without a drag finds both empty and does nothing.
    const QSet<int> columns = std::exchange(resizedColumns_, {});
    for (const int column : columns)
        emit colResize(column);
    if (const std::optional<int> height = std::exchange(resizedRowHeight_, std::nullopt)) {
        // The height is applied before the signal, so a handler that asks RowHeight gets the new
        // one.
        applyRowHeight(*height);
        emit rowResize();
    }
}

} // namespace forms
