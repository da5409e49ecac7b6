#include "DepartmentBook.h"

#include "DemoData.h"
#include "RowInserter.h"

#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/WorkspaceTransaction.h"

#include <QFile>
#include <QTextStream>

#include <stdexcept>

namespace department {

QString clerkWorkOrder(int clerk) { return QStringLiteral("SIM-%1").arg(clerk, 3, 10, QLatin1Char('0')); }

// Every round ships one row; a partial shipment leaves an open row behind, the others do not.
int rowsTodayPerClerk(int rounds) { return rounds + 2; }

namespace {

void addClerkRows(engine::Database& database, int clerks, int rounds, const QDate& today)
{
    admin::RowInserter rows(database, schema::ShipmentsTable,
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
    engine::WorkspaceTransaction transaction(*database.workspace());
    for (int clerk = 0; clerk < clerks; ++clerk) {
        const QString order = clerkWorkOrder(clerk);
        const auto add = [&](int quantity, const QDate& day) {
            rows.insert({order, QStringLiteral("Halvorsen Tool & Die"), QStringLiteral("SIM-PO-%1").arg(clerk),
                         SimulationJob, quantity, QStringLiteral("ABF"), day, false, false, true, QVariant()});
        };
        for (int i = 0; i < rowsTodayPerClerk(rounds); ++i)
            add(RowQuantity, today);
        for (int i = 0; i < LaterRowsPerOrder; ++i)
            add(LaterRowQuantity, today.addDays(7 + i));
    }
    transaction.commit();
}

} // namespace

void makeDepartmentBook(const QString& name, int clerks, int rounds, const QDate& today)
{
    engine::DBEngine dbEngine;
    const auto database = dbEngine.CreateDatabase(name);
    admin::demo::createBook(*database, DemoShipments);
    addClerkRows(*database, clerks, rounds, today);
    database->Close();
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
    for (; !open->IsEOF(); open->MoveNext())
        totals[open->Fields(0).Value().toString()].openQuantity = open->Fields(1).Value().toLongLong();
    return totals;
}

void saveTotals(const BookTotals& totals, const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + filePath.toStdString());
    QTextStream out(&file);
    for (auto it = totals.begin(); it != totals.end(); ++it)
        out << it.key() << '\t' << it->rows << '\t' << it->openQuantity << '\n';
}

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
