#pragma once

// Rows of the file and of the server compared in the engine's storage form.

#include <QString>
#include <QVariant>

#include <vector>

using StoredRows = std::vector<QVariantList>;

// Equal value by value; a whole number and a real of the same value are the same number
// (the server may give a whole result of real arithmetic as a real).
bool sameRows(const StoredRows& file, const StoredRows& server);

// The rows as text for a failure message, each value with its storage type.
QString described(const StoredRows& rows);
