// The shipment commands on a large order book, beside a plain SQLite transaction making the
// same row changes in the same run: Move and Cancel on 1 000 selected rows of a 100 000-row
// view, and an over-shipment that draws from 1 000 later open rows. Each prints its time,
// the statements it issued and its ratio to the plain transaction (targets: within 1.5x,
// and no more statements than rows plus a few), as the median of 5 runs.

#include "BenchBooks.h"

#include "data/Schema.h"
#include "platform/engine/Connection.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"
#include "shipments/PartialShipment.h"
#include "shipments/ShipmentChanges.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <vector>

namespace {

// BookSize must stay at least Selected: everyHundredth steps by BookSize / Selected, here 100, and
// a step of 0 would choose the first row 1 000 times.
constexpr int BookSize = 100000;
constexpr int Selected = 1000;
// The over-shipment: the order of 100 parts shipped as 1 100, the surplus drawn from its
// later open rows of one part each.
constexpr qint32 OrderedParts = 100;
constexpr qint32 ShippedParts = OrderedParts + Selected;
const QString BenchWorkOrder = QStringLiteral("BENCH-WO");

double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The figures of one comparison, as the benchmark prints them.
void reportFigures(benchmark::State& state, double engineTime, qint64 engineStatements, double plainTime,
                   qint64 plainStatements)
{
    // These counters carry the measured figures: the benchmark's own time also includes copying
    // the book and opening the databases.
    state.counters["rows"] = Selected;
    state.counters["engine_ms"] = engineTime * 1000;
    state.counters["engine_statements"] = double(engineStatements);
    state.counters["plain_ms"] = plainTime * 1000;
    state.counters["plain_statements"] = double(plainStatements);
    state.counters["engine_vs_plain"] = engineTime / plainTime;
}

// A fresh copy of the book for one measurement, since the commands change it.
struct BookCopy {
    // The first copy also makes the shared book when it is missing. The copy lies in a temporary
    // folder that is deleted with this object, so the commands leave the shared book as it was.
    BookCopy() { QFile::copy(bench::shipmentBook(BookSize), path()); }
    QString path() const { return folder.filePath(QStringLiteral("book.db")); }
    QTemporaryDir folder;
};

int countStatement(unsigned, void* count, void*, void*)
{
    ++*static_cast<qint64*>(count);
    return 0;
}

// Counts every statement the connection runs while it lives.
struct StatementCounter {
    // SQLite keeps the address of count, so a counter must not be copied or moved while it is
    // registered. A connection has one trace callback at a time: a second counter on it would
    // replace the first.
    explicit StatementCounter(sqlite3* db) : db_(db) { sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, countStatement, &count); }
    ~StatementCounter() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    sqlite3* db_;
    qint64 count = 0;
};

void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The plain side: one transaction of prepared UPDATEs by key.
double plainUpdates(const QString& path, const QList<qint64>& keys, const char* update, qint64* statements)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // Attached after the open, it sees BEGIN, one UPDATE per key and COMMIT: 1 002 statements for
    // 1 000 keys, if no triggers add their own.
    StatementCounter counter(db);
    const QByteArray date = runtime::CanonicalDateText(QDateTime(runtime::Clock::today().addDays(7), QTime())).toUtf8();
    const double time = seconds([&] {
        exec(db, "BEGIN IMMEDIATE");
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, update, -1, &stmt, nullptr);
        for (const qint64 key : keys) {
            sqlite3_reset(stmt);
            if (sqlite3_bind_parameter_count(stmt) == 2)
                sqlite3_bind_text(stmt, 1, date.constData(), int(date.size()), SQLITE_STATIC);
            // The key is the last parameter in both statements, so the parameter count is also its
            // index: 2 for Move, which has the date first, and 1 for Cancel.
            sqlite3_bind_int64(stmt, sqlite3_bind_parameter_count(stmt), key);
            sqlite3_step(stmt);
        }
        sqlite3_finalize(stmt);
        exec(db, "COMMIT");
    });
    *statements = counter.count;
    sqlite3_close(db);
    return time;
}

// Every hundredth row of the whole view.
QList<engine::Bookmark> everyHundredth(engine::Recordset& view)
{
    QList<engine::Bookmark> rows;
    // Takes positions 0, 100, 200 up to 99 900, so the selection is spread over the whole book
    // instead of forming one run of neighbours. The view must therefore have a row at position 99
    // 900.
    for (qint64 position = 0; rows.size() < Selected; position += BookSize / Selected)
        rows << view.BookmarkAt(position);
    return rows;
}

// Chooses both the engine call and the matching UPDATE text. Each choice treats anything but Move
// as Cancel, so a new value needs a branch in both places.
enum class Command { Move, Cancel };

void BM_RowCommandAgainstPlainTransaction(benchmark::State& state, Command command)
{
    runtime::Clock::fix(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    double engineTime = 0, plainTime = 0;
    qint64 engineStatements = 0, plainStatements = 0;
    for (auto _ : state) {
        QList<engine::Bookmark> selected;
        {
            const BookCopy book;
            engine::DBEngine dbEngine;
            const auto db = dbEngine.OpenDatabase(book.path());
            const auto view = db->OpenRecordset(schema::shipmentViewSql(), engine::dbOpenDynaset);
            // Reads the keys ahead of the timing, so the measured part is the command and not the
            // filling of the view.
            view->Populate();
            selected = everyHundredth(*view);
            // Attached after Populate, so the count holds what the command issues and not the
            // statements that opened and filled the view.
            StatementCounter counter(db->connection().handle());
            engineTime = seconds([&] {
                if (command == Command::Move)
                    shipments::moveShipments(*view, selected, runtime::Clock::today().addDays(7));
                else
                    shipments::cancelShipments(*view, selected);
            });
            engineStatements = counter.count;
        }
        // The engine has already changed its copy, so the plain side starts from another fresh
        // one. In it the selected bookmarks, used as ShipmentID keys, still name the same,
        // unchanged rows.
        const BookCopy plain;
        plainTime = plainUpdates(plain.path(), selected,
                                 command == Command::Move
                                     ? "UPDATE Shipments SET ReqShipDate = ?, Late = 0 WHERE ShipmentID = ?"
                                     : "UPDATE Shipments SET Canceled = -1, OKToShip = 0 WHERE ShipmentID = ?",
                                 &plainStatements);
    }
    reportFigures(state, engineTime, engineStatements, plainTime, plainStatements);
    runtime::Clock::release();
}

// The order shipped and its 1 000 later open rows of one part each.
qint64 addOverShipmentRows(engine::Database& db)
{
    db.Execute(QStringLiteral("INSERT INTO Shipments (WorkOrder, JobNum, Quantity, ReqShipDate, Late, Canceled, OKToShip) "
                              "VALUES ('%1', 'J-BENCH', %2, #3/4/2026#, No, No, Yes)")
                   .arg(BenchWorkOrder)
                   .arg(OrderedParts));
    // Read before the later rows go in, while the order just added has the highest ShipmentID;
    // afterwards the maximum would be one of theirs.
    const qint64 order = db.OpenRecordset(QStringLiteral("SELECT Max(ShipmentID) FROM Shipments"), engine::dbOpenSnapshot)
                             ->Fields(0).Value().toLongLong();
    // All the later rows share 1 April 2026, after the order's 4 March, so sorting by date leaves
    // ShipmentID to decide the order of the draw.
    for (int i = 0; i < Selected; ++i)
        db.Execute(QStringLiteral("INSERT INTO Shipments (WorkOrder, JobNum, Quantity, ReqShipDate, Late, Canceled, OKToShip, Comments) "
                                  "VALUES ('%1', 'J-BENCH', 1, #4/1/2026#, No, No, Yes, 'Later')")
                       .arg(BenchWorkOrder));
    return order;
}

// The rows of the over-shipment as they stand in a file, to compare both sides' changes.
QString benchRows(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* rows = nullptr;
    // The work order is spelled out here and must match BenchWorkOrder. Sorting by key gives both
    // files the same row order, so plain text can be compared.
    sqlite3_prepare_v2(db, "SELECT ShipmentID, Quantity, OKToShip, ActShipDate, Comments FROM Shipments "
                           "WHERE WorkOrder = 'BENCH-WO' ORDER BY ShipmentID", -1, &rows, nullptr);
    QString text;
    // The bar after each value keeps 1, 11 apart from 11, 1. A NULL adds only its bar, so it reads
    // the same as an empty text.
    while (sqlite3_step(rows) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(rows); ++c)
            text += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, c))) + u'|';
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return text;
}

// The same changes by hand: the order marked shipped, then its later open rows read in
// order with what the draw from each needs (its quantity and comment) and written one by
// one, the last of them shipped today.
double plainOverShipment(const QString& path, qint64 order, qint64* statements)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    StatementCounter counter(db);
    const QDate today = runtime::Clock::today();
    const QByteArray todayText = runtime::CanonicalDateText(QDateTime(today, QTime())).toUtf8();
    const double time = seconds([&] {
        exec(db, "BEGIN IMMEDIATE");
        sqlite3_stmt* current = nullptr;
        // Runs before the later rows are read: with ActShipDate set, the order itself no longer
        // matches the ActShipDate IS NULL condition below.
        sqlite3_prepare_v2(db, "UPDATE Shipments SET OKToShip = -1, ActShipDate = ?, Quantity = ? WHERE ShipmentID = ?",
                           -1, &current, nullptr);
        sqlite3_bind_text(current, 1, todayText.constData(), int(todayText.size()), SQLITE_STATIC);
        sqlite3_bind_int(current, 2, ShippedParts);
        sqlite3_bind_int64(current, 3, order);
        sqlite3_step(current);
        sqlite3_finalize(current);
        // Rows are copied into these before anything is reduced, so the SELECT is finished and the
        // UPDATEs never change rows that it is still walking.
        struct Later {
            qint64 key;
            qint32 quantity;
            QString comment;
        };
        sqlite3_stmt* later = nullptr;
        sqlite3_prepare_v2(db, "SELECT ShipmentID, Quantity, Comments FROM Shipments WHERE JobNum = 'J-BENCH' AND WorkOrder = 'BENCH-WO' "
                               "AND ActShipDate IS NULL ORDER BY ReqShipDate, ShipmentID", -1, &later, nullptr);
        std::vector<Later> rows;
        while (sqlite3_step(later) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(later, 0), sqlite3_column_int(later, 1),
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(later, 2)))});
        sqlite3_finalize(later);
        sqlite3_stmt* reduce = nullptr;
        sqlite3_prepare_v2(db, "UPDATE Shipments SET Quantity = ?, Comments = ? WHERE ShipmentID = ?", -1, &reduce, nullptr);
        sqlite3_stmt* ship = nullptr;
        sqlite3_prepare_v2(db, "UPDATE Shipments SET Quantity = ?, OKToShip = -1, ActShipDate = ?, Comments = ? WHERE ShipmentID = ?",
                           -1, &ship, nullptr);
        // Starts at 1 100 - 100 = 1 000 and becomes what each draw leaves over; once it is below
        // 1, the remaining rows stay unwritten.
        qint32 surplus = ShippedParts - OrderedParts;
        for (const Later& row : rows) {
            if (surplus < 1)
                break;
            const shipments::shipping::Draw draw = shipments::shipping::drawFrom(row.quantity, surplus);
            const QByteArray comment = (draw.shipped ? shipments::shipping::shippedComment(row.comment, ShippedParts, today)
                                                     : shipments::shipping::reductionComment(row.comment, row.quantity, ShippedParts, today))
                                           .toUtf8();
            sqlite3_stmt* update = draw.shipped ? ship : reduce;
            sqlite3_reset(update);
            // The ship statement has the date as an extra second parameter, so comment and key sit
            // at 3 and 4 there, and at 2 and 3 in reduce.
            int p = 1;
            sqlite3_bind_int(update, p++, draw.quantity);
            if (draw.shipped)
                sqlite3_bind_text(update, p++, todayText.constData(), int(todayText.size()), SQLITE_STATIC);
            // comment ends with this pass while its binding outlasts the step, so SQLite takes a
            // copy; todayText lives past both statements and needs none.
            sqlite3_bind_text(update, p++, comment.constData(), int(comment.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(update, p, row.key);
            sqlite3_step(update);
            surplus = draw.surplusLeft;
        }
        sqlite3_finalize(reduce);
        sqlite3_finalize(ship);
        exec(db, "COMMIT");
    });
    *statements = counter.count;
    sqlite3_close(db);
    return time;
}

void BM_OverShipmentAgainstPlainTransaction(benchmark::State& state)
{
    runtime::Clock::fix(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    double engineTime = 0, plainTime = 0;
    qint64 engineStatements = 0, plainStatements = 0;
    for (auto _ : state) {
        const BookCopy book;
        qint64 order = 0;
        {
            engine::DBEngine dbEngine;
            const auto db = dbEngine.OpenDatabase(book.path());
            order = addOverShipmentRows(*db);
        }
        // Copied after the rows are added and the engine's objects are gone, but before the
        // command runs, so both files start equal and order names the same row in each.
        QFile::copy(book.path(), book.folder.filePath(QStringLiteral("plain.db")));
        {
            engine::DBEngine dbEngine;
            const auto db = dbEngine.OpenDatabase(book.path());
            // The condition is appended as text, so the view's SQL must not already end in a WHERE
            // or ORDER BY. It leaves the view with the one row to ship.
            const auto view = db->OpenRecordset(schema::shipmentViewSql() + QStringLiteral(" WHERE Shipments.ShipmentID = %1").arg(order),
                                                engine::dbOpenDynaset);
            StatementCounter counter(db->connection().handle());
            engineTime = seconds([&] { shipments::shipMore(*view, ShippedParts); });
            engineStatements = counter.count;
        }
        plainTime = plainOverShipment(book.folder.filePath(QStringLiteral("plain.db")), order, &plainStatements);
        // A ratio means something only if both sides did the same work, so a difference in any
        // compared column turns the run into an error.
        if (benchRows(book.path()) != benchRows(book.folder.filePath(QStringLiteral("plain.db"))))
            state.SkipWithError("the plain transaction made other changes than the command");
    }
    reportFigures(state, engineTime, engineStatements, plainTime, plainStatements);
    runtime::Clock::release();
}

} // namespace

// One iteration per run, since the counters hold only the last pass; the five repetitions supply
// the median.
BENCHMARK_CAPTURE(BM_RowCommandAgainstPlainTransaction, move, Command::Move)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RowCommandAgainstPlainTransaction, cancel, Command::Cancel)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverShipmentAgainstPlainTransaction)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
