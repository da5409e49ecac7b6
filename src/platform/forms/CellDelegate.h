#pragma once

// Edits and draws the cells of a DataGrid: a text box, a combo box for a value list shown as
// one, or a text box that opens the column's drop-down list. A finished edit goes to the
// model's setData as the text typed (the model runs the column events); cells are drawn in
// the style the grid names for them.

#include <QPointer>
#include <QStyledItemDelegate>

namespace forms {

class DataGrid;

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellDelegate(DataGrid& grid);

    // The editor open now, if any.
    QWidget* openEditor() const { return editor_; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QWidget* valueListEditor(QWidget* parent, int column) const;
    QWidget* dropDownEditor(QWidget* parent, int column) const;

    DataGrid& grid_;
    mutable QPointer<QWidget> editor_;
};

} // namespace forms
