#pragma once

// A command that cannot do what was asked (a file in the way, an unknown group); the text
// says why. Bad arguments are UsageErrors instead.

#include <QString>

#include <stdexcept>

namespace admin {

class CommandError : public std::runtime_error {
public:
    explicit CommandError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

} // namespace admin
