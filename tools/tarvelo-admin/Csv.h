#pragma once

// Rows as comma-separated values (RFC 4180): fields holding a comma, a quote or a line break
// are quoted with their quotes doubled; lines end in CR LF. A NUL character, which many
// readers take for the end of the text, is written as the two characters \0.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace admin::csv {

QString field(const QString& text);
QString line(const QStringList& fields);

// A record-set value as text: empty for null, Yes/No, ISO dates (with the time when it is
// not midnight), numbers in their shortest exact form.
QString valueText(const QVariant& value);

} // namespace admin::csv
