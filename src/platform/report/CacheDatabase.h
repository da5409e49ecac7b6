#pragma once

// What the printing windows need of the database-file routines the frame owns: opening the
// report cache database (made when missing) and making a table shaped like a record set.
// The frame hands them over, so the windows know no other window's folder.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace engine {
class Database;
class Recordset;
} // namespace engine

namespace report {

struct CacheDatabase {
    // Null when the file cannot be opened or made.
    std::function<std::shared_ptr<engine::Database>(const QString& path)> open;
    // 0 made, 1 database not opened (its message shown), 2 table refused.
    std::function<qint16(const QString& path, const QString& table, engine::Recordset& shape)> makeTable;
};

} // namespace report
