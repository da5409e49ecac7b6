#pragma once

// The late shipments sheet: for each day of a range, the shipments scheduled, how many were
// late and why, with totals and percentages, built from the rows of the late shipments
// crosstab (the day, scheduled, late, the "<>" column of late shipments without a reason,
// then one column per reason).

#include <QDate>
#include <QString>

namespace engine {
class Recordset;
}
namespace sheet {
class Worksheet;
}

namespace reports {

// Fills the sheet from the record set's current row to its end; companyName heads it.
void BuildLateShipmentsWorkbook(sheet::Worksheet& worksheet, engine::Recordset& rows, const QDate& lowDate,
                                const QDate& highDate, const QString& companyName);

} // namespace reports
