#pragma once

// Errors of the runtime conversions, with the numbers users know them by.

#include <QString>

#include <stdexcept>

namespace runtime {

// Raised by the whole-number conversions when a value does not fit (error 6, "Overflow")
// and by CDate when a text is not a date (error 13, "Type mismatch").
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const QString& text);
    int number() const { return number_; }
    QString text() const { return QString::fromStdString(what()); }

private:
    int number_;
};

} // namespace runtime
