#pragma once

// The label printer and the way back from it. The label printer is the installed printer
// whose device name, in upper case, is "BARCODE"; savedPrinterName is the device name of the
// printer to return to.

#include <QString>

namespace printing {

inline const QString BarcodePrinterName = QStringLiteral("BARCODE");

// True when the label printer is, or has been made, the current printer. When another printer
// was current, its name goes to savedPrinterName first (also when no label printer exists).
bool SetBarcodePrinter(QString& savedPrinterName);

// True when the printer named savedPrinterName (any letter case) is, or has been made, the
// current printer; false, with the current printer kept, when none has that name.
bool SetNormalPrinter(const QString& savedPrinterName);

} // namespace printing
