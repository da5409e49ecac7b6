/*
 * Keeps the shipments window's settings as text in the settings store and turns them back into
 * sizes, flags and minutes. Sizes pass through WidthText when written and WidthFromText when read,
 * with 0 standing for nothing stored. Flags are compared with the exact texts of FlagText.
 * Unusable flag or interval text yields a fallback value, so the window can still load.
 */
#include "shipments/ShipmentsSettings.h"

#include "settings/ViewSettings.h"
#include "settings/SettingsStore.h"
#include "settings/WidthText.h"
#include "platform/forms/DataGrid.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/RuntimeError.h"

#include <algorithm>

using namespace settings::view;

namespace shipments {
namespace {

const QString HeightKey = QStringLiteral("Height");
const QString IntervalKey = QStringLiteral("Interval");
const QString NoSize = QStringLiteral("0");

// Column 3 is stored under "Column3". The key holds the index and not the field, so reordering the
// grid's columns would give stored widths to the wrong ones.
QString columnKey(int column) { return QStringLiteral("Column%1").arg(column); }

float storedSize(const QString& section, const QString& key)
{
    return settings::WidthFromText(settings::ReadSetting(Application, section, key, NoSize));
}

} // namespace

void restoreColumnWidths(forms::DataGrid& grid)
{
    for (int column = 0; column < grid.columnCount(); ++column) {
        if (const float width = storedSize(ColumnWidthsSection, columnKey(column)); width != 0)
            grid.Columns(column).setWidth(width);
    }
}

void saveColumnWidth(const forms::DataGrid& grid, int column)
{
    // Narrowed to float because storedSize reads a float back.
    settings::WriteSetting(Application, ColumnWidthsSection, columnKey(column),
                           settings::WidthText(float(grid.Columns(column).Width())));
}

void restoreRowHeight(forms::DataGrid& grid)
{
    if (const float height = storedSize(RowHeightSection, HeightKey); height != 0)
        grid.setRowHeight(height);
}

void saveRowHeight(const forms::DataGrid& grid)
{
    settings::WriteSetting(Application, RowHeightSection, HeightKey, settings::WidthText(float(grid.RowHeight())));
}

std::optional<bool> storedHighlightLine()
{
    // The default given here is why a missing setting reads as off and not as nullopt.
    const QString text = settings::ReadSetting(Application, HighlightLineSection, HighlightKey, FlagText(false));
    if (text == FlagText(true))
        return true;
    if (text == FlagText(false))
        return false;
    return std::nullopt;
}

qint16 storedRefreshInterval()
{
    // A text another program or an older version stored is no reason not to start.
    const double minutes = runtime::Val(settings::ReadSetting(Application, RefreshSection, IntervalKey, NoSize));
    // CInt throws when the number does not fit 16 bits: "40000" ends in the handler as 0, while
    // "-5" converts and is raised to 0 by max.
    try {
        return std::max<qint16>(runtime::CInt(minutes), 0);
    } catch (const runtime::RuntimeError&) {
        return 0;
    }
}

bool storedAutoRefresh()
{
    // Unlike storedHighlightLine, an unknown text here means off, not "no change".
    return settings::ReadSetting(Application, RefreshSection, EnabledKey, FlagText(false)) == FlagText(true);
}

} // namespace shipments
