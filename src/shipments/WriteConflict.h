#pragma once

// Two users on one shipment: a row saved after another user changed it since it was read
// is refused by the engine (err::WriteConflict). The user is told which order it is; the
// row then shows the other user's values, so nothing is overwritten silently.

#include <QString>

namespace forms {
class DataGrid;
class DataSource;
} // namespace forms

namespace shipments {

QString writeConflictMessage(const QString& workOrder);
void reportWriteConflict(const QString& workOrder);

// Rows the grid writes through the data source: a conflict drops the user's change with
// the message and shows the row as the other user left it.
void reloadOnWriteConflict(forms::DataGrid& grid, forms::DataSource& data);

} // namespace shipments
