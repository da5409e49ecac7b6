#pragma once

// The copies box of the label wizard: its text is read for the number it begins with (blanks
// skipped, anything after the number ignored; no number counts as 0).

#include <QString>

#include <optional>

namespace labels {

// The down arrow: one less when the number is greater than 1; otherwise the text as it is.
QString copiesDown(const QString& text);
// The up arrow: one more, with no upper limit.
QString copiesUp(const QString& text);
// Whether the text stands for a positive number of copies; otherwise the box shows "1".
bool copiesPositive(const QString& text);
// The number of copies the text gives, rounded to a whole number (halves to even); nullopt
// when that is not a count from 1 to 32767.
std::optional<qint16> copiesCount(const QString& text);

} // namespace labels
