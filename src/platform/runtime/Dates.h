#pragma once

// Dates as users type and read them, as query literals, and as stored.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace runtime {

// Dates as the user types them: a date in the short format of the user's locale, QLocale(),
// or month/day/year with '/', '-' or '.' separators and a two- or four-digit year (00-29 are
// 2000-2029, 30-99 are 1930-1999), or an ISO date (yyyy-mm-dd), a day and month alone in the
// same layout for this year ("3/9"), or a month in words ("March 9, 2026", "9 Mar 2026"),
// each optionally followed by a time (h:mm[:ss] [AM|PM]).
bool IsDate(const QString& text);
QDateTime CDate(const QString& text);                 // RuntimeError 13 when not a date
std::optional<QDateTime> ParseDate(const QString& text);

// Short and long date texts in the user's locale, QLocale().
QString ShortDate(const QDate& date);
QString LongDate(const QDate& date);

// Date literals of the program's query dialect: #m/d/yyyy# and #m/d/yyyy h:mm:ss#, the time
// left out at midnight. An invalid value has no literal: RuntimeError 13.
QString DateLiteral(const QDateTime& value);
QString DateLiteral(const QDate& value);
std::optional<QDateTime> ParseDateLiteral(const QString& literal); // with or without the #s

// The one canonical text form in which dates are stored: "YYYY-MM-DD HH:MM:SS" (empty for an
// invalid value). Reading also accepts a bare "YYYY-MM-DD".
QString CanonicalDateText(const QDateTime& value);
std::optional<QDateTime> FromCanonicalDateText(const QString& text);
// The stored form read straight into its parts, without the cost of a time zone lookup
// (record sets read many of them): the date, and the time of day (midnight for a bare
// "YYYY-MM-DD").
struct StoredMoment {
    QDate date;
    QTime time;
};
std::optional<StoredMoment> ParseCanonicalDateText(QStringView text);

} // namespace runtime
