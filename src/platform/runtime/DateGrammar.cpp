/*
 * Reads date texts by turning a format into a regular expression plus a string of field letters,
 * then building a QDate from what the groups captured. ReadDate drives this: layoutOf finds or
 * compiles the layout, and a letter's position in the field string tells which group holds its
 * value. SplitOffTime cuts off a trailing time first, as the layouts describe dates alone.
 * ReadDate does not normalise its input, so callers pass locale text and locale formats through
 * PlainDateText beforehand.
 */
#include "platform/runtime/DateGrammar.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace runtime {
namespace {

// The number of digits decides, not the value: "26" goes through FullYear, while "0026" stays the
// year 26.
int fullYear(const QString& digits)
{
    const int year = digits.toInt();
    return digits.size() == 2 ? FullYear(year) : year;
}

// A format as a regular expression with one group per field, and the fields in order: d, M
// and y numbers, N a month's name, W a day's name.
struct Layout {
    QRegularExpression pattern;
    QString fields;
};

// The long and short names of a month, or of a day of the week, in the user's locale.
QStringList namesOf(int number, bool month)
{
    const QLocale locale;
    QStringList names;
    for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
        names << PlainDateText(month ? locale.monthName(number, type) : locale.dayName(number, type))
              << PlainDateText(month ? locale.standaloneMonthName(number, type) : locale.standaloneDayName(number, type));
    }
    names.removeDuplicates();
    return names;
}

// Any of the names of the 12 months or 7 days, the longest first so that none stops short.
QString namesPattern(bool month)
{
    QStringList names;
    for (int number = 1; number <= (month ? 12 : 7); ++number)
        names << namesOf(number, month);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Short month names may contain a dot, which must match only itself.
    for (QString& name : names)
        name = QRegularExpression::escape(name);
    // Exactly one capturing group, because ReadDate counts one group per field letter.
    return u'(' + names.join(u'|') + u')';
}

// Takes the format one run of equal characters at a time. "d MMMM yy" becomes a day group, a group
// of month names and a year group with optional blanks between them, and its fields are "dNy".
std::optional<Layout> compile(const QString& format)
{
    QString pattern = QStringLiteral("^");
    QString fields;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') { // quoted literal text
            const qsizetype close = format.indexOf(u'\'', i + 1);
            // An unclosed quote makes the rest of the format literal, and end + 1 then ends the
            // loop.
            const qsizetype end = close < 0 ? format.size() : close;
            pattern += QRegularExpression::escape(format.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if ((c == u'd' || c == u'M') && run <= 2) {
            pattern += QStringLiteral("(\\d{1,2})");
            fields += c;
        } else if (c == u'd' || c == u'M') {
            pattern += namesPattern(c == u'M');
            fields += c == u'M' ? u'N' : u'W';
        } else if (c == u'y') {
            // For "2026" the two-digit branch is tried first; the rest of the pattern then fails
            // to match and the four-digit branch is taken.
            pattern += run == 4 ? QStringLiteral("(\\d{4})") : QStringLiteral("(\\d{2}|\\d{4})");
            fields += c;
        } else if (c.isSpace()) {
            pattern += QStringLiteral("\\s*");
        } else {
            pattern += QRegularExpression::escape(QString(run, c));
        }
        i += run;
    }
    pattern += u'$';
    // With one day, one month and one year, ReadDate's lookup by letter is unambiguous. Day names
    // are optional and do not count.
    const bool complete = fields.count(u'd') == 1 && fields.count(u'y') == 1
        && fields.count(u'M') + fields.count(u'N') == 1;
    if (!complete)
        return std::nullopt;
    return Layout{QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption), fields};
}

// Compiled once per locale and format: many values are read in the same few layouts.
const std::optional<Layout>& layoutOf(const QString& format)
{
    // One table per thread, so no lock is needed. A format that does not compile is kept as
    // nullopt and is not tried again.
    thread_local QHash<QString, std::optional<Layout>> compiled;
    const QLocale locale;
    const QString key = locale.name() + u'/' + locale.bcp47Name() + u'\n' + format;
    auto found = compiled.find(key);
    if (found == compiled.end())
        found = compiled.insert(key, compile(format));
    // This refers into the table, so it must not be held across another call, whose insertion may
    // move the entries.
    return *found;
}

// The month whose name this is, or 0.
int monthNamed(const QString& name)
{
    for (int month = 1; month <= 12; ++month) {
        for (const QString& candidate : namesOf(month, true)) {
            if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                return month;
        }
    }
    // Month 0 makes the QDate in ReadDate invalid, so an unknown name ends as nullopt there.
    return 0;
}

} // namespace

QString PlainDateText(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (const char32_t c : text.toUcs4()) { // by code point: some locales' digits lie beyond U+FFFF
        if (QChar::category(c) == QChar::Other_Format)
            continue;
        // For example, the Arabic-Indic three, U+0663, becomes '3', which the \d of the patterns
        // can match.
        if (QChar::category(c) == QChar::Number_DecimalDigit)
            plain += QChar(u'0' + QChar::digitValue(c));
        else
            plain += QStringView(QChar::fromUcs4(c));
    }
    return plain;
}

int FullYear(int twoDigits)
{
    const int first = Clock::today().year() - 50; // the window's first year
    // The added 100 keeps the remainder from being negative when the window starts before year 0.
    const int firstDigits = ((first % 100) + 100) % 100;
    // With today in 2026 the window starts at 1976: 76 gives 1976, 30 gives 1976 + 54 = 2030, and
    // 75 gives 1976 + 99 = 2075.
    return first + (twoDigits - firstDigits + 100) % 100;
}

std::optional<DateAndTime> SplitOffTime(const QString& text)
{
    // The date part is lazy, so it leaves a trailing time to the optional group. That group needs
    // a blank before it: a bare "1:05" stays in the date part and gets midnight.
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
        // 12 counts as 0 within its half of the day: 12 AM is 0, 12 PM is 12 and 1 PM is 13.
        hour = hour % 12 + (halfOfDay == u"PM" ? 12 : 0);
    }
    // Seconds that were not given capture nothing, which toInt reads as 0. Hour 24 or minute 60
    // makes the time invalid.
    result.time = QTime(hour, match.captured(3).toInt(), match.captured(4).toInt());
    if (!result.time.isValid())
        return std::nullopt;
    return result;
}

std::optional<QDate> ReadDate(const QString& text, const QString& format)
{
    const std::optional<Layout>& layout = layoutOf(format);
    if (!layout)
        return std::nullopt;
    const QRegularExpressionMatch match = layout->pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Group 0 is the whole match, hence the + 1: with fields "Ndy" the day is group 2.
    const auto field = [&](QChar name) { return match.captured(layout->fields.indexOf(name) + 1); };
    const int month = layout->fields.contains(u'N') ? monthNamed(field(u'N')) : field(u'M').toInt();
    const QDate date(fullYear(field(u'y')), month, field(u'd').toInt());
    // The pattern checks only digit counts, so days such as February 30 are caught here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace runtime
