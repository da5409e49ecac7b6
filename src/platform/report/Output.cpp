/*
 * Sends a document's pages to a PDF file or a printer. Both entry points first settle the
 * requested range with resolvePages, then prepare their device and hand it to one shared painting
 * loop. The first failure ends the print and is returned with its message.
 */
#include "platform/report/Output.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {
namespace {

PrintFailure paintPages(Document& document, QPagedPaintDevice& device, PageRange range, const QString& where)
{
    // Set before the painter begins, since Qt applies a size changed during painting only from the
    // next page on.
    device.setPageSize(QPageSize(document.pageSize(), QPageSize::Point));
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&device))
        return {code::PrintingFailed, QStringLiteral("The report cannot be printed on %1.").arg(where)};
    // A point is 1/72 inch, so at 600 dpi k is about 8.33 device units per point.
    const double k = device.logicalDpiX() / 72.0;
    for (int page = range.first; page <= range.last; ++page) {
        // begin() already provides the first page, so newPage() is needed only from the second
        // page on.
        if (page > range.first && !device.newPage()) {
            painter.end();
            return {code::PrintingFailed, QStringLiteral("%1 refused page %2.").arg(where).arg(page)};
        }
        document.paintPage(page - 1, painter, k);
    }
    if (!painter.end())
        return {code::PrintingFailed, QStringLiteral("The report could not be finished on %1.").arg(where)};
    return {};
}

} // namespace

// With 5 pages, 0 to 0 becomes 1 to 5 and 2 to 9 becomes 2 to 5, while 4 to 2 fails and leaves
// range unchanged. A document without pages fails for any range, because last is then 0 and first
// at least 1.
PrintFailure resolvePages(const Document& document, PageRange& range)
{
    const int pages = document.pageCount();
    const int first = range.first <= 0 ? 1 : range.first;
    const int last = range.last <= 0 ? pages : std::min(range.last, pages);
    if (first > last || first > pages)
        return {code::PageRangeInvalid,
                QStringLiteral("Pages %1 to %2 cannot be printed: the report has %3 pages.")
                    .arg(range.first).arg(range.last).arg(pages)};
    range = {first, last};
    return {};
}

PrintFailure writePdf(Document& document, const QString& filePath, PageRange range)
{
    // Checked before the writer exists, so a bad range leaves the file untouched.
    if (PrintFailure f = resolvePages(document, range); f.code)
        return f;
    QPdfWriter writer(filePath);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Tarvelo"));
    return paintPages(document, writer, range, filePath);
}

PrintFailure printOn(Document& document, QPrinter& printer, PageRange range)
{
    if (PrintFailure f = resolvePages(document, range); f.code)
        return f;
    // Full page puts the origin at the paper's corner instead of the printable area's. Portrait
    // stays fixed because pageSize() already has the orientation applied.
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Portrait);
    const QString where = printer.outputFileName().isEmpty() ? QStringLiteral("the printer %1").arg(printer.printerName())
                                                             : printer.outputFileName();
    return paintPages(document, printer, range, where);
}

} // namespace report
