#pragma once

#include <QString>

#include <stdexcept>

namespace settings {

// A setting that cannot be stored or a protected value whose key cannot be trusted; the
// text tells the user what is wrong and where.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

} // namespace settings
