#include "platform/engine/sql/DateFunctions.h"

#include "platform/engine/sql/Values.h"
#include "platform/runtime/Dates.h"

#include <cmath>

namespace engine::sql::dates {

namespace {

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

Interval intervalOf(const QString& text)
{
    static const QHash<QString, Interval> intervals = {
        {QStringLiteral("yyyy"), Interval::Year}, {QStringLiteral("q"), Interval::Quarter},
        {QStringLiteral("m"), Interval::Month},   {QStringLiteral("y"), Interval::DayOfYear},
        {QStringLiteral("d"), Interval::Day},     {QStringLiteral("w"), Interval::Weekday},
        {QStringLiteral("ww"), Interval::Week},   {QStringLiteral("h"), Interval::Hour},
        {QStringLiteral("n"), Interval::Minute},  {QStringLiteral("s"), Interval::Second},
    };
    const auto found = intervals.constFind(text.trimmed().toLower());
    if (found == intervals.constEnd())
        throw values::FunctionError("Invalid procedure call: unknown interval '" + text.toStdString() + "'");
    return *found;
}

// Seconds since day zero, ignoring time zones: the stored dates have none.
qint64 secondsOf(const QDateTime& moment)
{
    return QDate(1899, 12, 30).daysTo(moment.date()) * 86'400 + moment.time().msecsSinceStartOfDay() / 1000;
}

qint64 floorDivide(qint64 value, qint64 by) { return value >= 0 ? value / by : -((-value + by - 1) / by); }

int quarterOf(const QDate& date) { return (date.month() - 1) / 3 + 1; }

QDate startOfWeek(const QDate& date) { return date.addDays(1 - weekday(date)); }

} // namespace

QDateTime dateAdd(const QString& interval, double number, const QDateTime& date)
{
    const qint64 whole = qint64(std::trunc(number));
    switch (intervalOf(interval)) {
    case Interval::Year: return runtime::WallClock(date.date().addYears(int(whole)), date.time());
    case Interval::Quarter: return runtime::WallClock(date.date().addMonths(int(whole * 3)), date.time());
    case Interval::Month: return runtime::WallClock(date.date().addMonths(int(whole)), date.time());
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday: return runtime::WallClock(date.date().addDays(whole), date.time());
    case Interval::Week: return runtime::WallClock(date.date().addDays(whole * 7), date.time());
    case Interval::Hour: return values::fromDayNumber(values::dayNumber(date) + whole / 24.0);
    case Interval::Minute: return values::fromDayNumber(values::dayNumber(date) + whole / 1440.0);
    case Interval::Second: return values::fromDayNumber(values::dayNumber(date) + whole / 86'400.0);
    }
    return date;
}

qint64 dateDiff(const QString& interval, const QDateTime& from, const QDateTime& to)
{
    const QDate a = from.date(), b = to.date();
    switch (intervalOf(interval)) {
    case Interval::Year: return b.year() - a.year();
    case Interval::Quarter: return (b.year() - a.year()) * 4 + quarterOf(b) - quarterOf(a);
    case Interval::Month: return (b.year() - a.year()) * 12 + b.month() - a.month();
    case Interval::DayOfYear:
    case Interval::Day: return a.daysTo(b);
    case Interval::Weekday: return a.daysTo(b) / 7;
    case Interval::Week: return startOfWeek(a).daysTo(startOfWeek(b)) / 7;
    case Interval::Hour: return floorDivide(secondsOf(to), 3600) - floorDivide(secondsOf(from), 3600);
    case Interval::Minute: return floorDivide(secondsOf(to), 60) - floorDivide(secondsOf(from), 60);
    case Interval::Second: return secondsOf(to) - secondsOf(from);
    }
    return 0;
}

qint64 datePart(const QString& interval, const QDateTime& date)
{
    const QDate day = date.date();
    switch (intervalOf(interval)) {
    case Interval::Year: return day.year();
    case Interval::Quarter: return quarterOf(day);
    case Interval::Month: return day.month();
    case Interval::DayOfYear: return day.dayOfYear();
    case Interval::Day: return day.day();
    case Interval::Weekday: return weekday(day);
    case Interval::Week: return startOfWeek(QDate(day.year(), 1, 1)).daysTo(startOfWeek(day)) / 7 + 1;
    case Interval::Hour: return date.time().hour();
    case Interval::Minute: return date.time().minute();
    case Interval::Second: return date.time().second();
    }
    return 0;
}

int weekday(const QDate& date, int firstDayOfWeek)
{
    const int sundayBased = date.dayOfWeek() % 7 + 1;   // Qt: Monday 1 .. Sunday 7
    return (sundayBased - firstDayOfWeek + 7) % 7 + 1;
}

QDate dateSerial(int year, int month, int day)
{
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

} // namespace engine::sql::dates
