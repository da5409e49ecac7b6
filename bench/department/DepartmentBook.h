#pragma once

// The order book of the department simulation and the kill trials: the demo book, and for
// each simulated clerk work orders of its own, so that every change a clerk commits can be
// checked afterwards. The book is reached only through the engine's public interface, by
// its database name: a file path, or a server name. A book on a server is built in a
// file first and copied into the database the name names, made anew (its server's
// account must be allowed to create databases).

#include <QDate>
#include <QMap>
#include <QString>

namespace engine {
class Database;
}

namespace department {

// The demo rows every book starts with: the day's view is as large as a real one.
constexpr int DemoShipments = 3000;
// A clerk's own work order: open rows scheduled today that the clerk works on in the day's
// view (enough for every round's shipment), and a few later ones an over-shipment draws from.
constexpr int RowQuantity = 100;
constexpr int LaterRowsPerOrder = 4;
constexpr int LaterRowQuantity = 40;
// The job every simulated row is for (the demo's first job).
inline const QString SimulationJob = QStringLiteral("21000");

QString clerkWorkOrder(int clerk);
int rowsTodayPerClerk(int rounds);

// Creates the database `name` with the demo book and the rows of `clerks` clerks for
// `rounds` rounds of their mix, scheduled on `today`.
void makeDepartmentBook(const QString& name, int clerks, int rounds, const QDate& today);

// The kill trials' book: the demo book and one work order per trial, a row of
// KillTrialScheduled parts today and KillTrialLaterRows later rows of one part each, so that
// an over-shipment of KillTrialOverShipped parts draws from 150 rows in one transaction, and
// a partial one of KillTrialPartShipped parts adds the rest row in one. On a server the
// book's shipments raise the notices of FirstRowChange.h.
constexpr qint32 KillTrialScheduled = 10;
constexpr int KillTrialLaterRows = 200;
constexpr qint32 KillTrialOverShipped = 160;
constexpr qint32 KillTrialPartShipped = 4;
QString killTrialWorkOrder(int trial);
void makeKillTrialBook(const QString& name, int trials, const QDate& today);

// What the quantity check compares, per work order: its rows, and the parts still open on
// them (rows not shipped). A Ship +/- of s parts takes s parts off the open ones of its work
// order, and a partial one adds a row; no other command changes either.
struct OrderTotals {
    qint64 rows = 0;
    qint64 openQuantity = 0;
    bool operator==(const OrderTotals&) const = default;
};
using BookTotals = QMap<QString, OrderTotals>;   // by work order

BookTotals readTotals(engine::Database& database);
void saveTotals(const BookTotals& totals, const QString& filePath);
BookTotals loadTotals(const QString& filePath);

} // namespace department
