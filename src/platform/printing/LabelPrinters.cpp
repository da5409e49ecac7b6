/*
 * Switches the program's current printer to the label printer and back, changing it only when
 * another one is current. The caller holds the saved name between the two calls.
 */
#include "platform/printing/LabelPrinters.h"

#include "platform/printing/Printers.h"

namespace printing {

bool SetBarcodePrinter(QString& savedPrinterName)
{
    const Printer current = currentPrinter();
    if (current.deviceName.toUpper() == BarcodePrinterName)
        return true;
    // Not reached when the label printer is already current, so a second call does not overwrite
    // the name saved by the first.
    savedPrinterName = current.deviceName;
    for (const Printer& printer : installedPrinters()) {
        if (printer.deviceName.toUpper() == BarcodePrinterName) {
            setCurrentPrinter(printer);
            return true;
        }
    }
    return false;
}

bool SetNormalPrinter(const QString& savedPrinterName)
{
    if (currentPrinter().deviceName.compare(savedPrinterName, Qt::CaseInsensitive) == 0)
        return true;
    const Printer saved = findPrinter(savedPrinterName, Qt::CaseInsensitive);
    if (saved.isNull())
        return false;
    setCurrentPrinter(saved);
    return true;
}

} // namespace printing
