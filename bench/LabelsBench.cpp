// Filling the labels' cache table with 1 000 labels, as one result row x 1 000 copies and as
// 1 000 rows x 1 copy, beside plain SQLite inserts of the same rows in one transaction, in the
// same run. The target: within 2x of the plain inserts.

#include "labels/LabelTable.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Labels = 1000;

double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The fields of a shipment label.
const char* Shape = "(ShipmentID LONG, Customer TEXT(255), CustomerPO TEXT(255), WorkOrder TEXT(255),"
                    " JobNum TEXT(255), [Customer Part Num] TEXT(255), Quantity LONG, TruckLineName TEXT(255))";

// The same rows with the C API: one prepared insert per label in one transaction.
void plainInserts(sqlite3* db, int rows, int copies)
{
    sqlite3_exec(db, "DELETE FROM Plain", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Plain VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1, &insert, nullptr);
    for (int row = 0; row < rows; ++row) {
        const QByteArray po = QByteArray("PO-") + QByteArray::number(row);
        for (int copy = 0; copy < copies; ++copy) {
            sqlite3_bind_int(insert, 1, row + 1);
            sqlite3_bind_text(insert, 2, "Halvorsen Tool & Die", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, po.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, "W-20417", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, "21013", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, "HTD-48213", -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 7, 400);
            sqlite3_bind_text(insert, 8, "United Parcel Service", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_FillLabelTable(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const int copies = Labels / rows;
    QTemporaryDir folder;
    engine::DBEngine dbEngine;
    const auto data = dbEngine.CreateDatabase(folder.filePath(QStringLiteral("data.db")));
    data->Execute(QStringLiteral("CREATE TABLE Source %1").arg(QLatin1String(Shape)));
    for (int row = 0; row < rows; ++row)
        data->Execute(QStringLiteral("INSERT INTO Source VALUES (%1, 'Halvorsen Tool & Die', 'PO-%2', 'W-20417',"
                                     " '21013', 'HTD-48213', 400, 'United Parcel Service')")
                          .arg(row + 1)
                          .arg(row));
    const QString cachePath = folder.filePath(QStringLiteral("cache.db"));
    const auto cache = dbEngine.CreateDatabase(cachePath);
    cache->Execute(QStringLiteral("CREATE TABLE BarCode %1").arg(QLatin1String(Shape)));
    cache->Execute(QStringLiteral("CREATE TABLE Plain %1").arg(QLatin1String(Shape)));
    sqlite3* plain = nullptr;
    sqlite3_open_v2(cachePath.toUtf8().constData(), &plain, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(plain, 5000);

    double fillTime = 0, plainTime = 0;
    for (auto _ : state) {
        const auto result = data->OpenRecordset(QStringLiteral("SELECT * FROM Source ORDER BY ShipmentID"), engine::dbOpenSnapshot);
        fillTime = seconds([&] { labels::fillLabelTable(*cache, labels::LabelTableName, *result, qint16(copies)); });
        result->Close();
        plainTime = seconds([&] { plainInserts(plain, rows, copies); });
    }
    sqlite3_close(plain);
    state.counters["labels"] = Labels;
    state.counters["fill_ms"] = fillTime * 1000;
    state.counters["plain_ms"] = plainTime * 1000;
    state.counters["fill_vs_plain"] = fillTime / plainTime;
}

} // namespace

// 1 row x 1 000 copies, 1 000 rows x 1 copy.
BENCHMARK(BM_FillLabelTable)->Arg(1)->Arg(Labels)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
