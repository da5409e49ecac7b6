/*
 * Presents a record set as a table: one row for each record known so far, plus a new-row line when
 * allowAddNew_ is set. Reads go through valueAt(), which takes the row being edited from the set's
 * fields and other rows from a cache that rowValues() fills. Writes reach writeField(), which
 * begins the edit but leaves writing the record to others; recordWritten() then refreshes the row.
 * records_ is the count announced to views, so it changes only inside a reset or an insertion.
 */
#include "platform/forms/RecordsetModel.h"

#include "platform/engine/EngineError.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/EntryError.h"

#include <QScopedValueRollback>

#include <climits>

namespace forms {
namespace {

constexpr size_t RowsKept = 256;
// What the cells of a record show once another program has deleted it.
const QString DeletedText = QStringLiteral("#Deleted");

} // namespace

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent), cache_(RowsKept) {}

Column& RecordsetModel::addColumn(const QString& caption, const QString& dataField)
{
    const int index = int(columns_.size());
    beginInsertColumns(QModelIndex(), index, index);
    columns_.push_back(std::make_unique<Column>(caption, dataField));
    // fields_ runs parallel to columns_; -1 marks a column without a field.
    fields_.push_back(-1);
    // Cached rows hold one value per column, so those read earlier are too short for the new one.
    cache_.clear();
    bindFields();
    endInsertColumns();
    // The captured index stays right as long as columns are only appended, never removed or
    // reordered.
    connect(columns_.back().get(), &Column::changed, this, [this, index] { columnChanged(index); });
    return *columns_.back();
}

void RecordsetModel::setRecordset(std::shared_ptr<engine::Recordset> recordset)
{
    const QScopedValueRollback resetting(announcing_, true);
    beginResetModel();
    recordset_ = std::move(recordset);
    cache_.clear();
    // Needs the new recordset_: field positions of the old set mean nothing in it. A null set
    // leaves every column unbound and the count at 0.
    bindFields();
    records_ = recordCount();
    currentRow_ = -1;
    endResetModel();
}

void RecordsetModel::setAllowAddNew(bool allow)
{
    beginResetModel();
    allowAddNew_ = allow;
    endResetModel();
}

void RecordsetModel::setCurrentRow(int row)
{
    // Stored before the signals, so that headerData() already answers for the new row. Both rows
    // are checked against the range, as either may be -1 and the previous one may be gone.
    const int previous = std::exchange(currentRow_, row);
    const int rows = rowCount();
    for (const int changed : {previous, row}) {
        if (changed >= 0 && changed < rows)
            emit headerDataChanged(Qt::Vertical, changed, changed);
    }
}

void RecordsetModel::bindFields()
{
    for (size_t c = 0; c < columns_.size(); ++c) {
        fields_[c] = -1;
        const QString name = columns_[c]->DataField();
        if (!recordset_ || !recordset_->IsOpen() || name.isEmpty())
            continue;
        try {
            const engine::Field& field = recordset_->Fields(name);
            const std::vector<engine::Field>& all = recordset_->FieldList();
            // Relies on Fields() returning a reference into the vector that FieldList() returns:
            // the distance from its start is the index, 2 for the third field.
            fields_[c] = int(&field - all.data());
        } catch (const engine::EngineError&) {
            // Not a field of this record set: the column stays empty.
        }
    }
}

void RecordsetModel::columnChanged(int column)
{
    // The column may now name another field, which makes its cached values stale.
    cache_.clear();
    bindFields();
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int RecordsetModel::recordCount() const
{
    if (!recordset_ || !recordset_->IsOpen())
        return 0;
    // One below INT_MAX leaves room for the new-row line: 3000000000 records are shown as
    // 2147483646 rows, and rowCount() can still add 1.
    return int(std::min<qint64>(recordset_->KnownRecordCount(), INT_MAX - 1));
}

// The row whose values are in the edit buffer, or -1. With 10 records a new one is pending in row
// 10, the new-row line; a changed one is at its own position.
int RecordsetModel::pendingRow() const
{
    if (!recordset_ || !recordset_->IsOpen())
        return -1;
    switch (recordset_->EditMode()) {
    case engine::dbEditAdd: return allowAddNew_ ? records_ : -1;
    case engine::dbEditInProgress: return int(recordset_->AbsolutePosition());
    case engine::dbEditNone: return -1;
    }
    return -1;
}

// Has three outcomes: null when the row cannot be read now, an empty list when its record is
// deleted, otherwise one value per column, invalid where a column has no field. The pointer leads
// into the cache, so use it before the cache changes.
const RowCache::Values* RecordsetModel::rowValues(int row) const
{
    if (const RowCache::Values* cached = cache_.find(row))
        return cached;
    RowCache::Values values;
    try {
        if (recordset_->PresentAt(row)) {
            values.resize(columns_.size());
            for (size_t c = 0; c < columns_.size(); ++c) {
                if (fields_[c] >= 0)
                    values[c] = recordset_->ValueAt(row, fields_[c]);
            }
        }
    } catch (const engine::EngineError&) {
        return nullptr; // unreadable now (the set was closed); shown empty, read again later
    }
    return &cache_.insert(row, std::move(values));
}

QVariant RecordsetModel::valueAt(int row, int column) const
{
    const int field = fieldIndex(column);
    if (field < 0 || row < 0 || row >= rowCount())
        return QVariant();
    // Must come before the new-row test: a record being added sits on that line, and its values
    // would otherwise show as empty.
    if (row == pendingRow())
        return recordset_->Fields(field).Value();
    if (isNewRowLine(row))
        return QVariant();
    const RowCache::Values* values = rowValues(row);
    return values && !values->empty() ? values->at(size_t(column)) : QVariant();
}

bool RecordsetModel::isDeleted(int row) const
{
    // The pending row is left out because it shows the edit's values, not the cached ones; the
    // new-row line has no record to delete.
    if (!recordset_ || row < 0 || row >= records_ || row == pendingRow())
        return false;
    const RowCache::Values* values = rowValues(row);
    return values && values->empty();
}

QString RecordsetModel::textAt(int row, int column) const
{
    if (isDeleted(row))
        return DeletedText;
    return this->column(column).displayText(valueAt(row, column));
}

std::optional<QString> RecordsetModel::enteredText(int column) const
{
    // Set only while enterText() emits beforeColUpdate(), so a handler of that signal can see the
    // text as typed.
    if (enteredText_ && enteredText_->first == column)
        return enteredText_->second;
    return std::nullopt;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    // Text from an editor goes through the column update signals; a value set under FieldValueRole
    // skips them, though a string is still converted by the column.
    if (role == Qt::EditRole)
        return enterText(index.row(), index.column(), value.toString());
    if (role != FieldValueRole)
        return false;
    const Column& target = column(index.column());
    const bool typed = value.typeId() == QMetaType::QString;
    return writeField(index.row(), index.column(), typed ? target.valueFromText(value.toString()) : value);
}

bool RecordsetModel::enterText(int row, int column, const QString& text)
{
    // A message shown by a handler takes the focus from the editor, which commits again.
    if (entering_)
        return false;
    const QScopedValueRollback guard(entering_, true);
    // Leaving a cell with its text unchanged succeeds without beginning an edit or asking a
    // handler.
    if (text == textAt(row, column))
        return true;
    bool cancel = false;
    {
        const QScopedValueRollback entered(enteredText_, std::optional(std::pair(column, text)));
        // Handlers get the old value and may refuse before anything is converted or an edit begun.
        // They must be connected directly, as cancel is read right after.
        emit beforeColUpdate(column, valueAt(row, column), &cancel);
    }
    if (cancel || !writeField(row, column, this->column(column).valueFromText(text)))
        return false;
    emit afterColUpdate(column);
    return true;
}

bool RecordsetModel::writeField(int row, int column, const QVariant& value)
{
    const int field = fieldIndex(column);
    // beginRowEdit() comes last because it has an effect and uses source_: a column without a
    // field must not start an edit.
    if (field < 0 || !source_ || !beginRowEdit(row))
        return false;
    engine::Field& target = recordset_->Fields(field);
    try {
        target.setValue(value);
    } catch (const engine::EngineError& e) {
        // Only this value is refused: the row edit begun above stays pending, with what was
        // entered in other cells.
        source_->reportError(entryError(e, this->column(column).Caption(), target));
        return false;
    }
    // The row shows its pending values now; the cache waits for the write. The whole row is
    // announced, so that an editor still open on the cell keeps the text as typed.
    if (const int shown = pendingRow(); shown >= 0) {
        emit dataChanged(index(shown, 0), index(shown, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, shown, shown);
    }
    return true;
}

// Edit() applies to the record set's current record, so an existing row must be made current
// before this is called; the argument only tells it from the new-row line. A pending edit is
// simply continued.
bool RecordsetModel::beginRowEdit(int row)
{
    if (isNewRowLine(row))
        return recordset_->EditMode() == engine::dbEditAdd || source_->addNew();
    if (recordset_->EditMode() != engine::dbEditNone)
        return true;
    try {
        recordset_->Edit();
    } catch (const engine::EngineError& e) {
        source_->reportError(e);
        return false;
    }
    return true;
}

void RecordsetModel::recordWritten(qint64 position, bool added)
{
    if (added) {
        followKnownRecords();   // adding made the set read all its keys, the new one last
        // With 10 records before, an appended one is at position 10 and records_ is now 11, so
        // refreshing that row is enough. At position 4 the rows after it have shifted and the
        // cache no longer fits.
        if (position != records_ - 1) {
            reload(); // not appended at the end: count and read again
            return;
        }
    }
    // Drops the values read before the write, so the next look at the row reads it again.
    cache_.forget(position);
    emit dataChanged(index(int(position), 0), index(int(position), columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, int(position), int(position));
}

void RecordsetModel::followKnownRecords()
{
    const int known = recordCount();
    // Rows are only ever added here; a smaller count waits for reload().
    if (known <= records_)
        return;
    // Before the new-row line, which stays last.
    const QScopedValueRollback inserting(announcing_, true);
    // With 100 rows and 150 known records, rows 100 to 149 are inserted and the new-row line moves
    // from 100 to 150. Qt needs records_ to change between the begin and end calls.
    beginInsertRows(QModelIndex(), records_, known - 1);
    records_ = known;
    endInsertRows();
}

bool RecordsetModel::canFetchMore(const QModelIndex& parent) const
{
    // Not from inside our own reset or insertion: those who hear of it fetch once it is over.
    return !announcing_ && !parent.isValid() && recordset_ && recordset_->IsOpen() && !recordset_->IsPopulated();
}

void RecordsetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    constexpr qint64 Step = 16384;   // keys: a fraction of a millisecond each
    // The argument is a total, not an increment: with 1000 records shown it is 17384.
    recordset_->Populate(qint64(records_) + Step);
    followKnownRecords();
}

// Keeps the bound fields and currentRow_, unlike setRecordset(), as the record set is the same.
void RecordsetModel::reload()
{
    const QScopedValueRollback resetting(announcing_, true);
    beginResetModel();
    cache_.clear();
    records_ = recordCount();
    endResetModel();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : records_ + (allowAddNew_ ? 1 : 0);
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // Display and edit roles give the same text, so an editor opens with what the cell shows and
    // enterText() can recognise unchanged text.
    return textAt(index.row(), index.column());
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role != Qt::DisplayRole || section < 0 || section >= columnCount())
            return QVariant();
        return column(section).Caption();
    }
    if (role != RecordStateRole || section < 0 || section >= rowCount())
        return QVariant();
    // The current row is tested first, so the new-row line shows as current or edited while the
    // user is on it and as NewRowLine otherwise.
    if (section == currentRow_)
        return section == pendingRow() ? EditedRecord : CurrentRecord;
    return isNewRowLine(section) ? NewRowLine : NoState;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int field = fieldIndex(index.column());
    // The order protects the later tests: bindFields() gives a column a field only when there is a
    // record set, so recordset_ is not null once the first test has passed.
    if (field < 0 || column(index.column()).Locked() || !recordset_->Updatable()
        || !recordset_->FieldList()[size_t(field)].DataUpdatable())
        return shown;
    // Tested last because it may have to read the record from the engine.
    if (isDeleted(index.row()))
        return shown;
    return shown | Qt::ItemIsEditable;
}

} // namespace forms
