#pragma once

// Bringing the tables of a file made by an older engine up to the rules the engine gives
// every new column: each value checked in its stored form by the file itself, Yes/No
// columns never Null and with a default.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace engine {

class Database;

// The default a Yes/No column gets (No when none is given).
struct ColumnDefault {
    QString table;
    QString column;
    QVariant value;
};

struct UpgradeResult {
    int tables = 0;          // tables rebuilt
    qint64 defaulted = 0;    // Null Yes/No values that took their column's default
};

// Rebuilds every table of the database in one transaction, keeping every row with its
// key, the counters, indexes and triggers. Stored values are converted as a write would
// convert them (text dates become dates, 1 becomes Yes); a value that cannot be converted
// raises 3421 (3163 for text too long) naming the table, the row and the field, and the
// file is left as it was. Needs the right to change the design.
UpgradeResult upgradeTables(Database& database, const QList<ColumnDefault>& defaults);

// The names of the indexes made on a table by CREATE INDEX (not its keys).
QStringList indexNames(Database& database, const QString& table);

} // namespace engine
