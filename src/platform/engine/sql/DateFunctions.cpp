/*
 * Each public function turns its interval text into an Interval through intervalOf and switches on
 * it, except weekday and dateSerial, which take plain numbers. Week arithmetic rests on weekday:
 * startOfWeek steps back with it, and firstWeekStart and the week cases build on startOfWeek. Bad
 * input and results out of range leave as a FunctionError with the code InvalidCall, so a returned
 * value needs no error check.
 */
#include "platform/engine/sql/DateFunctions.h"

#include "platform/engine/sql/Values.h"
#include "platform/runtime/Dates.h"

#include <cmath>

namespace engine::sql::dates {

namespace {

// The order matters: dateAdd compares units with <= and >=, so Year to Month and DayOfYear to Week
// must each stay together.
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
    // Case and outer spaces are ignored, so " YYYY " finds Year; the error quotes the text as it
    // was given.
    const auto found = intervals.constFind(text.trimmed().toLower());
    if (found == intervals.constEnd())
        throw values::FunctionError(values::failure::InvalidCall, QStringLiteral("unknown interval '%1'").arg(text));
    return *found;
}

// Seconds since day zero, ignoring time zones: the stored dates have none.
qint64 secondsOf(const QDateTime& moment)
{
    // Moments before day zero come out negative: 1899-12-29 23:00 is -86400 + 82800 = -3600.
    // Milliseconds are dropped.
    return QDate(1899, 12, 30).daysTo(moment.date()) * 86'400 + moment.time().msecsSinceStartOfDay() / 1000;
}

// Rounds down where plain division rounds towards zero. With by = 3600, -1 gives -1 and 1 gives 0,
// so the seconds on either side of day zero fall in different hours. The divisor must be positive.
qint64 floorDivide(qint64 value, qint64 by) { return value >= 0 ? value / by : -((-value + by - 1) / by); }

int quarterOf(const QDate& date) { return (date.month() - 1) / 3 + 1; }

QDate startOfWeek(const QDate& date, int firstDayOfWeek) { return date.addDays(1 - weekday(date, firstDayOfWeek)); }

// The first day of week 1 of a year.
QDate firstWeekStart(int year, int firstDayOfWeek, FirstWeek rule)
{
    const QDate january1(year, 1, 1);
    QDate start = startOfWeek(january1, firstDayOfWeek);
    // How many days of the week holding January 1 lie in the new year. January 1, 2021 is a
    // Friday: with weeks from Monday, start is December 28, four days earlier, which leaves 3.
    // FirstFourDays therefore moves week 1 to January 4.
    const qint64 daysInYear = 7 - start.daysTo(january1);
    if ((rule == FirstWeek::FirstFourDays && daysInYear < 4) || (rule == FirstWeek::FirstFullWeek && start < january1))
        start = start.addDays(7);
    return start;
}

// Being noreturn, it can end a branch of a function that must return a value, as in the catch of
// dateAdd.
[[noreturn]] void outOfRange()
{
    throw values::FunctionError(values::failure::InvalidCall, QStringLiteral("the date is outside the years 100 to 9999"));
}

QDateTime checked(const QDateTime& date)
{
    if (!values::inDateRange(date.date()))
        outOfRange();
    return date;
}

// 0 stands for the system's first day, which is Sunday here.
int firstDay(int firstDayOfWeek)
{
    if (firstDayOfWeek < 0 || firstDayOfWeek > 7)
        throw values::FunctionError(values::failure::InvalidCall, QStringLiteral("the first day of the week is 0 to 7"));
    return firstDayOfWeek == 0 ? 1 : firstDayOfWeek;
}

// Months and years keep the time of day and clip the day to the month's length: January 31 plus
// one month is the last day of February. The narrowing to int relies on the limits dateAdd has
// already applied. Hours, minutes and seconds are added as fractions of a day, hence the
// floating-point divisors.
QDateTime moved(Interval unit, qint64 whole, const QDateTime& date)
{
    switch (unit) {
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

} // namespace

QDateTime dateAdd(const QString& interval, double number, const QDateTime& date)
{
    const Interval unit = intervalOf(interval);
    // More than this many seconds leaves the years a date may have, whatever the unit.
    if (!std::isfinite(number) || std::fabs(number) > 4.0e11)
        outOfRange();
    // Fractions are cut towards zero: 1.9 adds 1 and -1.9 adds -1. The finite test has to come
    // first, since converting NaN or a huge double to an integer is undefined.
    const qint64 whole = qint64(std::trunc(number));
    // Tighter limits for the larger units keep the int conversions and the products by 3 and 7 in
    // moved from overflowing.
    if (unit <= Interval::Month && std::fabs(number) > 1.0e6)
        outOfRange();
    if (unit >= Interval::DayOfYear && unit <= Interval::Week && std::fabs(number) > 1.0e8)
        outOfRange();
    // A failure inside the conversion is reported as a date out of range too. The interval was
    // looked up before the try, so an unknown one keeps its own message.
    try {
        return checked(moved(unit, whole, date));
    } catch (const values::FunctionError&) {
        outOfRange();
    }
}

// Boundaries are counted, not elapsed time: December 31 to January 1 is one year, and 10:59 to
// 11:00 is one hour. The first day of the week is checked even for units that don't use it.
qint64 dateDiff(const QString& interval, const QDateTime& from, const QDateTime& to, int firstDayOfWeek)
{
    firstDayOfWeek = firstDay(firstDayOfWeek);
    const QDate a = from.date(), b = to.date();
    switch (intervalOf(interval)) {
    case Interval::Year: return b.year() - a.year();
    case Interval::Quarter: return (b.year() - a.year()) * 4 + quarterOf(b) - quarterOf(a);
    case Interval::Month: return (b.year() - a.year()) * 12 + b.month() - a.month();
    case Interval::DayOfYear:
    case Interval::Day: return a.daysTo(b);
    // Unlike Week, this counts whole spans of seven days from the first date: 13 days give 1, and
    // 6 days give 0 even across a week's start.
    case Interval::Weekday: return a.daysTo(b) / 7;
    case Interval::Week: return startOfWeek(a, firstDayOfWeek).daysTo(startOfWeek(b, firstDayOfWeek)) / 7;
    case Interval::Hour: return floorDivide(secondsOf(to), 3600) - floorDivide(secondsOf(from), 3600);
    case Interval::Minute: return floorDivide(secondsOf(to), 60) - floorDivide(secondsOf(from), 60);
    case Interval::Second: return secondsOf(to) - secondsOf(from);
    }
    return 0;
}

qint64 datePart(const QString& interval, const QDateTime& date, int firstDayOfWeek, FirstWeek firstWeek)
{
    firstDayOfWeek = firstDay(firstDayOfWeek);
    const QDate day = date.date();
    switch (intervalOf(interval)) {
    case Interval::Year: return day.year();
    case Interval::Quarter: return quarterOf(day);
    case Interval::Month: return day.month();
    case Interval::DayOfYear: return day.dayOfYear();
    case Interval::Day: return day.day();
    case Interval::Weekday: return weekday(day, firstDayOfWeek);
    case Interval::Week: {
        // A day before the year's first week belongs to the last week of the year before.
        QDate start = firstWeekStart(day.year(), firstDayOfWeek, firstWeek);
        if (day < start)
            start = firstWeekStart(day.year() - 1, firstDayOfWeek, firstWeek);
        // With weeks from Monday and FirstFourDays, January 2, 2021 lies before January 4, so
        // start becomes December 30, 2019. The day's own week starts on December 28, 2020, 364
        // days later: 364 / 7 + 1 = week 53.
        return start.daysTo(startOfWeek(day, firstDayOfWeek)) / 7 + 1;
    }
    case Interval::Hour: return date.time().hour();
    case Interval::Minute: return date.time().minute();
    case Interval::Second: return date.time().second();
    }
    return 0;
}

int weekday(const QDate& date, int firstDayOfWeek)
{
    const int sundayBased = date.dayOfWeek() % 7 + 1;   // Qt: Monday 1 .. Sunday 7
    // Adding 7 keeps the remainder from going negative. For a Sunday with weeks from Monday: (1 -
    // 2 + 7) % 7 + 1 = 7.
    return (sundayBased - firstDayOfWeek + 7) % 7 + 1;
}

QDate dateSerial(double year, double month, double day)
{
    // Limits each part before it is converted to int, where NaN or a large double would be
    // undefined. The conversions then cut fractions towards zero.
    for (const double part : {year, month, day})
        if (!std::isfinite(part) || std::fabs(part) > 1.0e7)
            outOfRange();
    int wholeYear = int(year);
    if (wholeYear >= 0 && wholeYear < 30)
        wholeYear += 2000;
    else if (wholeYear >= 30 && wholeYear < 100)
        wholeYear += 1900;
    if (wholeYear < 100 || wholeYear > 9999)
        outOfRange();
    // Starting at January 1 lets months carry first and days after them: 2024, 3, 0 goes to March
    // 1 and then back one day to February 29.
    const QDate date = QDate(wholeYear, 1, 1).addMonths(int(month) - 1).addDays(qint64(day) - 1);
    if (!values::inDateRange(date))
        outOfRange();
    return date;
}

} // namespace engine::sql::dates
