#pragma once

// The table of the report cache database the labels' report prints from: every row of the
// label query's result, repeated once per copy, in result order.

#include <QString>
#include <QtGlobal>

namespace engine {
class Database;
class Recordset;
} // namespace engine

namespace labels {

inline const QString LabelTableName = QStringLiteral("BarCode");

// Fills the table (shaped like the result: its fields by name) from the first row of result
// to its last, each row `copies` times. Rows a table left behind by an interrupted
// print holds are removed first, so they never print again. All or nothing: on an engine
// error the table is as it was, and the error reaches the caller.
void fillLabelTable(engine::Database& cache, const QString& table, engine::Recordset& result, qint16 copies);

} // namespace labels
