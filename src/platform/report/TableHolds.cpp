/*
 * Tracks which tables open reports are reading and delays a table's deletion until they are done.
 * EngineRows adds and removes the holds; deleteTableWhenReleased checks them and sleeps in a
 * nested event loop between attempts. The registry is one shared object, so both sides see the
 * same holds.
 */
#include "platform/report/TableHolds.h"

#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"

#include <QEventLoop>
#include <QTimer>

namespace report {

TableHolds& TableHolds::instance()
{
    static TableHolds holds;
    return holds;
}

QString TableHolds::keyOf(const QString& filePath, const QString& table)
{
    // Lower case makes differently typed paths and names meet in one key; the line break separates
    // the two parts.
    return filePath.toLower() + QLatin1Char('\n') + table.toLower();
}

bool TableHolds::holds(const QString& filePath, const QString& table) const
{
    return holds_.contains(keyOf(filePath, table));
}

void TableHolds::hold(const QString& filePath, const QString& table)
{
    // Inserts even when the key exists: two reports on one table make two entries, and the table
    // stays held until both are released.
    holds_.insert(keyOf(filePath, table), 0);
}

void TableHolds::release(const QString& filePath, const QString& table)
{
    // Removes a single entry, leaving the holds of other reports on the same table.
    const auto it = holds_.find(keyOf(filePath, table));
    if (it != holds_.end())
        holds_.erase(it);
    emit released();
}

void deleteTableWhenReleased(engine::Database& database, const QString& table)
{
    TableHolds& holds = TableHolds::instance();
    for (;;) {
        if (!holds.holds(database.filePath(), table)) {
            try {
                database.DeleteTableDef(table);
                return;
            } catch (const engine::EngineError& error) {
                // Another print that waited for the same table deleted it first.
                if (error.number() == engine::err::ItemNotFound)
                    return;
                // Another reader of the file: wait and try again, as for a report.
                if (error.number() != engine::err::TableInUse && error.number() != engine::err::RecordLocked)
                    throw;
            }
        }
        // The timer retries after a second even without a signal, because a reader outside this
        // program closes the file without emitting released() here.
        QEventLoop loop;
        QObject::connect(&holds, &TableHolds::released, &loop, &QEventLoop::quit);
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace report
