#pragma once

// The standard shipping report: the rows of the shipments window copied into the report
// cache database and printed through the window's report control under its caption.

#include "platform/report/ReportControl.h"
#include "reports/CacheDatabase.h"

#include <QString>

namespace engine {
class Recordset;
}

namespace reports {

inline const QString ShipReportTable = QStringLiteral("ShipReportTable");
inline const QString ShippingReportFile = QStringLiteral("shipping report.rpt");

// Adds every row of copy to "ShipReportTable" of cache (the fields both have), in one
// transaction.
void CopyViewRows(engine::Recordset& copy, engine::Database& cache);

class StandardReport {
public:
    StandardReport(engine::DBEngine& engine, CacheDatabase cache, report::PreviewHost* preview);

    // The control as the shipments window holds it: "Print Preview", logon "Admin", the
    // definition in the program's folder, output to the preview window.
    report::ReportControl Report1;

    // Prints the rows of view (the window's record set, left where it is) titled caption.
    void print(engine::Recordset& view, const QString& caption);

private:
    CacheDatabase cache_;
};

} // namespace reports
