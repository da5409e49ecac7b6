/*
 * Holds one column's settings and converts between values and cell text, asking the value list
 * first and the number format second. Setters store and then signal without comparing old and new;
 * the default value and the drop-down are stored silently.
 */
#include "platform/forms/Column.h"

#include "platform/forms/CellFormat.h"

namespace forms {

Column::Column(const QString& caption, const QString& dataField, QObject* parent)
    : QObject(parent), caption_(caption), dataField_(dataField)
{
    // An edit inside the value list changes what cells show, so it is passed on as a change of the
    // column.
    connect(&valueItems_, &forms::ValueItems::changed, this, &Column::changed);
}

void Column::setCaption(const QString& caption)
{
    caption_ = caption;
    emit changed();
}

void Column::setDataField(const QString& field)
{
    dataField_ = field;
    emit changed();
}

void Column::setWidth(double twips)
{
    width_ = twips;
    emit layoutChanged();
}

void Column::setNumberFormat(const QString& format)
{
    numberFormat_ = format;
    emit changed();
}

void Column::setDefaultValue(const QString& text) { defaultValue_ = text; }

void Column::setVisible(bool visible)
{
    visible_ = visible;
    emit layoutChanged();
}

void Column::setLocked(bool locked)
{
    locked_ = locked;
    emit changed();
}

void Column::setDropDown(DataDropDown* dropDown) { dropDown_ = dropDown; }

QString Column::displayText(const QVariant& value) const
{
    if (const std::optional<QString> display = valueItems_.displayFor(value))
        return *display;
    return formatValue(value, numberFormat_);
}

QVariant Column::valueFromText(const QString& text) const
{
    if (const std::optional<QVariant> value = valueItems_.valueFor(text))
        return *value;
    // The qualifier is needed: inside this method the bare name would find the member and not the
    // free function.
    return forms::valueFromText(text, numberFormat_);
}

} // namespace forms
