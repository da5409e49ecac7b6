/*
 * Turns record-set values into CSV text in two steps: valueText gives the plain text of a value,
 * and line quotes the fields where needed and joins them into a record. valueText does no quoting
 * itself, so its result still has to pass through field or line.
 */
#include "Csv.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace admin::csv {

QString field(const QString& value)
{
    static const QString special = QStringLiteral(",\"\r\n");
    const QString text = QString(value).replace(QChar(u'\0'), QLatin1String("\\0"));
    if (!std::any_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); }))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added: 5" pipe becomes "5"" pipe".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString line(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& text : fields)
        quoted << field(text);
    return quoted.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

QString valueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // Midnight on 5 March 2024 gives 2024-03-05, half past two that afternoon 2024-03-05
        // 14:30:00.
        return moment.time() == QTime(0, 0) ? moment.date().toString(Qt::ISODate)
                                            : moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::Double:
    case QMetaType::Float:
        // QString::number ignores the locale, so the decimal sign is a point and never adds a
        // comma.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

} // namespace admin::csv
