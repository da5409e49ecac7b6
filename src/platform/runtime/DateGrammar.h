#pragma once

// The pieces date texts are read from, shared by user dates and query literals.

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace runtime {

// A text split into its date and the time that follows it (midnight when none is given).
struct DateAndTime {
    QString date;
    QTime time;
};

// Splits "date [h:mm[:ss]] [AM|PM]"; nullopt when the time part is not a valid time.
std::optional<DateAndTime> SplitOffTime(const QString& text);

// Reads a date of numbers laid out as a date format ("M/d/yy", "dd.MM.yyyy", ...): d and M
// take one or two digits, "yyyy" four and a shorter y run two or four. Two-digit years
// 00-29 are 2000-2029, 30-99 are 1930-1999. nullopt when the format names months or days.
std::optional<QDate> ReadNumericDate(const QString& text, const QString& format);

// Reads a date with its month in words: "March 9, 2026", "Mar 9 2026", "9 Mar 2026",
// "9-March-26"; month names of the user's locale or English, the year as ReadNumericDate.
std::optional<QDate> ReadWordDate(const QString& text);

// A day and month of numbers alone ("3/9", "9.3") with the Clock's year added in the same
// layout ("3/9/2026"); nullopt for any other text.
std::optional<QString> WithThisYear(const QString& text);

} // namespace runtime
