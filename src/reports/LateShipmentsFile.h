#pragma once

// Where a late shipments workbook is saved: a new file in the user's documents folder named
// for the report and its dates, beside any made before.

#include <QDate>
#include <QString>

namespace sheet {
class Worksheet;
}

namespace reports {

// "Late Shipments Report 2026-12-01 to 2026-12-31.xlsx", then "... (2).xlsx" and so on.
QString LateShipmentsFileName(const QDate& lowDate, const QDate& highDate, int copy = 1);

// Saves the workbook under the first of those names that no file has yet, in `folder`
// (created when missing), and returns its path. SheetError when it cannot be written.
QString SaveAsNewLateShipmentsFile(sheet::Worksheet& worksheet, const QString& folder, const QDate& lowDate,
                                   const QDate& highDate);

// The user's documents folder.
QString DocumentsFolder();

} // namespace reports
