#pragma once

// Changes to whole shipment rows, each selected row made current by its bookmark, edited
// field by field and saved: rescheduling, cancelling, and removing canceled rows for good.
// A row another user changed since it was read stops the command with a message naming
// its work order; the rows changed before it stay changed.

#include "platform/engine/Recordset.h"

#include <QDate>
#include <QList>
#include <QString>

namespace shipments {

// The question of Move, and its answer as a date (nullopt for an empty answer, a
// cancelled box or text that is not a date).
QString moveDatePrompt();
std::optional<QDate> askMoveDate();

// Each row gets the scheduled date; Late is cleared when the date is today or later.
void moveShipments(engine::Recordset& rows, const QList<engine::Bookmark>& selected, const QDate& date);
// Each row is marked canceled and not to be shipped, without a question.
void cancelShipments(engine::Recordset& rows, const QList<engine::Bookmark>& selected);
// Asks once per row; the rows answered Yes are removed from the database.
void deleteCanceledShipments(engine::Recordset& rows, const QList<engine::Bookmark>& selected);

} // namespace shipments
