/*
 * Turns a string into a barcode through Zint's vector output and paints the resulting rectangles
 * with the caller's painter, scaled to fill the target.
 */
#include "platform/report/Barcode.h"

#include <zint.h>

#include <memory>

namespace report {

bool drawBarcode(QPainter& painter, const QRectF& target, const QString& symbology, const QString& data, QString* error)
{
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    // A name other than code39 or qr, an empty one included, gives Code 128.
    symbol->symbology = symbology == QLatin1String("code39") ? BARCODE_CODE39
                        : symbology == QLatin1String("qr")   ? BARCODE_QRCODE
                                                             : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    const QByteArray bytes = data.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), 0);
    // Results below ZINT_ERROR are warnings and still draw. The size tests also keep the divisions
    // below from dividing by zero.
    if (result >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        return false;
    }
    // The axes scale apart: a vector 100 by 50 in a 200 by 50 target gives sx 2 and sy 1.
    const double sx = target.width() / symbol->vector->width;
    const double sy = target.height() / symbol->vector->height;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour == -1 || r->colour == 7)
            painter.drawRect(QRectF(target.x() + r->x * sx, target.y() + r->y * sy, r->width * sx, r->height * sy));
    }
    painter.restore();
    return true;
}

} // namespace report
