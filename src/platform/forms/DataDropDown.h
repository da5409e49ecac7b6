#pragma once

// A drop-down list bound to a DataSource of its own, opened from a grid cell: it shows its
// columns, starts on the first row whose list field is not before the cell's text, and gives
// back the data field of the row the user picks (click, or Enter; Escape closes it).

#include "platform/forms/Column.h"

#include <QPointer>
#include <QTableView>

namespace forms {

class DataSource;
class RecordsetModel;

class DataDropDown : public QTableView {
    Q_OBJECT
public:
    explicit DataDropDown(QWidget* parent = nullptr);
    ~DataDropDown() override;

    void setDataSource(DataSource* source);
    Column& addColumn(const QString& caption, const QString& dataField);
    Column& Columns(int index) const;

    // The field matched against the cell's text, and the field whose value goes into the cell.
    QString ListField() const { return listField_; }
    void setListField(const QString& field) { listField_ = field; }
    QString DataField() const { return dataField_; }
    void setDataField(const QString& field) { dataField_ = field; }

    // Shows the list under `anchor`, on the row that matches `text`.
    void open(QWidget* anchor, const QString& text);

signals:
    void chosen(const QString& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showRecordset();
    void applyLayout();
    void choose(const QModelIndex& index);
    QString fieldText(int row, const QString& field) const;

    RecordsetModel* model_;
    QPointer<DataSource> source_;
    QString listField_;
    QString dataField_;
};

} // namespace forms
