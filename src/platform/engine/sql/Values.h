#pragma once

// Values as the registered functions see them (null, qint64, double, QString, QByteArray)
// and the conversions the dialect applies to them. Dates are stored as canonical text;
// as numbers they are days since 12/30/1899 with the time as the fraction.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace engine::sql::values {

// A value a function cannot work with; its text becomes the SQLite error message.
class FunctionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool isNull(const QVariant& value);
// Text in the canonical stored form of a date.
bool isStoredDate(const QVariant& value);

// Numbers, numeric text and dates (as day numbers); nullopt for anything else.
std::optional<double> toNumber(const QVariant& value);
double number(const QVariant& value);   // FunctionError "Type mismatch" when not a number

// Canonical text, a date as users type it, or a day number; nullopt for anything else.
std::optional<QDateTime> toDate(const QVariant& value);
QDateTime date(const QVariant& value);  // FunctionError "Type mismatch" when not a date

// The text CStr gives: numbers in their shortest form, stored dates as the user's short
// date (and the time, when there is one), text as it is.
QString text(const QVariant& value);

QVariant dateResult(const QDateTime& value);   // the canonical text
double dayNumber(const QDateTime& value);
QDateTime fromDayNumber(double days);          // to the nearest second
// A whole number as qint64 when it is one, else the double.
QVariant numberResult(double value);

} // namespace engine::sql::values
