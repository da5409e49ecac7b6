/*
 * Names late shipments workbooks by their date range and saves each under the first free name,
 * trying copy numbers in turn until SaveWorkbook accepts one.
 */
#include "reports/LateShipmentsFile.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetFile.h"

#include <QDir>
#include <QStandardPaths>

namespace reports {

namespace {

// Bounds the search for a free name, so a full folder ends in an error.
constexpr int mostCopies = 1000;

} // namespace

// ISO dates keep slashes out of the file name and make names sort by date. Copy 1 has no number;
// copy 2 adds " (2)" before the extension.
QString LateShipmentsFileName(const QDate& lowDate, const QDate& highDate, int copy)
{
    QString name = QStringLiteral("Late Shipments Report %1 to %2")
                       .arg(lowDate.toString(Qt::ISODate), highDate.toString(Qt::ISODate));
    if (copy > 1)
        name += QStringLiteral(" (%1)").arg(copy);
    return name + QStringLiteral(".xlsx");
}

QString SaveAsNewLateShipmentsFile(sheet::Worksheet& worksheet, const QString& folder, const QDate& lowDate,
                                   const QDate& highDate)
{
    const QDir directory(folder);
    // The path "." stands for the folder itself; missing parents are created too, and an existing
    // folder counts as success.
    if (!directory.mkpath(QStringLiteral(".")))
        throw sheet::SheetError(
            QStringLiteral("The folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(folder)));
    for (int copy = 1; copy <= mostCopies; ++copy) {
        const QString path = directory.absoluteFilePath(LateShipmentsFileName(lowDate, highDate, copy));
        // False means the name is taken, so the next is tried; other failures throw and end the
        // loop.
        if (sheet::SaveWorkbook(worksheet, path, sheet::ExistingFile::Keep))
            return path;
    }
    throw sheet::SheetError(QStringLiteral("The folder \"%1\" holds %2 late shipments workbooks for these dates "
                                           "already; move some of them elsewhere.")
                                .arg(QDir::toNativeSeparators(folder))
                                .arg(mostCopies));
}

QString DocumentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

} // namespace reports
