#include "platform/runtime/Dates.h"

#include "platform/runtime/DateGrammar.h"
#include "platform/runtime/RuntimeError.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

// The user's locale is QLocale(): the system locale unless the program sets another default.
// (QLocale::system() itself cannot be changed while the program runs, so tests could not
// choose one.)

namespace runtime {
namespace {

const QString MediumDateFormat = QStringLiteral("dd-MMM-yy");

std::optional<QDate> readUserDate(const QString& text)
{
    const QLocale locale;
    // Users may type a two-digit year whatever length their locale writes.
    QString shortFormat = PlainDateText(locale.dateFormat(QLocale::ShortFormat));
    shortFormat.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    // The locale's own layout comes first, so 4.7.2026 is the 4th of July in Germany; the long
    // and medium dates come last, as the program writes them.
    const QStringList formats{shortFormat, QStringLiteral("M/d/yy"), QStringLiteral("M-d-yy"),
                              QStringLiteral("M.d.yy"), QStringLiteral("yyyy-M-d"),
                              PlainDateText(locale.dateFormat(QLocale::LongFormat)), MediumDateFormat};
    for (const QString& format : formats) {
        if (const std::optional<QDate> date = ReadDate(text, format))
            return date;
    }
    if (const std::optional<QString> dated = WithThisYear(text))
        return readUserDate(*dated);
    return ReadWordDate(text);
}

} // namespace

std::optional<QDateTime> ParseDate(const QString& text)
{
    const std::optional<DateAndTime> parts = SplitOffTime(PlainDateText(text));
    if (!parts)
        return std::nullopt;
    const std::optional<QDate> date = readUserDate(parts->date);
    if (!date)
        return std::nullopt;
    return WallClock(*date, parts->time);
}

bool IsDate(const QString& text)
{
    return ParseDate(text).has_value();
}

QDateTime CDate(const QString& text)
{
    if (const std::optional<QDateTime> value = ParseDate(text))
        return *value;
    throw RuntimeError(13, QStringLiteral("Type mismatch"));
}

QString ShortDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString LongDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

QString MediumDate(const QDate& date)
{
    return QLocale().toString(date, MediumDateFormat);
}

QString EntryDate(const QDate& date)
{
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return QLocale().toString(date, format);
}

} // namespace runtime
