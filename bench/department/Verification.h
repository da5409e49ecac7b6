#pragma once

// After a run: nothing the clerks committed is lost. Every logged change is in the book
// (an edit's mark in the row's comments, a row's last move as its scheduled date, a
// shipment's row shipped today in the logged quantity), and every work order's totals are
// those before the run less what was shipped: open parts less the parts shipped, and one
// row more for each partial shipment. Work orders nobody worked on are unchanged.

#include "ClerkLog.h"
#include "DepartmentBook.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace engine {
class Database;
}

namespace department {

struct Verdict {
    qint64 changesChecked = 0;
    QStringList lost;   // what is missing or wrong, one line each
    bool holds() const { return lost.isEmpty(); }
};

Verdict verifyBook(engine::Database& database, const BookTotals& before, const QList<ClerkRecords>& clerks,
                   const QDate& today);

} // namespace department
