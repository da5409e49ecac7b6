/*
 * Builds Printer values from Qt's printer list and asks CUPS for the port of each. The current
 * printer lives in one static value shared by the whole program, filled at its first use or by
 * setCurrentPrinter.
 */
#include "platform/printing/Printers.h"

#include <QPrinterInfo>

#include <cups/cups.h>

#include <optional>

namespace printing {

namespace {

// The device URI is CUPS's; Qt does not offer it.
QString deviceUri(const QString& deviceName)
{
    const QByteArray name = deviceName.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return {};
    // The text is copied before cupsFreeDests releases the options it points into; a missing
    // option gives an empty port.
    const QString uri = QString::fromUtf8(cupsGetOption("device-uri", dest->num_options, dest->options));
    cupsFreeDests(1, dest);
    return uri;
}

Printer fromInfo(const QPrinterInfo& info)
{
    if (info.isNull())
        return {};
    return {info.printerName(), info.makeAndModel(), deviceUri(info.printerName())};
}

std::optional<Printer>& current()
{
    static std::optional<Printer> printer;
    return printer;
}

} // namespace

QList<Printer> installedPrinters()
{
    QList<Printer> printers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        printers << fromInfo(info);
    return printers;
}

Printer currentPrinter()
{
    // The default printer is asked for only once. A null result is stored too, so a printer
    // installed later does not become current by itself.
    if (!current())
        current() = fromInfo(QPrinterInfo::defaultPrinter());
    return *current();
}

void setCurrentPrinter(const Printer& printer)
{
    current() = printer;
}

Printer findPrinter(const QString& deviceName, Qt::CaseSensitivity sensitivity)
{
    // The list is read anew at each call, including a CUPS query per printer, so newly installed
    // printers are found.
    for (const Printer& printer : installedPrinters()) {
        if (printer.deviceName.compare(deviceName, sensitivity) == 0)
            return printer;
    }
    return {};
}

} // namespace printing
