/*
 * Edits and paints the cells of a DataGrid. createEditor picks a drop-down line, a value list or a
 * plain line for the column, and each reports the user's edits through the grid's change signal.
 * setEditorData and setModelData then carry plain text between the model and whichever editor was
 * made, while initStyleOption lays the grid's cell style over the default look.
 */
#include "platform/forms/CellDelegate.h"

#include "platform/forms/CellStyle.h"
#include "platform/forms/DataDropDown.h"
#include "platform/forms/DataGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStyle>

namespace forms {
namespace {

QString editorText(const QWidget* editor)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentText();
    if (const auto* line = qobject_cast<const QLineEdit*>(editor))
        return line->text();
    return QString();
}

} // namespace

CellDelegate::CellDelegate(DataGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const Column& column = grid_.Columns(index.column());
    QWidget* editor = nullptr;
    // A drop-down wins over a value list, and a combo box column without items falls back to a
    // plain line edit.
    if (column.DropDown())
        editor = dropDownEditor(parent, index.column());
    else if (column.ValueItems().Presentation() == ValuePresentation::ComboBox && !column.ValueItems().items().empty())
        editor = valueListEditor(parent, index.column());
    else {
        auto* line = new QLineEdit(parent);
        // textEdited fires for the user's typing but not for setText, so loading a cell in
        // setEditorData does not count as a change.
        connect(line, &QLineEdit::textEdited, &grid_, &DataGrid::change);
        editor = line;
    }
    editor->setFont(grid_.font());
    editor_ = editor;
    return editor;
}

QWidget* CellDelegate::valueListEditor(QWidget* parent, int column) const
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true); // typed text that is not in the list still reaches the field
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const ValueItem& item : grid_.Columns(column).ValueItems().items())
        combo->addItem(item.display);
    // The list opens wide enough to read every entry, however narrow the column.
    QAbstractItemView* list = combo->view();
    // Measured after the items are added, since the hint depends on them. The sum is the widest
    // entry, the frame on both sides, room for a scroll bar and 8 spare pixels.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth()
                          + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    // Two signals are needed: activated tells of a picked entry, textEdited of typing.
    connect(combo, &QComboBox::activated, &grid_, &DataGrid::change);
    connect(combo->lineEdit(), &QLineEdit::textEdited, &grid_, &DataGrid::change);
    return combo;
}

QWidget* CellDelegate::dropDownEditor(QWidget* parent, int column) const
{
    auto* line = new QLineEdit(parent);
    connect(line, &QLineEdit::textEdited, &grid_, &DataGrid::change);
    DataDropDown* dropDown = grid_.Columns(column).DropDown();
    QAction* open = line->addAction(QIcon(), QLineEdit::TrailingPosition);
    open->setText(QStringLiteral("▾"));
    open->setShortcut(QKeySequence(Qt::Key_F4));
    // F4 acts only while this line edit has the focus.
    open->setShortcutContext(Qt::WidgetShortcut);
    connect(open, &QAction::triggered, line, [line, dropDown] { dropDown->open(line, line->text()); });
    // With line as the context, the connection ends when the editor is destroyed; the drop-down
    // belongs to the column and may outlive it. setText raises no textEdited, so the change is
    // emitted by hand.
    connect(dropDown, &DataDropDown::chosen, line, [this, line](const QString& value) {
        line->setText(value);
        emit grid_.change();
    });
    return line;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, editorText(editor), Qt::EditRole);
}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base class goes first because it fills the font and palette from the model and would
    // overwrite the style. Invalid colours keep what it set, but bold, italic and strike-out are
    // replaced even when false.
    QStyledItemDelegate::initStyleOption(option, index);
    const CellStyle* style = grid_.styleOfCell(index);
    if (!style)
        return;
    if (style->background.isValid())
        option->backgroundBrush = style->background;
    if (style->foreground.isValid())
        option->palette.setColor(QPalette::Text, style->foreground);
    option->font.setBold(style->bold);
    option->font.setItalic(style->italic);
    option->font.setStrikeOut(style->strikeOut);
}

bool CellDelegate::eventFilter(QObject* object, QEvent* event)
{
    // A drop-down list opened from the cell takes the focus for a moment: keep editing.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
        return false;
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace forms
