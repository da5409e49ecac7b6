/*
 * Paints a vertical header with a mark for each row's state, which it asks of the model under
 * RecordsetModel::RecordStateRole. The base class draws the section first and the mark goes on
 * top; a row in NoState gets none.
 */
#include "platform/forms/RecordSelector.h"

#include "platform/forms/RecordsetModel.h"

#include <QPainter>
#include <QPainterPath>

namespace forms {

RecordSelector::RecordSelector(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
}

void RecordSelector::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The style may leave a clip to the (empty) label area behind.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();

    const int state = model()->headerData(logicalIndex, Qt::Vertical, RecordsetModel::RecordStateRole).toInt();
    if (state == RecordsetModel::NoState)
        return;
    painter->save();
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(palette().color(QPalette::ButtonText));
    if (state == RecordsetModel::CurrentRecord) {
        // A section 40 wide and 18 high gives 18 / 3 = 6: a triangle 6 wide and 12 high around the
        // centre, pointing right.
        const qreal size = std::min(rect.width(), rect.height()) / 3.0;
        const QPointF centre = QRectF(rect).center();
        QPainterPath arrow;
        arrow.moveTo(centre.x() - size / 2, centre.y() - size);
        arrow.lineTo(centre.x() + size / 2, centre.y());
        arrow.lineTo(centre.x() - size / 2, centre.y() + size);
        arrow.closeSubpath();
        painter->fillPath(arrow, palette().color(QPalette::ButtonText));
    } else {
        // The arrow and NoState are dealt with above, so whatever is not an edited record gets the
        // star.
        const QChar mark = state == RecordsetModel::EditedRecord ? QChar(0x270E) : QChar(u'*');
        painter->drawText(rect, Qt::AlignCenter, QString(mark));
    }
    painter->restore();
}

} // namespace forms
