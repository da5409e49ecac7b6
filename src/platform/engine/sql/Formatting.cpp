/*
 * Turns a value into text by a format, which is either a known name or a pattern. formatValue
 * tries the readings in a fixed order: named format, text pattern, date pattern, number pattern,
 * and the plain text of the value if none applies. The pattern functions walk the format by index
 * and call literalAt first at each position, so that quoted or escaped characters are not taken
 * for placeholders. literalAt leaves the index on the last character it used, and the loop's own
 * step moves past it.
 */
#include "platform/engine/sql/Formatting.h"

#include "platform/engine/sql/DateFunctions.h"
#include "platform/engine/sql/Values.h"
#include "platform/runtime/Dates.h"

#include <QLocale>

#include <cmath>

namespace engine::sql {

namespace {

using values::date;
using values::number;

// Returns nothing when the format is not one of these names, which tells formatValue to read it as
// a pattern.
std::optional<QString> named(const QVariant& value, const QString& format)
{
    const QString name = format.trimmed().toLower();
    // Any number but zero counts as yes, so -1 and 1 give the same word.
    const auto flag = [&](const char* yes, const char* no) {
        return QString::fromLatin1(number(value) != 0 ? yes : no);
    };
    if (name == QLatin1String("general date"))
        return values::text(values::dateResult(date(value)));
    if (name == QLatin1String("long date"))
        return runtime::LongDate(date(value).date());
    if (name == QLatin1String("medium date"))
        return runtime::MediumDate(date(value).date());
    if (name == QLatin1String("short date"))
        return runtime::ShortDate(date(value).date());
    // AP puts the hour on the twelve-hour clock in Qt, so 15:05 is written 3:05:00 PM; "short
    // time" has no AP and keeps 15:05.
    if (name == QLatin1String("long time"))
        return date(value).time().toString(QStringLiteral("h:mm:ss AP"));
    if (name == QLatin1String("medium time"))
        return date(value).time().toString(QStringLiteral("hh:mm AP"));
    if (name == QLatin1String("short time"))
        return date(value).time().toString(QStringLiteral("HH:mm"));
    if (name == QLatin1String("general number"))
        return values::text(values::numberResult(number(value)));
    // Currency and "standard" follow the default locale for separators and symbol. "Fixed" and
    // "percent" use the C locale, with a point and no grouping: 1234.5 as "fixed" is 1234.50.
    if (name == QLatin1String("currency"))
        return QLocale().toCurrencyString(number(value));
    if (name == QLatin1String("fixed"))
        return QLocale::c().toString(number(value), 'f', 2);
    if (name == QLatin1String("standard"))
        return QLocale().toString(number(value), 'f', 2);
    if (name == QLatin1String("percent"))
        return QLocale::c().toString(number(value) * 100, 'f', 2) + u'%';
    if (name == QLatin1String("yes/no"))
        return flag("Yes", "No");
    if (name == QLatin1String("true/false"))
        return flag("True", "False");
    if (name == QLatin1String("on/off"))
        return flag("On", "Off");
    return std::nullopt;
}

// Reads quoted text and \escapes at format[i]; false when there is none.
bool literalAt(const QString& format, qsizetype& i, QString& out)
{
    // A backslash at the very end has nothing to escape and is left to the caller as an ordinary
    // character.
    if (format[i] == u'\\' && i + 1 < format.size()) {
        out += format[++i];
        return true;
    }
    if (format[i] != u'"')
        return false;
    const qsizetype close = format.indexOf(u'"', i + 1);
    // Without a closing quote the rest of the format is literal. i then equals the format's size,
    // which ends the caller's loop.
    const qsizetype end = close < 0 ? format.size() : close;
    out += format.mid(i + 1, end - i - 1);
    i = end;
    return true;
}

// Looks through the whole format, all sections included; one letter outside literal text is
// enough.
bool hasDateTokens(const QString& format)
{
    for (qsizetype i = 0; i < format.size(); ++i) {
        QString skipped;
        if (literalAt(format, i, skipped))
            continue;
        if (QStringLiteral("dmyhnsqw").contains(format[i].toLower()))
            return true;
    }
    return false;
}

// Writes month and day names in the default locale. ww, w and q go to dates::datePart with its
// default arguments, so weeks start on Sunday and week 1 holds January 1.
QString datePattern(const QDateTime& moment, const QString& format)
{
    // The first match wins, so longer tokens must stand before shorter ones with the same
    // beginning: with "m" ahead of "mmmm", a month name would become the month's number four
    // times.
    static const QStringList tokens = {
        QStringLiteral("am/pm"), QStringLiteral("a/p"), QStringLiteral("dddd"), QStringLiteral("ddd"),
        QStringLiteral("dd"), QStringLiteral("d"), QStringLiteral("mmmm"), QStringLiteral("mmm"),
        QStringLiteral("mm"), QStringLiteral("m"), QStringLiteral("yyyy"), QStringLiteral("yy"),
        QStringLiteral("y"), QStringLiteral("hh"), QStringLiteral("h"), QStringLiteral("nn"),
        QStringLiteral("n"), QStringLiteral("ss"), QStringLiteral("s"), QStringLiteral("ww"),
        QStringLiteral("w"), QStringLiteral("q"),
    };
    // Found before the loop, because the hour is usually written ahead of the marker that makes it
    // twelve-hour.
    const bool twelveHour = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    const QDate day = moment.date();
    const QTime time = moment.time();
    // Hours 0 and 12 are both written 12, and 15 becomes 3.
    const int hour = twelveHour ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString out;
    bool afterHour = false;   // m right after h means minutes
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (literalAt(format, i, out))
            continue;
        const auto token = std::find_if(tokens.begin(), tokens.end(), [&](const QString& t) {
            return format.mid(i, t.size()).compare(t, Qt::CaseInsensitive) == 0;
        });
        // Other characters are copied and leave afterHour alone. That is why the colon in "hh:mm"
        // doesn't turn the minutes into a month.
        if (token == tokens.end()) {
            out += format[i];
            continue;
        }
        // The format's own spelling is kept because its first letter decides between PM and pm.
        const QString written = format.mid(i, token->size());
        i += token->size() - 1;
        const QString t = *token;
        const bool pm = time.hour() >= 12;
        if (t == QLatin1String("am/pm"))
            out += written.front().isUpper() ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
        else if (t == QLatin1String("a/p"))
            out += written.front().isUpper() ? (pm ? "P" : "A") : (pm ? "p" : "a");
        else if (t == QLatin1String("dddd") || t == QLatin1String("ddd"))
            out += QLocale().dayName(day.dayOfWeek(), t.size() == 4 ? QLocale::LongFormat : QLocale::ShortFormat);
        else if (t == QLatin1String("dd"))
            out += two(day.day());
        else if (t == QLatin1String("d"))
            out += QString::number(day.day());
        else if (t == QLatin1String("mmmm") || t == QLatin1String("mmm"))
            out += QLocale().monthName(day.month(), t.size() == 4 ? QLocale::LongFormat : QLocale::ShortFormat);
        else if (t == QLatin1String("mm"))
            out += afterHour ? two(time.minute()) : two(day.month());
        else if (t == QLatin1String("m"))
            out += QString::number(afterHour ? time.minute() : day.month());
        else if (t == QLatin1String("yyyy"))
            out += QString::number(day.year());
        else if (t == QLatin1String("yy"))
            out += two(day.year() % 100);
        else if (t == QLatin1String("y"))
            out += QString::number(day.dayOfYear());
        else if (t == QLatin1String("hh"))
            out += two(hour);
        else if (t == QLatin1String("h"))
            out += QString::number(hour);
        else if (t == QLatin1String("nn"))
            out += two(time.minute());
        else if (t == QLatin1String("n"))
            out += QString::number(time.minute());
        else if (t == QLatin1String("ss"))
            out += two(time.second());
        else if (t == QLatin1String("s"))
            out += QString::number(time.second());
        else   // ww, w, q: week of the year, day of the week, quarter
            out += QString::number(dates::datePart(t, moment));
        // Set anew after each token, so only the token next after the hour is affected: in "h:nn
        // m" the m is the month again.
        afterHour = t.startsWith(u'h');
    }
    return out;
}

// Works on the absolute value and puts the sign back at the end. Rounding is done once, to the
// most decimals the mask allows; zeros and separators are then adjusted in the text.
QString numberPattern(double value, const QString& format)
{
    // Literal text before and after the digit placeholders, which are read as one mask.
    QString prefix, mask, suffix;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // Literal text goes to the prefix until the mask has begun, and to the suffix from then
        // on.
        QString& target = mask.isEmpty() && suffix.isEmpty() ? prefix : suffix;
        if (literalAt(format, i, target))
            continue;
        // The first other character after the mask closes it, and later placeholders are copied as
        // they stand.
        if (QStringLiteral("0#.,").contains(format[i]) && suffix.isEmpty())
            mask += format[i];
        else
            (mask.isEmpty() ? prefix : suffix) += format[i];
    }
    // The sign itself has already been copied into the prefix or suffix; here only the value is
    // scaled, so 0.25 with "0%" gives 25%.
    if (format.contains(u'%'))
        value *= 100;
    const qsizetype point = mask.indexOf(u'.');
    const QString whole = point < 0 ? mask : mask.left(point);
    const QString fraction = point < 0 ? QString() : mask.mid(point + 1);
    const int minimumDecimals = int(fraction.count(u'0'));
    const int decimals = int(fraction.count(u'0') + fraction.count(u'#'));
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString integer = digits.section(u'.', 0, 0);
    QString decimalsText = digits.section(u'.', 1, 1);
    // Drops zeros that only # asked for. With "0.0#", 2 is first "2.00" and ends as "2.0", while
    // 1.25 keeps both decimals.
    while (decimalsText.size() > minimumDecimals && decimalsText.endsWith(u'0'))
        decimalsText.chop(1);
    const int minimumWhole = int(whole.count(u'0'));
    // Without a 0 before the point a zero whole part is left out: 0.5 with "#.##" is ".5".
    if (integer == QLatin1String("0") && minimumWhole == 0)
        integer.clear();
    while (integer.size() < minimumWhole)
        integer.prepend(u'0');
    // Commas go in from the right, so the positions still to come don't shift: 1234567 becomes
    // 1234,567 and then 1,234,567. A comma anywhere in the whole part of the mask turns grouping
    // on.
    if (whole.contains(u','))
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, u',');
    QString text = integer;
    // The point disappears along with its optional decimals: 5 with "0.##" is "5". A mask ending
    // in the point, such as "0.", keeps it.
    if (point >= 0 && (!decimalsText.isEmpty() || minimumDecimals > 0 || fraction.isEmpty()))
        text += u'.' + decimalsText;
    // A value that rounds to zero gets no minus: with two decimals the limit is 0.005, so -0.004
    // is written 0.00. The sign goes before the prefix, as in -$5.
    const bool negative = value < 0 && std::fabs(value) >= std::pow(10.0, -decimals) / 2;
    return (negative ? QStringLiteral("-") : QString()) + prefix + text + suffix;
}

// The sections of a format, split at the semicolons outside quoted text.
QStringList sections(const QString& format)
{
    // Starts with one empty section, so callers can use the first one without checking, even for
    // an empty format.
    QStringList parts{QString()};
    for (qsizetype i = 0; i < format.size(); ++i) {
        const qsizetype start = i;
        QString skipped;
        // Literals are copied with their quotes or backslash, because each section is scanned
        // again by the function that applies it.
        if (literalAt(format, i, skipped))
            parts.back() += format.mid(start, i - start + 1);
        else if (format[i] == u';')
            parts << QString();
        else
            parts.back() += format[i];
    }
    return parts;
}

bool isTextFormat(const QString& format)
{
    for (qsizetype i = 0; i < format.size(); ++i) {
        QString skipped;
        if (!literalAt(format, i, skipped) && QStringLiteral("@&<>!").contains(format[i]))
            return true;
    }
    return false;
}

// @ stands for a character or a space, & for a character or nothing; they are filled from
// the right unless ! fills them from the left; < writes the text in lower case, > in upper.
QString textPattern(QString value, const QString& format)
{
    QString out;
    QList<qsizetype> placeholders;
    bool fromLeft = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (literalAt(format, i, out))
            continue;
        const QChar c = format[i];
        // Case changes apply to the whole value wherever the sign stands, since characters are
        // filled in only after this loop. If both signs appear, the later one decides.
        if (c == u'<')
            value = value.toLower();
        else if (c == u'>')
            value = value.toUpper();
        else if (c == u'!')
            fromLeft = true;
        else if (c == u'@' || c == u'&') {
            // Positions in the output are remembered, so a literal @ or & copied there is not
            // mistaken for a placeholder.
            placeholders << out.size();
            out += c;
        } else {
            out += c;
        }
    }
    if (placeholders.isEmpty())
        return out + value;
    qsizetype used = 0;
    const qsizetype count = placeholders.size();
    for (qsizetype k = 0; k < count; ++k) {
        // "ab" with "@@@@" fills the last two places and gives two spaces and "ab"; with "!@@@@"
        // the spaces come after it.
        const qsizetype at = placeholders[fromLeft ? k : count - 1 - k];
        const bool have = used < value.size();
        const QChar character = have ? value[fromLeft ? used : value.size() - 1 - used] : QChar();
        if (have)
            ++used;
        // An unused & is marked with a null character instead of being removed at once, which
        // would shift the positions still to be filled.
        if (have)
            out[at] = character;
        else
            out[at] = out[at] == u'@' ? u' ' : QChar();
    }
    out.remove(QChar());
    // Characters beyond the placeholders are kept on the side where filling stopped: "abcd" with
    // "@@" puts "cd" in the places and "ab" in front.
    const QString rest = fromLeft ? value.mid(used) : value.left(value.size() - used);
    return fromLeft ? out + rest : rest + out;
}

// Sections for positive numbers, negative numbers (written without their sign) and zero;
// a missing or empty section is the first one's.
QString numberSections(double value, const QStringList& parts)
{
    // The sign is removed because the section supplies its own mark: -5 with "0;(0)" is (5).
    // Without a second section numberPattern writes the minus itself.
    if (value < 0 && parts.size() > 1 && !parts[1].isEmpty())
        return numberPattern(-value, parts[1]);
    if (value == 0 && parts.size() > 2 && !parts[2].isEmpty())
        return numberPattern(value, parts[2]);
    return numberPattern(value, parts[0]);
}

} // namespace

QString formatValue(const QVariant& value, const QString& format)
{
    if (format.isEmpty())
        return values::text(value);
    if (const std::optional<QString> text = named(value, format))
        return *text;
    const QStringList parts = sections(format);
    // Only the first section decides whether this is a text format, and only that section is
    // applied.
    if (isTextFormat(parts[0]))
        return textPattern(values::text(value), parts[0]);
    // A value that can't be read as a date goes on to the number pattern, even though the format
    // has date letters.
    if (hasDateTokens(format))
        if (const std::optional<QDateTime> moment = values::toDate(value))
            return datePattern(*moment, parts[0]);
    // Text that is not a number is returned unformatted: "abc" with "0.00" stays "abc".
    if (const std::optional<double> numeric = values::toNumber(value))
        return numberSections(*numeric, parts);
    return values::text(value);
}

} // namespace engine::sql
