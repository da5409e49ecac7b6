#pragma once

// A clerk's log: one line per finished step (its latency and the locked-out attempts before
// it) and one per change the clerk committed, written as it happens, so that the driver can
// total the run and check every committed change against the book afterwards.

#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace department {

// The steps of a clerk's mix, in the order of a round.
enum class Step { OpenView, Edit, Move, Ship };
inline const QStringList StepNames = {QStringLiteral("open"), QStringLiteral("edit"), QStringLiteral("move"),
                                      QStringLiteral("ship")};

struct StepRecord {
    Step step;
    qint64 micros;   // from the first attempt to the end of the one that went through
    int retries;     // attempts locked out by another writer before it
    bool done;       // false: the step gave up or failed, nothing of it is committed
};

struct EditChange {
    qint64 shipment;
    QString mark;   // appended to the row's comments
};
struct MoveChange {
    qint64 shipment;
    QDate date;
};
struct ShipChange {
    qint64 shipment;
    QString workOrder;
    qint32 shipped;
    qint32 scheduled;
};

struct ClerkRecords {
    QList<StepRecord> steps;
    QList<EditChange> edits;
    QList<MoveChange> moves;   // in the order committed
    QList<ShipChange> ships;
    QStringList problems;      // failures and refusals, as the clerk saw them
};

class ClerkLog {
public:
    explicit ClerkLog(const QString& filePath);
    void step(const StepRecord& record);
    void edit(const EditChange& change);
    void move(const MoveChange& change);
    void ship(const ShipChange& change);
    void problem(const QString& text);

    static ClerkRecords read(const QString& filePath);

private:
    void line(const QStringList& fields);
    QFile file_;
};

} // namespace department
