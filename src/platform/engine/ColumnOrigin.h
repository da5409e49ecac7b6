#pragma once

// Where a column of a record set's result comes from, as either backend tells it: the table
// and column it reads (none for a computed column) and what the table says of that column.

#include "platform/engine/Backend.h"

#include <QString>

namespace engine {

class Database;

struct ColumnOrigin {
    QString table;          // as the database names it; empty for a computed column
    QString column;
    QString declaredType;   // in the file's words ("TEXT(50)", "DATETIME", ...)
    bool counter = false;
    bool required = false;  // the column takes no Null (a counter gets its value itself)
};

// `statement` is one of the database's own (prepared on its connection).
ColumnOrigin columnOrigin(Database& database, const BackendStatement& statement, int column);

} // namespace engine
