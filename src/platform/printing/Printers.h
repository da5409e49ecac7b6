#pragma once

// The printers of this machine as the program sees them: the installed printers (Qt's list,
// from CUPS), each with its device name, driver (make and model) and port (device URI), and
// the program's own current printer, which starts as the system's default printer. Changing
// the current printer changes nothing outside the program.

#include <QList>
#include <QString>

namespace printing {

struct Printer {
    QString deviceName;
    QString driverName;
    QString port;

    bool isNull() const { return deviceName.isEmpty(); }
    bool operator==(const Printer&) const = default;
};

// In the order the print system lists them.
QList<Printer> installedPrinters();

// The program's current printer; a null printer when none is installed.
Printer currentPrinter();
void setCurrentPrinter(const Printer& printer);

// The first installed printer whose device name matches, or a null printer.
Printer findPrinter(const QString& deviceName, Qt::CaseSensitivity sensitivity);

} // namespace printing
