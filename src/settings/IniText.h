#pragma once

// How names and values stand in a line of a settings file. A value is read as it stands, as
// the companion system and ordinary INI writers put it (C:\NETDATA\KELVANE\SHIP.MDB, a,b).
// Two other forms are understood as well:
// - the form the earlier store wrote through QSettings: backslashes and quotes escaped, the
//   value in quotes when it holds , ; = or blanks at its ends, names percent-encoded
//   (Column%20Widths). A value is taken in that form only when that form is exactly what
//   QSettings would have written for it, so a hand-written Windows path stays as it is;
// - "@Text(...)" with percent-encoded characters, for the rare texts no line can hold as
//   they are (line breaks, blanks at the ends).
// Writing picks the first of "as it stands", the earlier form and "@Text(...)" that reads
// back to exactly the text, so every text round-trips and most stand in the file unchanged.

#include <QString>
#include <QStringView>

namespace settings::ini {

enum class NameKind { Section, Key };

// The text between a line's brackets or before its '=', its blanks at the ends removed.
QString DecodeName(QStringView stored, NameKind kind);
// Never empty for a non-empty name; the line it makes parses back to the same name.
QString EncodeName(const QString& name, NameKind kind);

// The text after a line's '=', its blanks at the ends removed.
QString DecodeValue(QStringView stored);
QString EncodeValue(const QString& value);

// Blanks and tabs, which readers of INI files drop around names and values.
QStringView TrimBlanks(QStringView text);

} // namespace settings::ini
