#include "platform/forms/ColumnLayout.h"

#include "platform/forms/Column.h"
#include "platform/forms/Twips.h"

#include <QHeaderView>

namespace forms {

void applyColumnLayout(QHeaderView& header, int index, const Column& column)
{
    const int pixels = twipsToPixels(column.Width(), Qt::Horizontal);
    if (header.sectionSize(index) != pixels)
        header.resizeSection(index, pixels);
    header.setSectionHidden(index, !column.Visible());
}

} // namespace forms
