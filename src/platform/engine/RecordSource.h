#pragma once

// What a record set reads: the translated SELECT, the values bound to its parameters and
// the statements derived from it (all rows; the row keys; rows by key).

#include "platform/engine/sql/Translator.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class BackendConnection;
class BackendStatement;

struct RecordSource {
    QString name;                   // table, saved query or statement, as the caller gave it
    sql::Statement statement;       // a SELECT (a crosstab arrives here already printed)
    sql::Dialect dialect = sql::Dialect::Sqlite;   // the statement's, and of those made from it
    std::vector<QVariant> values;   // in placeholder order
    // The type of the last `typedColumns` columns where the statement knows it (a
    // crosstab's heading columns), for computed columns whose first values may all be Null.
    int typedColumns = 0;
    std::optional<DataType> typedColumnsType;
    // Rows already read for the first opening (a crosstab reads its source once, for its
    // headings and its rows); opening the set takes them, a requery reads the statement.
    std::optional<std::vector<std::vector<QVariant>>> firstRows;

    // A plain SELECT over a base table with a row key: its rows can be read and written by
    // that key.
    bool keyable() const;
    // The base table's row key columns, unqualified, as the statements name them.
    QStringList keyColumns() const;
    QString selectSql() const;
    // The statements that read the row keys: in the set's order (the row key breaking ties),
    // in the reverse order, or only their number. Lookups are left out of them unless
    // `withLookups` (for statements whose own conditions name a lookup's table).
    enum class Keys { Forward, Backward, Count };
    QString keySql(Keys keys = Keys::Forward, bool withLookups = true) const;
    // The select list and the base row key's columns of the rows whose keys are bound after
    // the statement's own parameters, the key's columns of each key in a row: placeholders
    // n+1 .. n+keys*columns.
    QString rowsByKeySql(int keys) const;
    // The same for the rows whose keys lie between placeholders n+1 and n+2 (a key of one
    // whole-number column): one pass over the table instead of a lookup per key, for pages
    // of neighbouring keys.
    QString rowsByKeyRangeSql() const;
    int parameterCount() const { return int(values.size()); }
};

// Whether the key statements leave the source's lookups out: for a statement without an
// order of its own, in the database as it is now.
// The checks stay stepped while the object lives, so a key statement stepped meanwhile reads
// the same snapshot of the file.
class LookupChecks {
public:
    LookupChecks(BackendConnection& connection, const RecordSource& source);
    ~LookupChecks();
    bool leaveOut() const { return leaveOut_; }

private:
    std::vector<std::unique_ptr<BackendStatement>> checks_;
    bool leaveOut_ = false;
};

// Prepares a key statement of the source, without its lookups if `leaveOut`.
std::unique_ptr<BackendStatement> prepareKeys(BackendConnection& connection, const RecordSource& source,
                                              RecordSource::Keys keys, bool leaveOut);

// Placeholder number n of the dialect's statements.
QString placeholder(sql::Dialect dialect, int n);

// The same source with a filter expression of the dialect and-ed into its conditions. The
// filter's names are columns of `tables` (the database's tables) or, for a source that is
// filtered as finished rows (unions, groups, crosstabs), of `resultColumns`.
// It is printed with `options`: the database's (translationOptions).
RecordSource filtered(const RecordSource& source, const QString& filter, const sql::Catalog& catalog,
                      const QStringList& tables, const QStringList& resultColumns, const sql::Options& options = {});

} // namespace engine
