/*
 * Shows a record set as a popup table and reports the row picked. The source feeds the model
 * through showRecordset; open places the popup and finds the starting row; a click or Enter both
 * end in choose, which emits the text of the data field. Matching and result go through fieldText,
 * so both use the same default formatting.
 */
#include "platform/forms/DataDropDown.h"

#include "platform/engine/EngineError.h"
#include "platform/forms/CellFormat.h"
#include "platform/forms/ColumnLayout.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/RecordsetModel.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace forms {
namespace {

constexpr int RowsShown = 8;

} // namespace

DataDropDown::DataDropDown(QWidget* parent) : QTableView(parent), model_(new RecordsetModel(this))
{
    setWindowFlags(Qt::Popup);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    connect(this, &QAbstractItemView::clicked, this, &DataDropDown::choose);
    // A model reset makes the header set up its sections anew, so widths and visibility are
    // applied again after each one.
    connect(model_, &QAbstractItemModel::modelReset, this, &DataDropDown::applyLayout);
}

DataDropDown::~DataDropDown() = default;

void DataDropDown::setDataSource(DataSource* source)
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_)
        connect(source_, &DataSource::recordsetChanged, this, &DataDropDown::showRecordset);
    showRecordset();
}

Column& DataDropDown::addColumn(const QString& caption, const QString& dataField)
{
    Column& column = model_->addColumn(caption, dataField);
    connect(&column, &Column::layoutChanged, this, &DataDropDown::applyLayout);
    applyLayout();
    return column;
}

Column& DataDropDown::Columns(int index) const { return model_->column(index); }

void DataDropDown::showRecordset() { model_->setRecordset(source_ ? source_->Recordset() : nullptr); }

void DataDropDown::applyLayout()
{
    for (int c = 0; c < model_->columnCount(); ++c)
        applyColumnLayout(*horizontalHeader(), c, model_->column(c));
}

QString DataDropDown::fieldText(int row, const QString& field) const
{
    const std::shared_ptr<engine::Recordset>& recordset = model_->recordset();
    try {
        const engine::Field& found = recordset->Fields(field);
        // ValueAt takes a field number, which is found from the field's place in the list. This
        // relies on Fields returning a reference to an element of FieldList itself, not to a copy.
        return formatValue(recordset->ValueAt(row, int(&found - recordset->FieldList().data())), QString());
    } catch (const engine::EngineError&) {
        return QString(); // no such field: nothing to match or to give back
    }
}

void DataDropDown::open(QWidget* anchor, const QString& text)
{
    const int rows = model_->rowCount();
    int match = 0;
    // Steps over rows that sort before the text, so the rows must be in ascending order of the
    // list field. With Ash, Elm, Oak and the text "b" it stops at Elm, row 1. The bound rows - 1
    // leaves the last row as the match when all sort before the text, and keeps the loop from
    // running on an empty list.
    while (match < rows - 1 && fieldText(match, listField_).compare(text, Qt::CaseInsensitive) < 0)
        ++match;
    if (rows > 0) {
        setCurrentIndex(model_->index(match, 0));
        scrollTo(currentIndex(), QAbstractItemView::PositionAtTop);
    }

    const int width = horizontalHeader()->length() + 2 * frameWidth();
    const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    // Room for one to eight rows: 20 records give 8 and a scroll bar, an empty list still gets the
    // height of one.
    const int height = std::max(1, std::min(rows, RowsShown)) * verticalHeader()->defaultSectionSize()
        + headerHeight + 2 * frameWidth();
    setGeometry(QRect(anchor->mapToGlobal(QPoint(0, anchor->height())), QSize(width, height)));
    show();
    setFocus(Qt::PopupFocusReason);
}

void DataDropDown::choose(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The popup is closed before the signal goes out, so whoever receives the value no longer has
    // the list in front.
    hide();
    emit chosen(fieldText(index.row(), dataField_));
}

void DataDropDown::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(currentIndex());
        return;
    case Qt::Key_Escape:
        hide();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

} // namespace forms
