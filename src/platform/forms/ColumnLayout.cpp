#include "platform/forms/ColumnLayout.h"

#include "platform/forms/Column.h"
#include "platform/forms/Twips.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace forms {

void applyColumnLayout(QHeaderView& header, int index, const Column& column)
{
    // Never narrower than its caption: the designed widths were made for a narrower font.
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    const int caption = header.fontMetrics().horizontalAdvance(column.Caption()) + 2 * margin + 2;
    const int pixels = std::max(twipsToPixels(column.Width(), Qt::Horizontal), caption);
    if (header.sectionSize(index) != pixels)
        header.resizeSection(index, pixels);
    header.setSectionHidden(index, !column.Visible());
}

} // namespace forms
