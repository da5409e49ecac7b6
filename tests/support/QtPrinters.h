#pragma once

// Qt's text in GoogleTest's messages as text (GoogleTest otherwise prints a QString as its
// bytes); lists of it follow.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
