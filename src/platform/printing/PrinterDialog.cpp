/*
 * Runs the print dialog on a temporary QPrinter and carries the answer over into the program's own
 * current printer, which changes only after the dialog is accepted.
 */
#include "platform/printing/PrinterDialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace printing {

std::optional<PrinterChoice> showPrinterDialog(QWidget* parent)
{
    const Printer current = currentPrinter();
    // Without a current printer the dialog starts from Qt's default one.
    QPrinter printer = current.isNull() ? QPrinter() : QPrinter(QPrinterInfo::printerInfo(current.deviceName));
    printer.setOutputFormat(QPrinter::NativeFormat);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("cdlPrintDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, 9999);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The name is looked up again to get driver and port as well; if no installed printer has it,
    // the previous current printer stays.
    Printer chosen = findPrinter(printer.printerName(), Qt::CaseSensitive);
    if (chosen.isNull())
        chosen = current;
    setCurrentPrinter(chosen);
    const bool range = printer.printRange() == QPrinter::PageRange;
    return PrinterChoice{chosen, printer.copyCount(), range ? printer.fromPage() : 0, range ? printer.toPage() : 0};
}

} // namespace printing
