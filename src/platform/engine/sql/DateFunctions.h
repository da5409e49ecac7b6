#pragma once

// Date arithmetic of the dialect's DateAdd, DateDiff, DatePart, Weekday and DateSerial.
// Intervals: yyyy year, q quarter, m month, y day of year, d day, w weekday, ww week,
// h hour, n minute, s second. Weeks start on Sunday.

#include <QDateTime>
#include <QString>

namespace engine::sql::dates {

// FunctionError for an unknown interval.
QDateTime dateAdd(const QString& interval, double number, const QDateTime& date);
// The number of interval boundaries between the two moments (negative when `to` is earlier).
qint64 dateDiff(const QString& interval, const QDateTime& from, const QDateTime& to);
qint64 datePart(const QString& interval, const QDateTime& date);
// 1 for the first day of the week, which is Sunday unless firstDayOfWeek says (1 = Sunday).
int weekday(const QDate& date, int firstDayOfWeek = 1);
// Months and days out of range carry over; years 0-29 are 2000-2029, 30-99 are 1930-1999.
QDate dateSerial(int year, int month, int day);

} // namespace engine::sql::dates
