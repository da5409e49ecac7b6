#include "platform/runtime/Dates.h"

namespace runtime {
namespace {

// The number written with `digits` digits at `at`, or -1.
template <typename View>
int digitsAt(View text, qsizetype at, int digits)
{
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const QChar c = text[at + i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

template <typename View>
std::optional<StoredMoment> parseCanonical(View text)
{
    // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"
    if ((text.size() != 10 && text.size() != 19) || QChar(text[4]) != u'-' || QChar(text[7]) != u'-')
        return std::nullopt;
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    if (!date.isValid())
        return std::nullopt;
    if (text.size() == 10)
        return StoredMoment{date, QTime(0, 0)};
    if (QChar(text[10]) != u' ' || QChar(text[13]) != u':' || QChar(text[16]) != u':')
        return std::nullopt;
    const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
    if (!time.isValid())
        return std::nullopt;
    return StoredMoment{date, time};
}

} // namespace

std::optional<StoredMoment> ParseCanonicalDateText(QStringView text) { return parseCanonical(text); }
std::optional<StoredMoment> ParseCanonicalDateText(QLatin1StringView text) { return parseCanonical(text); }

QString CanonicalDateText(const StoredMoment& moment)
{
    const QDate& date = moment.date;
    const QTime& time = moment.time;
    if (!date.isValid() || !time.isValid())
        return QString();
    if (date.year() < 0 || date.year() > 9999)
        return QStringLiteral("%1-%2-%3 %4:%5:%6")
            .arg(date.year(), 4, 10, QLatin1Char('0'))
            .arg(date.month(), 2, 10, QLatin1Char('0'))
            .arg(date.day(), 2, 10, QLatin1Char('0'))
            .arg(time.hour(), 2, 10, QLatin1Char('0'))
            .arg(time.minute(), 2, 10, QLatin1Char('0'))
            .arg(time.second(), 2, 10, QLatin1Char('0'));
    // Written digit by digit: record sets write many of them back for their change checks.
    QString text(19, Qt::Uninitialized);
    QChar* out = text.data();
    const auto put = [&out](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[i] = QChar(u'0' + value % 10);
        out += digits;
    };
    const auto mark = [&out](char16_t c) { *out++ = QChar(c); };
    put(date.year(), 4);
    mark(u'-');
    put(date.month(), 2);
    mark(u'-');
    put(date.day(), 2);
    mark(u' ');
    put(time.hour(), 2);
    mark(u':');
    put(time.minute(), 2);
    mark(u':');
    put(time.second(), 2);
    return text;
}

QString CanonicalDateText(const QDateTime& value)
{
    // From the fields as they stand: a local time in a daylight-saving gap is not valid as
    // a moment, but it is a day and time the user typed.
    return CanonicalDateText(StoredMoment{value.date(), value.time()});
}

QString CanonicalDateText(const QDate& date) { return CanonicalDateText(WallClock(date)); }

std::optional<QDateTime> FromCanonicalDateText(const QString& text)
{
    const auto moment = ParseCanonicalDateText(text);
    if (!moment)
        return std::nullopt;
    return WallClock(moment->date, moment->time);
}

} // namespace runtime
