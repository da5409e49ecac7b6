#pragma once

// Dates as users type and read them, as query literals, and as stored.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace runtime {

// The dialect's dates are wall-clock values with no time zone: a day and a time of day that
// mean the same in every zone. They are held as QDateTime in UTC, which has no skipped or
// repeated hours, so that no value is moved or lost on its way through Qt's local time (at
// midnight of a day that starts daylight saving time, local time does not exist).
QDateTime WallClock(const QDate& date, const QTime& time = QTime(0, 0));
// The day and time of day `value` shows, as a wall-clock value, whatever its time zone.
QDateTime WallClock(const QDateTime& value);

// Dates as the user types them: a date in the short format of the user's locale, QLocale(),
// or month/day/year with '/', '-' or '.' separators and a two- or four-digit year (see
// FullYear), or an ISO date (yyyy-mm-dd), or the locale's long or medium date, a day and
// month alone in the locale's layout for this year ("3/9"), or a month in words ("March 9,
// 2026", "9 Mar 2026"), each optionally followed by a time (h:mm[:ss] [AM|PM]). The locale's
// own digits are read as well as ASCII ones, month names in any case, and direction marks
// (U+200F and the like) are ignored.
bool IsDate(const QString& text);
QDateTime CDate(const QString& text);                 // RuntimeError 13 when not a date
std::optional<QDateTime> ParseDate(const QString& text);

// A two-digit year as the year ending in those digits within the 50 years before and the 49
// after the Clock's today, as desktops read them.
int FullYear(int twoDigits);

// Short, long and medium (dd-MMM-yy) date texts in the user's locale, QLocale(), as the
// user reads them. ParseDate reads each of them back.
QString ShortDate(const QDate& date);
QString LongDate(const QDate& date);
QString MediumDate(const QDate& date);
// The user's short date with the year in four digits: the text the program writes for
// itself to read back (a prefilled answer), which means the same day in every century.
QString EntryDate(const QDate& date);

// Date literals of the program's query dialect: #m/d/yyyy# and #m/d/yyyy h:mm:ss#, the time
// left out at midnight. An invalid value has no literal: RuntimeError 13.
QString DateLiteral(const QDateTime& value);
QString DateLiteral(const QDate& value);
std::optional<QDateTime> ParseDateLiteral(const QString& literal); // with or without the #s

// The one canonical text form in which dates are stored: "YYYY-MM-DD HH:MM:SS" (empty for an
// invalid value), written from the day and time of day the value shows, never converted
// between zones. A QDate is its midnight. Reading also accepts a bare "YYYY-MM-DD" and gives
// wall-clock values.
QString CanonicalDateText(const QDateTime& value);
QString CanonicalDateText(const QDate& date);
std::optional<QDateTime> FromCanonicalDateText(const QString& text);
// The stored form read straight into its parts, without the cost of a time zone lookup
// (record sets read many of them): the date, and the time of day (midnight for a bare
// "YYYY-MM-DD").
struct StoredMoment {
    QDate date;
    QTime time;
};
std::optional<StoredMoment> ParseCanonicalDateText(QStringView text);
// The same from the file's own bytes, before they are made a QString.
std::optional<StoredMoment> ParseCanonicalDateText(QLatin1StringView text);
// And back: the canonical text of the parts, also without a time zone lookup.
QString CanonicalDateText(const StoredMoment& moment);

} // namespace runtime
