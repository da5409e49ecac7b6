// The installed printers and the program's current printer, on the print server's real
// queues (BARCODE and OfficeLaser, the system default).

#include "print/PrintQueues.h"
#include "platform/printing/LabelPrinters.h"
#include "platform/printing/Printers.h"

#include <gtest/gtest.h>

namespace {

// The letter case must match too, so a test gets the queue of exactly this name. A name without a
// match gives a null printer.
printing::Printer installed(const QString& name)
{
    return printing::findPrinter(name, Qt::CaseSensitive);
}

} // namespace

TEST(Printers, ListsTheQueuesWithDriverAndDeviceUriAndStartOnTheSystemDefault)
{
    const QList<printing::Printer> printers = printing::installedPrinters();
    QStringList names;
    for (const printing::Printer& p : printers)
        names << p.deviceName;
    EXPECT_TRUE(names.contains(printqueues::Barcode)) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(printqueues::Office)) << names.join(u',').toStdString();
    const printing::Printer barcode = installed(printqueues::Barcode);
    EXPECT_EQ(barcode.port, QStringLiteral("cups-pdf:/BARCODE"));
    EXPECT_TRUE(barcode.driverName.contains(QStringLiteral("PDF"), Qt::CaseInsensitive)) << barcode.driverName.toStdString();
    // Expects that nothing in this process has set the current printer yet, as the test below
    // does. Until then it is the system default.
    EXPECT_EQ(printing::currentPrinter().deviceName, printqueues::Office);
    EXPECT_EQ(printing::currentPrinter().port, QStringLiteral("cups-pdf:/OfficeLaser"));
    EXPECT_TRUE(printing::findPrinter(QStringLiteral("barcode"), Qt::CaseSensitive).isNull());
    EXPECT_EQ(printing::findPrinter(QStringLiteral("barcode"), Qt::CaseInsensitive), barcode);
}

TEST(Printers, BarcodePrinterAndTheWayBack)
{
    // Both functions take the saved name by reference. SetBarcodePrinter() stores the printer it
    // leaves there, and SetNormalPrinter() looks up the printer to return to.
    struct Case {
        const char* name;
        QString current;        // the current printer before
        QString saved;          // the saved name before
        bool toBarcode;         // SetBarcodePrinter, else SetNormalPrinter
        bool result;
        QString currentAfter;
        QString savedAfter;
    };
    const QString office = printqueues::Office;
    const QString barcode = printqueues::Barcode;
    // In the first case the office printer is current and the saved name empty; afterwards BARCODE
    // is current and OfficeLaser is saved. Switching again must not save BARCODE over that name.
    // On the way back, "officelaser" finds OfficeLaser but keeps its own spelling, and an unknown
    // name gives false and leaves the current printer alone.
    const Case cases[] = {
        {"barcode from the office printer", office, "", true, true, barcode, office},
        {"barcode already current keeps the saved name", barcode, office, true, true, barcode, office},
        {"back to a saved name with lower-case letters", barcode, office, false, true, office, office},
        {"back, the saved name in another letter case", barcode, "officelaser", false, true, office, "officelaser"},
        {"already on the saved printer", office, "OFFICELASER", false, true, office, "OFFICELASER"},
        {"no printer of the saved name", barcode, "Nowhere", false, false, barcode, "Nowhere"},
        {"the barcode printer saved: never back elsewhere", barcode, barcode, false, true, barcode, barcode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own starting printer, so it does not depend on how the one before
        // ended.
        printing::setCurrentPrinter(installed(c.current));
        // A copy, because the call may write to it and the table is const.
        QString saved = c.saved;
        const bool result = c.toBarcode ? printing::SetBarcodePrinter(saved) : printing::SetNormalPrinter(saved);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(printing::currentPrinter().deviceName, c.currentAfter);
        // Compares the whole printer, not just its name, so a switch that lost the port or driver
        // would be noticed.
        EXPECT_EQ(printing::currentPrinter(), installed(c.currentAfter));
        EXPECT_EQ(saved, c.savedAfter);
    }
}
