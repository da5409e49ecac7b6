#pragma once

// A sheet operation that cannot be carried out: a reference that names no cell, a formula
// the sheet cannot read, a file that cannot be written. The text says which.

#include <QString>

#include <stdexcept>

namespace sheet {

class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

} // namespace sheet
