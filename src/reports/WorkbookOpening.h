#pragma once

// Opens a saved workbook with the desktop's spreadsheet program: the program named by the
// setting "Reports"/"Spreadsheet Program" of application "Tarvelo" when there is one, else
// the desktop's own handler for the file.

#include <QString>

namespace reports {

inline const QString ReportsSection = QStringLiteral("Reports");
inline const QString SpreadsheetProgramKey = QStringLiteral("Spreadsheet Program");

// The setting is a program with its own arguments ("libreoffice --calc"); it is started
// directly, never through a shell, with the file as its last argument. Returns false when
// nothing could be started.
bool OpenWorkbook(const QString& path);

} // namespace reports
