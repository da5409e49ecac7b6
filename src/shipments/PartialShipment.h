#pragma once

// Ship +/-: the current shipment leaves today in the quantity the user states. Fewer parts
// than scheduled split the rest off into a new row; more parts take the surplus from the
// later open rows of the same job and work order, earliest first. Quantities are 32-bit
// whole numbers; a result outside that range is an overflow (runtime::RuntimeError 6).

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace engine {
class Recordset;
}

namespace shipments {

// The arithmetic and the comment texts, without a database.
namespace shipping {

enum class Case { Nothing, Partial, Exact, Over };

// The leading number of the answer, rounded with halves to even (2.5 ships 2, 3.5 ships 4).
qint32 shippedQuantity(const QString& answer);
Case caseOf(qint32 shipped, qint32 scheduled);
// scheduled less shipped, and shipped less scheduled, both checked for overflow.
qint32 rest(qint32 shipped, qint32 scheduled);
qint32 surplus(qint32 shipped, qint32 scheduled);

// What a later open row of `quantity` parts becomes when `surplus` parts are taken from it.
struct Draw {
    qint32 quantity;     // the row's new quantity
    bool shipped;        // the row is shipped today in full
    qint32 surplusLeft;  // what is still to be taken from the rows after it
};
Draw drawFrom(qint32 quantity, qint32 surplus);

// The comments of a row whose quantity was taken from, and of one shipped in full.
QString reductionComment(const QString& comment, qint32 before, qint32 shipped, const QDate& today);
QString shippedComment(const QString& comment, qint32 shipped, const QDate& today);

} // namespace shipping

// The current record of `view` (an updatable record set of shipment rows) shipped today.
// The partial and the over-shipment each change their rows in one transaction of the
// view's workspace: any failure rolls it back and is thrown on, so no row is half changed.
// A rest date of nullopt makes the new row one to ship as soon as possible.
void shipPart(engine::Recordset& view, qint32 shipped, std::optional<QDate> restDate);
void shipExactly(engine::Recordset& view);
void shipMore(engine::Recordset& view, qint32 shipped);

// Why a shipment could not be shipped; nothing was changed.
struct ShippingRefused {
    QString message;
};

// The whole command on the current record: asks how many parts (and, for a partial
// shipment, when the rest are to go), refuses what cannot be shipped with a message, and
// ships. A row changed by another user since it was read is named in a message and left as
// that user saved it. The caller reloads the view afterwards in every case.
void shipPlusMinus(engine::Recordset& view);

} // namespace shipments
