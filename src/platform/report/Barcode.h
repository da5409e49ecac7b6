#pragma once

// Barcodes encoded by Zint and drawn as filled rectangles, so they stay sharp at any
// printer resolution.

#include <QPainter>
#include <QRectF>
#include <QString>

namespace report {

// Draws the symbol stretched into target (device units). False, with nothing drawn, when
// Zint refuses the data for that symbology; error then holds Zint's reason.
bool drawBarcode(QPainter& painter, const QRectF& target, const QString& symbology, const QString& data,
                 QString* error = nullptr);

} // namespace report
