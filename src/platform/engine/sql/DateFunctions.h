#pragma once

// Date arithmetic of the dialect's DateAdd, DateDiff, DatePart, Weekday and DateSerial.
// Intervals: yyyy year, q quarter, m month, y day of year, d day, w weekday, ww week,
// h hour, n minute, s second. Weeks start on the given first day (1 Sunday .. 7 Saturday;
// 0, the system's, is Sunday); the first week of a year is the one with January 1
// (FirstWeek::January1), the first with four days (FirstFourDays) or the first whole one.

#include <QDateTime>
#include <QString>

namespace engine::sql::dates {

enum class FirstWeek { January1 = 1, FirstFourDays = 2, FirstFullWeek = 3 };

// FunctionError 5 for an unknown interval, and for a result outside the years 100 to 9999.
QDateTime dateAdd(const QString& interval, double number, const QDateTime& date);
// The number of interval boundaries between the two moments (negative when `to` is earlier).
qint64 dateDiff(const QString& interval, const QDateTime& from, const QDateTime& to, int firstDayOfWeek = 1);
qint64 datePart(const QString& interval, const QDateTime& date, int firstDayOfWeek = 1,
                FirstWeek firstWeek = FirstWeek::January1);
// 1 for the first day of the week, which is Sunday unless firstDayOfWeek says (1 = Sunday).
int weekday(const QDate& date, int firstDayOfWeek = 1);
// Months and days out of range carry over; years 0-29 are 2000-2029, 30-99 are 1930-1999.
// FunctionError 5 for a date outside the years 100 to 9999.
QDate dateSerial(double year, double month, double day);

} // namespace engine::sql::dates
