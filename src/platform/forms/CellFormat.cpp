/*
 * Turns field values into cell text and typed text back into values, with the number format
 * choosing the path. formatValue tests in a fixed order: null, Yes/No, dates, booleans, Fixed,
 * other numbers, then the variant's own text. valueFromText interprets only the words Yes and No
 * and short dates; other text, digits included, comes back as the string typed.
 */
#include "platform/forms/CellFormat.h"

#include "platform/runtime/Dates.h"

#include <QDateTime>
#include <QLocale>

namespace forms {
namespace {

const QString ShortDateFormat = QStringLiteral("Short Date");
const QString YesNoFormat = QStringLiteral("Yes/No");
const QString FixedFormat = QStringLiteral("Fixed");

QString numberText(const QVariant& value)
{
    // Both branches use the user's locale, so the decimal sign follows it. A floating value gets
    // the shortest text that reads back as the same number, so 0.1 does not show a tail of digits.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return locale.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return locale.toString(value.toLongLong());
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString dateText(const QDateTime& moment, bool withTime)
{
    // Midnight counts as having no time: a moment at 00:00 shows the date alone even when withTime
    // is set.
    QString text = runtime::ShortDate(moment.date());
    if (withTime && moment.time() != QTime(0, 0))
        text += QLatin1Char(' ') + QLocale().toString(moment.time(), QLocale::ShortFormat);
    return text;
}

} // namespace

QString formatValue(const QVariant& value, const QString& numberFormat)
{
    if (value.isNull())
        return QString();
    // This must come before the boolean and number branches, which would show True or a digit
    // instead. Any nonzero number counts as Yes, so -1 and 1 both do; a string value falls through
    // and shows as it is.
    if (numberFormat.compare(YesNoFormat, Qt::CaseInsensitive) == 0
        && (value.typeId() == QMetaType::Bool || isNumber(value)))
        return value.toDouble() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return dateText(value.typeId() == QMetaType::QDate ? runtime::WallClock(value.toDate()) : value.toDateTime(),
                        numberFormat.compare(ShortDateFormat, Qt::CaseInsensitive) != 0);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (numberFormat.compare(FixedFormat, Qt::CaseInsensitive) == 0 && isNumber(value)) {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value.toDouble(), 'f', 2);
    }
    if (isNumber(value))
        return numberText(value);
    return value.toString();
}

QVariant valueFromText(const QString& text, const QString& numberFormat)
{
    if (text.isEmpty())
        return QVariant();
    if (numberFormat.compare(YesNoFormat, Qt::CaseInsensitive) == 0) {
        const QString word = text.trimmed();
        if (word.compare(QStringLiteral("Yes"), Qt::CaseInsensitive) == 0)
            return true;
        if (word.compare(QStringLiteral("No"), Qt::CaseInsensitive) == 0)
            return false;
    }
    if (numberFormat.compare(ShortDateFormat, Qt::CaseInsensitive) == 0) {
        if (const std::optional<QDateTime> date = runtime::ParseDate(text))
            return *date;
    }
    return text;
}

} // namespace forms
