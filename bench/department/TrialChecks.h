#pragma once

// What the kill and restart trials share: the two Ship +/- transactions a trial clerk runs,
// the clerk started and ready, and the checks of the book after a trial (its work orders
// whole or absent, every other work order as before, the file's integrity).

#include "DepartmentBook.h"

#include <QDate>
#include <QList>
#include <QProcess>
#include <QString>

#include <memory>
#include <vector>

namespace engine {
class Database;
}

namespace department {

enum class Outcome { Whole, Absent, Broken };
const char* outcomeName(Outcome outcome);

// The rows of one trial's work order as the check sees them.
struct TrialRows {
    qint64 rows = 0, openQuantity = 0, shippedRows = 0, commented = 0;
    qint64 scheduledRowQuantity = -1;   // the row scheduled today
    bool scheduledRowShipped = false;
    bool operator==(const TrialRows&) const = default;
};

// The two Ship +/- transactions: an over-shipment drawing one part from each of 150 later
// rows (the last of them gives exactly what is left, so it is shipped whole), and a partial
// shipment adding the rest row. Each leaves its work order as `whole`, or as it was.
struct TrialKind {
    const char* name;
    qint32 shipped;
    TrialRows whole;
};
constexpr int KindCount = 2;
extern const TrialKind Kinds[KindCount];
// Three over-shipments to each partial one: the longer transaction has more points to die at.
const TrialKind& kindOf(int trial);

TrialRows readTrialRows(engine::Database& database, const QString& workOrder, const QDate& today);
Outcome outcomeOf(const TrialRows& rows, const TrialKind& kind);

// A trial's clerk with the day's view open, waiting for "go" (ClerkClient.cpp); its
// server process, 0 on a file.
struct TrialClerk {
    std::unique_ptr<QProcess> process;
    int serverProcess = 0;
    void go();
};
TrialClerk startTrialClerk(const QString& name, const QDate& today, int trial, const TrialKind& kind);

// On a server a killed clerk's session lasts until its server process sees the end, and
// a commit it had sent is still done: waits for that process to be gone, so that the
// checks see all it left. Nothing to wait for on a file.
void waitForSessionEnd(const QString& name, int serverProcess);

class BookCheck {
public:
    // `before`: every work order's totals before the trials.
    BookCheck(const QString& name, const QDate& today, BookTotals before);

    struct Verdict {
        std::vector<Outcome> outcomes;   // of the trials' work orders, in their order
        bool othersSame = true;          // every other work order as it was
        QString integrity;               // SQLite's integrity check; "a server" for a server
        bool intact() const;
    };
    // Checks the book after trials (kinds by kindOf); their work orders' totals are
    // expected from then on.
    Verdict after(const QList<int>& trials);

private:
    QString name_;
    QDate today_;
    BookTotals expected_;
};

} // namespace department
