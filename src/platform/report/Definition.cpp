/*
 * Lookups on a parsed definition, computed on each call from its plain fields.
 */
#include "platform/report/Definition.h"

namespace report {

const Section* Definition::section(SectionKind kind) const
{
    for (const Section& s : sections) {
        if (s.kind == kind)
            return &s;
    }
    return nullptr;
}

QSizeF Definition::orientedPageSize() const
{
    return landscape ? pageSize.transposed() : pageSize;
}

QRectF Definition::printableArea() const
{
    const QSizeF page = orientedPageSize();
    // Letter with the default margin gives 612 - 72 = 540 by 792 - 72 = 720.
    return QRectF(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin);
}

QStringList Definition::fieldsUsed() const
{
    QStringList fields = order;
    if (!groupField.isEmpty())
        fields << groupField;
    for (const Section& s : sections) {
        for (const Element& e : s.elements) {
            // Only a Field element keeps a column name in value; for other kinds it is text, a
            // formula name or a file.
            if (e.kind == ElementKind::Field)
                fields << e.value;
            if (!e.field.isEmpty())
                fields << e.field;
            if (!e.when.isEmpty())
                fields << e.when;
        }
    }
    fields.removeDuplicates();
    return fields;
}

} // namespace report
