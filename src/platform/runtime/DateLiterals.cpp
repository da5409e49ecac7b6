/*
 * Writes dates as query literals between # signs and reads them back through SplitOffTime and
 * ReadDate. The QDateTime form builds on the QDate form, which also makes the validity check for
 * both.
 */
#include "platform/runtime/Dates.h"

#include "platform/runtime/DateGrammar.h"
#include "platform/runtime/RuntimeError.h"

namespace runtime {

// Literals are always month/day/year, whatever the user's locale.

QString DateLiteral(const QDate& value)
{
    if (!value.isValid())
        throw RuntimeError(13, QStringLiteral("Type mismatch"));
    return QStringLiteral("#%1/%2/%3#").arg(value.month()).arg(value.day()).arg(value.year());
}

QString DateLiteral(const QDateTime& value)
{
    const QString date = DateLiteral(value.date());
    const QTime time = value.time();
    // Milliseconds count in this comparison but are not written, so half a second past midnight
    // gives " 0:00:00".
    if (time == QTime(0, 0))
        return date;
    // The closing # is cut off and written again after the time.
    return date.chopped(1) + QStringLiteral(" %1:%2:%3#")
                                 .arg(time.hour())
                                 .arg(time.minute(), 2, 10, QLatin1Char('0'))
                                 .arg(time.second(), 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> ParseDateLiteral(const QString& literal)
{
    QString text = literal.trimmed();
    // A # at one end only is rejected; both or neither are accepted.
    if (text.startsWith(u'#') != text.endsWith(u'#'))
        return std::nullopt;
    if (text.startsWith(u'#'))
        text = text.mid(1, text.size() - 2);
    const std::optional<DateAndTime> parts = SplitOffTime(text);
    if (!parts)
        return std::nullopt;
    const std::optional<QDate> date = ReadDate(parts->date, QStringLiteral("M/d/yy"));
    if (!date)
        return std::nullopt;
    return WallClock(*date, parts->time);
}

} // namespace runtime
