/*
 * Reads the whole Shipments table once into a hash, holds each clerk's log against it, and last
 * compares the work order totals with those worked out from the logged shipments. Both halves add
 * lines to the same verdict and neither stops at the first mismatch, so one lost shipment can show
 * twice: as its own line and as a wrong total for its order. Rows and totals are read at two
 * different moments, so the clerks must be done before this runs.
 */
#include "Verification.h"

#include "data/ShipmentFields.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"

#include <QHash>

namespace department {
namespace {

// The members stand in the order of the SELECT after ShipmentID, because readRows() fills them by
// position.
struct StoredRow {
    QString workOrder;
    qint64 quantity = 0;
    QDate scheduled;
    QDate shipped;
    QString comments;
};

QHash<qint64, StoredRow> readRows(engine::Database& database)
{
    QHash<qint64, StoredRow> rows;
    // The snapshot keeps the rows as they were when it was opened. The field numbers below follow
    // this column list, so the two change together.
    const auto stored = database.OpenRecordset(
        QStringLiteral("SELECT ShipmentID, WorkOrder, Quantity, ReqShipDate, ActShipDate, Comments FROM Shipments"),
        engine::dbOpenSnapshot);
    for (; !stored->IsEOF(); stored->MoveNext()) {
        rows.insert(stored->Fields(0).Value().toLongLong(),
                    {stored->Fields(1).Value().toString(), stored->Fields(2).Value().toLongLong(),
                     stored->Fields(3).Value().toDate(), stored->Fields(4).Value().toDate(),
                     stored->Fields(5).Value().toString()});
    }
    return rows;
}

QString totalsText(const OrderTotals& totals)
{
    return QStringLiteral("%1 rows, %2 open parts").arg(totals.rows).arg(totals.openQuantity);
}

} // namespace

Verdict verifyBook(engine::Database& database, const BookTotals& before, const QList<ClerkRecords>& clerks,
                   const QDate& today)
{
    Verdict verdict;
    const QHash<qint64, StoredRow> rows = readRows(database);
    // Finds the row of a logged change. A missing row puts its own line in the verdict here, so
    // the callers test only rows that were found.
    const auto row = [&](qint64 shipment, const QString& change) -> const StoredRow* {
        const auto found = rows.constFind(shipment);
        if (found != rows.cend())
            return &*found;
        verdict.lost << QStringLiteral("%1: shipment %2 is gone").arg(change).arg(shipment);
        return nullptr;
    };
    BookTotals expected = before;
    for (const ClerkRecords& clerk : clerks) {
        for (const EditChange& edit : clerk.edits) {
            ++verdict.changesChecked;
            if (const StoredRow* stored = row(edit.shipment, QStringLiteral("edit"));
                stored && !stored->comments.contains(edit.mark))
                verdict.lost << QStringLiteral("edit: shipment %1 lacks \"%2\"").arg(edit.shipment).arg(edit.mark);
        }
        // insert() replaces the date of an earlier move: for moves to 3 May and then 5 May only 5
        // May is checked, though both are counted. The hash is new for each clerk, so the check
        // presumes that no two clerks move the same shipment.
        QHash<qint64, QDate> lastMoves;
        for (const MoveChange& move : clerk.moves) {
            ++verdict.changesChecked;
            lastMoves.insert(move.shipment, move.date);
        }
        for (auto move = lastMoves.cbegin(); move != lastMoves.cend(); ++move) {
            if (const StoredRow* stored = row(move.key(), QStringLiteral("move")); stored && stored->scheduled != *move)
                verdict.lost << QStringLiteral("move: shipment %1 is scheduled %2, not %3")
                                    .arg(move.key())
                                    .arg(stored->scheduled.toString(Qt::ISODate), move->toString(Qt::ISODate));
        }
        for (const ShipChange& ship : clerk.ships) {
            ++verdict.changesChecked;
            if (const StoredRow* stored = row(ship.shipment, QStringLiteral("ship"));
                stored && (stored->shipped != today || stored->quantity != ship.shipped))
                verdict.lost << QStringLiteral("ship: shipment %1 reads %2 parts shipped %3, not %4 shipped %5")
                                    .arg(ship.shipment)
                                    .arg(stored->quantity)
                                    .arg(stored->shipped.toString(Qt::ISODate))
                                    .arg(ship.shipped)
                                    .arg(today.toString(Qt::ISODate));
            // Worked out from the log alone, even when the row was not found. Shipping 30 of 100
            // scheduled parts takes 30 off the open parts and adds a row; shipping all 100 takes
            // off 100 and adds none.
            OrderTotals& order = expected[ship.workOrder];
            order.openQuantity -= ship.shipped;
            if (ship.shipped < ship.scheduled)
                ++order.rows;
        }
    }
    const BookTotals after = readTotals(database);
    // The orders of both sides, so that one that vanished or newly appeared is compared too;
    // value() gives default totals for the side that lacks it.
    QStringList orders = expected.keys() + after.keys();
    orders.removeDuplicates();
    for (const QString& order : orders) {
        if (expected.value(order) != after.value(order))
            verdict.lost << QStringLiteral("work order %1: %2, expected %3")
                                .arg(order, totalsText(after.value(order)), totalsText(expected.value(order)));
    }
    return verdict;
}

} // namespace department
