#pragma once

// The rows of a record set as a table of the designed columns. Values are read from the record
// set when a row is shown (ValueAt) and a few hundred recent rows are kept; a row's cached values
// change only after the database accepted a write of it. The row being edited shows the record
// set's pending values. With AllowAddNew, a last line stands for a record not yet begun.
//
// Editing: setData puts a cell's new value into its record, beginning the record's edit (or
// a new record on the new-row line) through the data source. A text typed by the user
// (Qt::EditRole) goes through beforeColUpdate, which may refuse it, and afterColUpdate; a
// value set by code (FieldValueRole) goes straight to the field. The row is written by the
// data source, after its aboutToUpdate.

#include "platform/engine/Recordset.h"
#include "platform/forms/Column.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/RowCache.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace forms {

class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Vertical header data of this role is a RecordState, for the record selector.
    static constexpr int RecordStateRole = Qt::UserRole + 1;
    enum RecordState { NoState, CurrentRecord, EditedRecord, NewRowLine };
    // setData of this role stores a value set by code: a text is read as if typed (value
    // list, format), other values go to the field as they are; no column events.
    static constexpr int FieldValueRole = Qt::UserRole + 2;

    explicit RecordsetModel(QObject* parent = nullptr);

    Column& addColumn(const QString& caption, const QString& dataField);
    Column& column(int index) const { return *columns_.at(size_t(index)); }

    void setRecordset(std::shared_ptr<engine::Recordset> recordset);
    const std::shared_ptr<engine::Recordset>& recordset() const { return recordset_; }
    // The data source whose record set this is: edits begin records and report errors there.
    void setDataSource(DataSource* source) { source_ = source; }

    bool allowAddNew() const { return allowAddNew_; }
    void setAllowAddNew(bool allow);
    bool isNewRowLine(int row) const { return allowAddNew_ && row == records_; }

    // The row the view is on, as the record selector marks it.
    int currentRow() const { return currentRow_; }
    void setCurrentRow(int row);

    QVariant valueAt(int row, int column) const;
    QString textAt(int row, int column) const;
    // During beforeColUpdate, the text being entered into the column.
    std::optional<QString> enteredText(int column) const;
    // The record set's field the column is bound to, -1 when none.
    int fieldIndex(int column) const { return fields_.at(size_t(column)); }

    // The database accepted a write of the record at this position (appended when added).
    void recordWritten(qint64 position, bool added);
    // Counts and reads the record set again (after records were deleted).
    void reload();
    // Takes in the records the record set has come to know since (a large set reads its
    // keys as they are needed, and all of them when it is counted or moved to its end).
    void followKnownRecords();
    size_t cachedRows() const { return cache_.size(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // Before a typed text goes into the field; a handler may refuse it by setting *cancel.
    void beforeColUpdate(int column, const QVariant& oldValue, bool* cancel);
    // A typed text went into the field.
    void afterColUpdate(int column);

private:
    bool enterText(int row, int column, const QString& text);
    bool writeField(int row, int column, const QVariant& value);
    bool beginRowEdit(int row);
    void bindFields();
    void columnChanged(int column);
    int pendingRow() const;
    // Values by column; empty when the record was deleted, nullptr when it cannot be read.
    const RowCache::Values* rowValues(int row) const;
    bool isDeleted(int row) const;
    int recordCount() const;

    std::vector<std::unique_ptr<Column>> columns_;
    std::vector<int> fields_;
    std::shared_ptr<engine::Recordset> recordset_;
    int records_ = 0;
    bool allowAddNew_ = false;
    int currentRow_ = -1;
    bool announcing_ = false;
    bool entering_ = false;
    std::optional<std::pair<int, QString>> enteredText_;
    QPointer<DataSource> source_;
    mutable RowCache cache_;
};

} // namespace forms
