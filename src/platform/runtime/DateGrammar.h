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
// take one or two digits, "yyyy" four and a shorter y run two or four. Two-digit years are
// read by FullYear. nullopt when the format names months or days.
std::optional<QDate> ReadNumericDate(const QString& text, const QString& format);

} // namespace runtime
