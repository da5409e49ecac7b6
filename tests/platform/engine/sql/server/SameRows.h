#pragma once

// Rows of the file and of the server compared in the engine's storage form.

#include <QString>
#include <QVariant>

#include <vector>

using StoredRows = std::vector<QVariantList>;

// Every row of a prepared statement of either side, with `values` bound to ?1/$1 on.
template <typename Statement>
StoredRows rowsOf(Statement& statement, const QVariantList& values = {})
{
    for (qsizetype i = 0; i < values.size(); ++i)
        statement.bind(int(i) + 1, values[i]);
    StoredRows rows;
    while (statement.step()) {
        QVariantList row;
        for (int column = 0; column < statement.columnCount(); ++column)
            row << statement.column(column);
        rows.push_back(row);
    }
    return rows;
}

// Equal value by value; a whole number and a real of the same value are the same number
// (the server may give a whole result of real arithmetic as a real).
bool sameRows(const StoredRows& file, const StoredRows& server);

// The rows as text for a failure message, each value with its storage type.
QString described(const StoredRows& rows);
