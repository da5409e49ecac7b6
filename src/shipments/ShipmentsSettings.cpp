#include "shipments/ShipmentsSettings.h"

#include "settings/ViewSettings.h"
#include "settings/SettingsStore.h"
#include "settings/WidthText.h"
#include "platform/forms/DataGrid.h"
#include "platform/runtime/Numbers.h"

using namespace app::view;

namespace shipments {
namespace {

const QString heightKey = QStringLiteral("Height");
const QString intervalKey = QStringLiteral("Interval");
const QString noSize = QStringLiteral("0");

QString columnKey(int column) { return QStringLiteral("Column%1").arg(column); }

float storedSize(const QString& section, const QString& key)
{
    return settings::WidthFromText(settings::ReadSetting(Application, section, key, noSize));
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
    settings::WriteSetting(Application, ColumnWidthsSection, columnKey(column),
                           settings::WidthText(float(grid.Columns(column).Width())));
}

void restoreRowHeight(forms::DataGrid& grid)
{
    if (const float height = storedSize(RowHeightSection, heightKey); height != 0)
        grid.setRowHeight(height);
}

void saveRowHeight(const forms::DataGrid& grid)
{
    settings::WriteSetting(Application, RowHeightSection, heightKey, settings::WidthText(float(grid.RowHeight())));
}

std::optional<bool> storedHighlightLine()
{
    const QString text = settings::ReadSetting(Application, HighlightLineSection, HighlightKey, FlagText(false));
    if (text == FlagText(true))
        return true;
    if (text == FlagText(false))
        return false;
    return std::nullopt;
}

qint16 storedRefreshInterval()
{
    return runtime::CInt(runtime::Val(settings::ReadSetting(Application, RefreshSection, intervalKey, noSize)));
}

bool storedAutoRefresh()
{
    return settings::ReadSetting(Application, RefreshSection, EnabledKey, FlagText(false)) == FlagText(true);
}

} // namespace shipments
