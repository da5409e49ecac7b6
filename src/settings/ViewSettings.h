#pragma once

// This program's own settings (application "Tarvelo") that the frame reads and writes.

#include <QString>

namespace settings::view {

inline const QString Application = QStringLiteral("Tarvelo");

inline const QString ViewSection = QStringLiteral("View");
inline const QString ToolBarKey = QStringLiteral("ToolBar");
inline const QString StatusBarKey = QStringLiteral("StatusBar");
inline const QString ColumnsKey = QStringLiteral("Columns");

inline const QString HighlightLineSection = QStringLiteral("Highlight Line");
inline const QString HighlightKey = QStringLiteral("Highlight");

inline const QString RefreshSection = QStringLiteral("Refresh");
inline const QString EnabledKey = QStringLiteral("Enabled");

inline const QString ColumnWidthsSection = QStringLiteral("Column Widths");
inline const QString RowHeightSection = QStringLiteral("Row Height");

// Flags are stored as these words.
inline QString FlagText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace settings::view
