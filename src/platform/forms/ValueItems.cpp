/*
 * Translates between stored and display values by walking the items in the order they were added,
 * so the first match wins over later duplicates. Both directions give nullopt at once while
 * translate_ is off. Each setter and each change of the items emits changed, even when the new
 * setting equals the old one.
 */
#include "platform/forms/ValueItems.h"

namespace forms {
namespace {

// Texts count as numbers too when the whole trimmed text parses with a decimal point, so " 7.0 "
// gives 7, while an empty text or "1,5" gives nullopt.
std::optional<double> numberOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1.0 : 0.0;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
        return value.toDouble();
    default: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(number) : std::nullopt;
    }
    }
}

bool sameValue(const QVariant& item, const QVariant& field)
{
    // Null matches only null; without this test a null field would be compared by its converted
    // value and could match an empty text.
    if (item.isNull() || field.isNull())
        return item.isNull() == field.isNull();
    const std::optional<double> a = numberOf(item), b = numberOf(field);
    // An item "01" thus matches a field holding 1, though their texts differ.
    if (a && b)
        return *a == *b;
    return item.toString().compare(field.toString(), Qt::CaseInsensitive) == 0;
}

} // namespace

void ValueItems::add(const QVariant& value, const QString& display)
{
    items_.push_back({value, display});
    emit changed();
}

void ValueItems::clear()
{
    items_.clear();
    emit changed();
}

void ValueItems::setTranslate(bool translate)
{
    translate_ = translate;
    emit changed();
}

void ValueItems::setPresentation(ValuePresentation presentation)
{
    presentation_ = presentation;
    emit changed();
}

std::optional<QString> ValueItems::displayFor(const QVariant& value) const
{
    if (!translate_)
        return std::nullopt;
    for (const ValueItem& item : items_) {
        if (sameValue(item.value, value))
            return item.display;
    }
    return std::nullopt;
}

std::optional<QVariant> ValueItems::valueFor(const QString& display) const
{
    if (!translate_)
        return std::nullopt;
    for (const ValueItem& item : items_) {
        if (item.display.compare(display, Qt::CaseInsensitive) == 0)
            return item.value;
    }
    return std::nullopt;
}

} // namespace forms
