/*
 * Turns the engine's refusal of a conflicting save into a dropped edit, reloaded rows and a
 * message naming the work order. The wording is built apart from its display, and the error
 * handler runs these steps in that order.
 */
#include "shipments/WriteConflict.h"

#include "data/ShipmentFields.h"
#include "platform/engine/EngineError.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Prompts.h"
#include "platform/forms/RecordsetModel.h"

namespace shipments {

QString writeConflictMessage(const QString& workOrder)
{
    return QStringLiteral("Work order %1 was changed by another user after you read it, so your change was not "
                          "saved.  It now shows the other user's values.")
        .arg(workOrder);
}

void reportWriteConflict(const QString& workOrder)
{
    forms::MsgBox(writeConflictMessage(workOrder), forms::Buttons::OK, forms::Icon::Exclamation);
}

void reloadOnWriteConflict(forms::DataGrid& grid, forms::DataSource& data)
{
    // The grid is the connection's context, so Qt ends the connection when either the grid or the
    // data source is destroyed, and the captured references are not used after that.
    QObject::connect(&data, &forms::DataSource::error, &grid, [&grid, &data](int number, const QString&, bool* handled) {
        if (number != engine::err::WriteConflict)
            return;
        *handled = true;
        // The pending edit goes first, so the reload does not meet a row still being edited.
        data.cancelUpdate();
        grid.recordsetModel().reload(); // the row as stored now
        reportWriteConflict(data.Recordset()->Fields(schema::shipment::WorkOrder).Value().toString());
    });
}

} // namespace shipments
