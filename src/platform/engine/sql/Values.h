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

// The errors of the dialect's functions and operators, by the numbers users know them by.
namespace failure {
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int InvalidPattern = 93;
} // namespace failure

// A value a function cannot work with. Its text, the error's own words and then the
// detail, becomes the SQLite error message, from which errorNumberOf reads the number back.
class FunctionError : public std::runtime_error {
public:
    explicit FunctionError(int number, const QString& detail = {});
    int number() const { return number_; }

private:
    int number_;
};

// The number of the function error whose message this is; 0 for any other message.
int errorNumberOf(const QString& message);

bool isNull(const QVariant& value);
// Text in the canonical stored form of a date.
bool isStoredDate(const QVariant& value);

// Numbers, numeric text and dates (as day numbers); nullopt for anything else.
std::optional<double> toNumber(const QVariant& value);
double number(const QVariant& value);   // FunctionError 13 when not a number

// Canonical text, a date as users type it, or a day number; nullopt for anything else.
std::optional<QDateTime> toDate(const QVariant& value);
QDateTime date(const QVariant& value);  // FunctionError 13 when not a date

// The text CStr gives: numbers in their shortest form, stored dates as the user's short
// date (and the time, when there is one), text as it is.
QString text(const QVariant& value);

// The years a date may have: 100 to 9999.
bool inDateRange(const QDate& day);
QVariant dateResult(const QDateTime& value);   // the canonical text; FunctionError 6 out of range
double dayNumber(const QDateTime& value);
QDateTime fromDayNumber(double days);          // to the nearest second; FunctionError 6 far out
// A whole number as qint64 when it is one, else the double.
QVariant numberResult(double value);

} // namespace engine::sql::values
