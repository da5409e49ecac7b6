/*
 * Converts between the numbers, text and dates that the dialect's functions work on, choosing by
 * the type a QVariant holds. The conversions that return an optional leave a mismatch to the
 * caller, and number and date turn it into a FunctionError. Dates pass through day numbers for
 * arithmetic and back to canonical text for storage.
 */
#include "platform/engine/sql/Values.h"

#include "platform/runtime/Dates.h"

#include <QLocale>

#include <array>

#include <cmath>

namespace engine::sql::values {

namespace {

const QDate dayZero(1899, 12, 30);

QString timeText(const QTime& time) { return time.toString(QStringLiteral("h:mm:ss AP")); }

// Both the constructor of FunctionError and errorNumberOf read this table, so a change of wording
// keeps the two in step. A number missing here is still reported, as "Error 7" for 7, but reads
// back as 0.
const std::array<std::pair<int, QLatin1StringView>, 5> FailureWords = {{
    {failure::InvalidCall, QLatin1StringView("Invalid procedure call")},
    {failure::Overflow, QLatin1StringView("Overflow")},
    {failure::DivisionByZero, QLatin1StringView("Division by zero")},
    {failure::TypeMismatch, QLatin1StringView("Type mismatch")},
    {failure::InvalidPattern, QLatin1StringView("Invalid pattern string")},
}};

QString wordsOf(int number)
{
    for (const auto& [known, words] : FailureWords)
        if (known == number)
            return words;
    return QStringLiteral("Error %1").arg(number);
}

} // namespace

FunctionError::FunctionError(int number, const QString& detail)
    : std::runtime_error((detail.isEmpty() ? wordsOf(number) : wordsOf(number) + QStringLiteral(": ") + detail)
                             .toStdString()),
      number_(number)
{
}

int errorNumberOf(const QString& message)
{
    // The words must be the whole message or be followed by a colon and a space, so "Overflow: too
    // large" gives 6 and "Overflowing" gives 0.
    for (const auto& [number, words] : FailureWords)
        if (message == words || message.startsWith(words + QLatin1String(": ")))
            return number;
    return 0;
}

bool isNull(const QVariant& value) { return !value.isValid() || value.isNull(); }

bool isStoredDate(const QVariant& value)
{
    return value.typeId() == QMetaType::QString && runtime::FromCanonicalDateText(value.toString()).has_value();
}

// Only qint64, double and QString can give a number; a null, a byte array or a variant holding a
// plain int ends in nullopt. Numeric text is tried before a stored date and uses the C locale, so
// the user's decimal sign plays no part.
std::optional<double> toNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong: return double(value.toLongLong());
    case QMetaType::Double: return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (ok)
            return number;
        if (const std::optional<QDateTime> stored = runtime::FromCanonicalDateText(value.toString()))
            return dayNumber(*stored);
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

double number(const QVariant& value)
{
    const std::optional<double> number = toNumber(value);
    if (!number)
        throw FunctionError(failure::TypeMismatch);
    return *number;
}

// A number too far out does not give nullopt: fromDayNumber throws Overflow through this function.
std::optional<QDateTime> toDate(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double: return fromDayNumber(value.toDouble());
    case QMetaType::QString:
        if (const std::optional<QDateTime> stored = runtime::FromCanonicalDateText(value.toString()))
            return stored;
        return runtime::ParseDate(value.toString());
    default: return std::nullopt;
    }
}

QDateTime date(const QVariant& value)
{
    const std::optional<QDateTime> date = toDate(value);
    if (!date)
        throw FunctionError(failure::TypeMismatch);
    return *date;
}

QString text(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    case QMetaType::Double: return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    case QMetaType::QString:
        if (const std::optional<QDateTime> stored = runtime::FromCanonicalDateText(value.toString())) {
            const QString day = runtime::ShortDate(stored->date());
            // A time of midnight counts as no time and is left off.
            return stored->time() == QTime(0, 0) ? day : day + u' ' + timeText(stored->time());
        }
        return value.toString();
    default: return value.toString();
    }
}

bool inDateRange(const QDate& day) { return day.isValid() && day.year() >= 100 && day.year() <= 9999; }

QVariant dateResult(const QDateTime& value)
{
    if (!inDateRange(value.date()))
        throw FunctionError(failure::Overflow, QStringLiteral("the date is outside the years 100 to 9999"));
    return runtime::CanonicalDateText(value);
}

// The time is added forward from midnight even before day zero: 1/1/1900 18:00 is 2.75, and
// 12/29/1899 6:00 is -1 + 0.25 = -0.75.
double dayNumber(const QDateTime& value)
{
    return double(dayZero.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86'400'000.0;
}

QDateTime fromDayNumber(double days)
{
    // Day numbers of the years 100 to 9999 lie well inside this.
    if (!std::isfinite(days) || std::fabs(days) > 4.0e6)
        throw FunctionError(failure::Overflow, QStringLiteral("the number is too large for a date"));
    // Rounding to whole seconds before splitting off the day lets 0.999999 become 86,400 seconds,
    // which is day 1 at 0:00, not an impossible time on day 0.
    const qint64 seconds = qint64(std::llround(days * 86'400.0));
    // Integer division cuts toward zero, so negative seconds are rounded down by hand: -0.75 is
    // -64,800 seconds, day -1, leaving 21,600 seconds, or 6:00.
    const qint64 day = seconds >= 0 ? seconds / 86'400 : -((-seconds + 86'399) / 86'400);
    return runtime::WallClock(dayZero.addDays(day), QTime(0, 0).addSecs(int(seconds - day * 86'400)));
}

QVariant numberResult(double value)
{
    // Below 9.0e15 a double holds whole numbers exactly, so the cast loses nothing. Infinity and
    // NaN stay doubles.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return qint64(value);
    return value;
}

} // namespace engine::sql::values
