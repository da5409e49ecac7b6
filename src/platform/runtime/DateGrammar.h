#pragma once

// The pieces date texts are read from, shared by user dates and query literals.

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace runtime {

// The text with every decimal digit as its ASCII digit and without the invisible format
// characters (direction marks U+200E, U+200F, U+061C, joiners and the like) that some locales
// put into their dates: the form date texts and formats are read in.
QString PlainDateText(const QString& text);

// A text split into its date and the time that follows it (midnight when none is given).
struct DateAndTime {
    QString date;
    QTime time;
};

// Splits "date [h:mm[:ss]] [AM|PM]"; nullopt when the time part is not a valid time.
std::optional<DateAndTime> SplitOffTime(const QString& text);

// Reads a date laid out as a date format ("M/d/yy", "dd.MM.yyyy", "d MMMM yyyy", ...): d and M
// take one or two digits, MMM and longer a month's long or short name in the user's locale
// (in any case), ddd and longer a day's name (not checked against the date), "yyyy" four
// digits and a shorter y run two or four. Two-digit years are read by FullYear. nullopt when
// the text does not fit or the format lacks the day, month or year.
std::optional<QDate> ReadDate(const QString& text, const QString& format);

// Reads a date with its month in words, as ReadDate reads month names: "March 9, 2026",
// "Mar 9 2026", "9 Mar 2026", "9-March-26", "9. März 2026".
std::optional<QDate> ReadWordDate(const QString& text);

// A day and month of numbers alone ("3/9", "9.3") with the Clock's year added in the same
// layout ("3/9/2026"); nullopt for any other text.
std::optional<QString> WithThisYear(const QString& text);

} // namespace runtime
