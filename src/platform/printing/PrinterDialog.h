#pragma once

// The platform's print dialog, opened on the program's current printer: the printer chosen
// there becomes the current printer, and the copies and page range come back with it.

#include "platform/printing/Printers.h"

#include <optional>

class QWidget;

namespace printing {

struct PrinterChoice {
    Printer printer;
    int copies = 1;
    int firstPage = 0;   // 0: the whole report
    int lastPage = 0;
};

// nullopt when the user cancels; the current printer then stays.
std::optional<PrinterChoice> showPrinterDialog(QWidget* parent);

} // namespace printing
