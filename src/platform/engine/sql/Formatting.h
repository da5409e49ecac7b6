#pragma once

// The dialect's Format(value, format), minimal: the named formats (General Date, Long Date,
// Medium Date, Short Date, Long Time, Medium Time, Short Time, General Number, Currency,
// Fixed, Standard, Percent, Yes/No, True/False, On/Off), date patterns (d dd ddd dddd m mm
// mmm mmmm yy yyyy h hh n nn s ss q w ww AM/PM A/P, "quoted" and \escaped text), number
// patterns (0 # . , % with literal text around them) in up to three sections (positive;
// negative;zero) and text patterns (@ & < > !).

#include <QString>
#include <QVariant>

namespace engine::sql {

QString formatValue(const QVariant& value, const QString& format);

} // namespace engine::sql
