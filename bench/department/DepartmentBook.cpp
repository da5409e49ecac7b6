/*
 * Builds the order books that the simulation and the kill trials work on, and takes the
 * per-work-order totals a later check compares. Both public builders pass makeBook a callback that
 * adds their own open rows; makeBook picks file or server, and makeFile runs the callback in a
 * transaction over the demo rows. The totals are read from an open database, written as
 * tab-separated text and read back from it, so a run's starting state outlives the process that
 * took it.
 */
#include "DepartmentBook.h"

#include "DemoData.h"
#include "FirstRowChange.h"
#include "RowInserter.h"
#include "ServerBooks.h"

#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/WorkspaceTransaction.h"
#include "platform/engine/postgres/ServerName.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <stdexcept>

namespace department {

// Padded with zeros to three digits: clerk 7 gives SIM-007, and clerk 1000 gives SIM-1000, so
// numbers stay distinct past the padding.
QString clerkWorkOrder(int clerk) { return QStringLiteral("SIM-%1").arg(clerk, 3, 10, QLatin1Char('0')); }

// Every round ships one row; a partial shipment leaves an open row behind, the others do not.
int rowsTodayPerClerk(int rounds) { return rounds + 2; }

QString killTrialWorkOrder(int trial) { return QStringLiteral("KILL-%1").arg(trial, 3, 10, QLatin1Char('0')); }

namespace {

// The values addOpenRow inserts follow this column order, so a column added or moved here must
// change there too. ActShipDate is not among them; readTotals counts a row as open while that
// field is null.
admin::RowInserter shipmentInserter(engine::Database& database)
{
    return admin::RowInserter(database, schema::ShipmentsTable,
                              {{QStringLiteral("WorkOrder"), engine::dbText},
                               {QStringLiteral("Customer"), engine::dbText},
                               {QStringLiteral("CustomerPO"), engine::dbText},
                               {QStringLiteral("JobNum"), engine::dbText},
                               {QStringLiteral("Quantity"), engine::dbLong},
                               {QStringLiteral("Carrier"), engine::dbText},
                               {QStringLiteral("ReqShipDate"), engine::dbDate},
                               {QStringLiteral("Late"), engine::dbBoolean},
                               {QStringLiteral("Canceled"), engine::dbBoolean},
                               {QStringLiteral("OKToShip"), engine::dbBoolean},
                               {QStringLiteral("Comments"), engine::dbMemo}});
}

void addOpenRow(admin::RowInserter& rows, const QString& workOrder, int quantity, const QDate& day)
{
    rows.insert({workOrder, QStringLiteral("Halvorsen Tool & Die"), workOrder + QStringLiteral("-PO"), SimulationJob,
                 quantity, QStringLiteral("ABF"), day, false, false, true, QVariant()});
}

// The demo book with more open rows added by `addRows` in one transaction, in a new file.
void makeFile(const QString& path, const std::function<void(admin::RowInserter&)>& addRows)
{
    engine::DBEngine dbEngine;
    const auto database = dbEngine.CreateDatabase(path);
    // The demo rows are written before the transaction below begins and are not part of it.
    admin::demo::createBook(*database, DemoShipments);
    {
        admin::RowInserter rows = shipmentInserter(*database);
        engine::WorkspaceTransaction transaction(*database->workspace());
        addRows(rows);
        transaction.commit();
    }
    // The block above has ended by now, so the inserter and the transaction are gone before their
    // database closes.
    database->Close();
}

// The book as a file, or on a server as tarvelo-admin's demo puts one there: built in a
// file and copied.
void makeBook(const QString& name, const std::function<void(admin::RowInserter&)>& addRows)
{
    if (!engine::isServerName(name)) {
        makeFile(name, addRows);
        return;
    }
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder to build the book in");
    // The file is built completely before the server's database is recreated, so a failed build
    // throws while the old one still stands. The folder is deleted on return, after the copy.
    const QString file = folder.filePath(QStringLiteral("book.db"));
    makeFile(file, addRows);
    bench::recreateServerDatabase(name);
    bench::copyBookToServer(file, name);
}

} // namespace

void makeDepartmentBook(const QString& name, int clerks, int rounds, const QDate& today)
{
    makeBook(name, [&](admin::RowInserter& rows) {
        for (int clerk = 0; clerk < clerks; ++clerk) {
            // With 20 rounds a clerk gets 22 rows of 100 today and 4 rows of 40 on days 7 to 10,
            // which makes 26 rows and 2360 open parts.
            for (int i = 0; i < rowsTodayPerClerk(rounds); ++i)
                addOpenRow(rows, clerkWorkOrder(clerk), RowQuantity, today);
            for (int i = 0; i < LaterRowsPerOrder; ++i)
                addOpenRow(rows, clerkWorkOrder(clerk), LaterRowQuantity, today.addDays(7 + i));
        }
    });
}

void makeKillTrialBook(const QString& name, int trials, const QDate& today)
{
    makeBook(name, [&](admin::RowInserter& rows) {
        for (int trial = 0; trial < trials; ++trial) {
            addOpenRow(rows, killTrialWorkOrder(trial), KillTrialScheduled, today);
            for (int i = 0; i < KillTrialLaterRows; ++i)
                addOpenRow(rows, killTrialWorkOrder(trial), 1, today.addDays(1 + i % 30));
        }
    });
    // Added after makeBook, which recreates the database and fills it, so loading the rows raises
    // no notices.
    if (engine::isServerName(name))
        addRowChangeNotices(name);
}

BookTotals readTotals(engine::Database& database)
{
    BookTotals totals;
    const auto rows = database.OpenRecordset(
        QStringLiteral("SELECT WorkOrder, Count(*) FROM Shipments GROUP BY WorkOrder"), engine::dbOpenSnapshot);
    for (; !rows->IsEOF(); rows->MoveNext())
        totals[rows->Fields(0).Value().toString()].rows = rows->Fields(1).Value().toLongLong();
    const auto open = database.OpenRecordset(
        QStringLiteral("SELECT WorkOrder, Sum(Quantity) FROM Shipments WHERE ActShipDate IS NULL GROUP BY WorkOrder"),
        engine::dbOpenSnapshot);
    // A work order with nothing left open is missing from this result and keeps the openQuantity
    // of 0 from its entry above.
    for (; !open->IsEOF(); open->MoveNext())
        totals[open->Fields(0).Value().toString()].openQuantity = open->Fields(1).Value().toLongLong();
    return totals;
}

void saveTotals(const BookTotals& totals, const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + filePath.toStdString());
    // Declared after the file, so the stream is destroyed first and flushes its buffer while the
    // file is still open.
    QTextStream out(&file);
    for (auto it = totals.begin(); it != totals.end(); ++it)
        out << it.key() << '\t' << it->rows << '\t' << it->openQuantity << '\n';
}

// Reverses saveTotals: a line of SIM-000, 26 and 2360 becomes 26 rows and 2360 open parts. Lines
// without exactly three fields are skipped, so a work order must not contain a tab.
BookTotals loadTotals(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + filePath.toStdString());
    BookTotals totals;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char('\t'));
        if (parts.size() == 3)
            totals[parts[0]] = {parts[1].toLongLong(), parts[2].toLongLong()};
    }
    return totals;
}

} // namespace department
