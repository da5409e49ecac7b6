#pragma once

// Number conversions: leading number of a text, whole numbers with halves to even.

#include <QString>

#include <QtGlobal>

namespace runtime {

// Leading number of a text: blanks are skipped anywhere, a sign, digits and one decimal
// point are read, reading stops at the first other character. "12 apples" is 12,
// " - 1 2.5x" is -12.5, "abc" and "" are 0. Also reads &H hexadecimal and &O octal.
double Val(const QString& text);

// Whole-number conversions: halves round to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). CInt fits -32768..32767, CLng the 32-bit range; outside, RuntimeError 6.
qint16 CInt(double value);
qint32 CLng(double value);
// Rounds halves to even without a range check (for twips and other geometry).
double RoundHalfEven(double value);

} // namespace runtime
