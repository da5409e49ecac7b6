#pragma once

// What a record set reads: the translated SELECT, the values bound to its parameters and
// the statements derived from it (all rows; the row keys; rows by key).

#include "platform/engine/sql/Translator.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace engine {

struct RecordSource {
    QString name;                   // table, saved query or statement, as the caller gave it
    sql::Statement statement;       // a SELECT (a crosstab arrives here already printed)
    std::vector<QVariant> values;   // in placeholder order
    // The type of the last `typedColumns` columns where the statement knows it (a
    // crosstab's heading columns), for computed columns whose first values may all be Null.
    int typedColumns = 0;
    std::optional<DataType> typedColumnsType;

    // A plain SELECT over a base table: its rows can be read and written by row key.
    bool keyable() const;
    QString selectSql() const;
    QString keySql() const;
    // The select list and the base row key of the rows whose keys are bound after the
    // statement's own parameters, as ?(n+1) .. ?(n+keys).
    QString rowsByKeySql(int keys) const;
    // The same for the rows whose keys lie between ?(n+1) and ?(n+2): one pass over the
    // table instead of a lookup per key, for pages of neighbouring keys.
    QString rowsByKeyRangeSql() const;
    int parameterCount() const { return int(values.size()); }
};

// The same source with a filter expression of the dialect and-ed into its conditions. The
// filter's names are columns of `tables` (the database's tables) or, for a source that is
// filtered as finished rows (unions, groups, crosstabs), of `resultColumns`.
RecordSource filtered(const RecordSource& source, const QString& filter, const sql::Catalog& catalog,
                      const QStringList& tables, const QStringList& resultColumns);

} // namespace engine
