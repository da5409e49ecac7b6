#pragma once

// What a cell shows for a field value under a column's number format, and what a text typed
// into it stores. Formats: "Short Date" (the user's short date), "Yes/No", "Fixed" (numbers
// with two decimals); without one, dates show as short dates (with the time when there is
// one), Yes/No fields as True/False and numbers without group separators.

#include <QString>
#include <QVariant>

namespace forms {

QString formatValue(const QVariant& value, const QString& numberFormat);
// An empty text stores null. A text the format cannot read is passed on as it is, for the
// field to accept or refuse with the engine's message.
QVariant valueFromText(const QString& text, const QString& numberFormat);

} // namespace forms
