#include "platform/runtime/DateGrammar.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"

#include <QRegularExpression>

namespace runtime {
namespace {

int fullYear(const QString& digits)
{
    const int year = digits.toInt();
    return digits.size() == 2 ? FullYear(year) : year;
}

// A format as a regular expression with one group per field, and the fields in order.
struct NumericLayout {
    QString pattern;
    QString fields;
};

std::optional<NumericLayout> layoutOf(const QString& format)
{
    NumericLayout layout{QStringLiteral("^"), QString()};
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') { // quoted literal text
            const qsizetype close = format.indexOf(u'\'', i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            layout.pattern += QRegularExpression::escape(format.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == u'd' || c == u'M') {
            if (run > 2)
                return std::nullopt;
            layout.pattern += QStringLiteral("(\\d{1,2})");
            layout.fields += c;
        } else if (c == u'y') {
            layout.pattern += run == 4 ? QStringLiteral("(\\d{4})")
                                       : QStringLiteral("(\\d{2}|\\d{4})");
            layout.fields += c;
        } else if (c.isSpace()) {
            layout.pattern += QStringLiteral("\\s*");
        } else {
            layout.pattern += QRegularExpression::escape(QString(run, c));
        }
        i += run;
    }
    layout.pattern += u'$';
    const bool complete = layout.fields.size() == 3 && layout.fields.contains(u'd')
        && layout.fields.contains(u'M') && layout.fields.contains(u'y');
    if (!complete)
        return std::nullopt;
    return layout;
}

} // namespace

int FullYear(int twoDigits)
{
    const int first = Clock::today().year() - 50; // the window's first year
    const int firstDigits = ((first % 100) + 100) % 100;
    return first + (twoDigits - firstDigits + 100) % 100;
}

std::optional<DateAndTime> SplitOffTime(const QString& text)
{
    static const QRegularExpression dateThenTime(QStringLiteral(
        "^\\s*(.*?)(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?)?\\s*$"));
    const QRegularExpressionMatch match = dateThenTime.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    DateAndTime result{match.captured(1), QTime(0, 0)};
    if (!match.hasCaptured(2))
        return result;

    int hour = match.captured(2).toInt();
    const QString halfOfDay = match.captured(5).toUpper();
    if (!halfOfDay.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (halfOfDay == u"PM" ? 12 : 0);
    }
    result.time = QTime(hour, match.captured(3).toInt(), match.captured(4).toInt());
    if (!result.time.isValid())
        return std::nullopt;
    return result;
}

std::optional<QDate> ReadNumericDate(const QString& text, const QString& format)
{
    const std::optional<NumericLayout> layout = layoutOf(format);
    if (!layout)
        return std::nullopt;
    const QRegularExpressionMatch match = QRegularExpression(layout->pattern).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto field = [&](QChar name) { return match.captured(layout->fields.indexOf(name) + 1); };
    const QDate date(fullYear(field(u'y')), field(u'M').toInt(), field(u'd').toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace runtime
