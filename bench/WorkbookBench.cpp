// The late shipments workbook on the 1 000 000-shipment book over a three-year range: the
// whole command without its prompts and the opening (crosstab, sheet, file written) beside
// the crosstab alone, and the crosstab beside a hand-written SQLite GROUP BY that computes
// the same counts, all in the same run.
//
// The targets: the command within 1.5x of the crosstab alone, the crosstab within 1.5x of
// the GROUP BY.

#include "BenchBooks.h"

#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"
#include "platform/sheet/SheetFile.h"
#include "platform/sheet/Worksheet.h"
#include "reports/LateShipmentsWorkbook.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

const QDate low(2025, 1, 1);
const QDate high(2027, 12, 31);
constexpr int bookSize = 1000000;

double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads every field of every row, as the sheet does.
qint64 readAll(engine::Recordset& rows)
{
    qint64 count = 0;
    for (; !rows.IsEOF(); rows.MoveNext(), ++count)
        for (int i = 0; i < rows.FieldCount(); ++i)
            benchmark::DoNotOptimize(rows.Fields(i).Value());
    return count;
}

std::shared_ptr<engine::Recordset> crosstab(engine::Database& database)
{
    const auto query = database.QueryDefs(schema::LateShipmentsCrosstabQuery);
    query->Parameters(QStringLiteral("LoDate")).setValue(low);
    query->Parameters(QStringLiteral("HiDate")).setValue(high);
    return query->OpenRecordset(engine::dbOpenForwardOnly);
}

// The same counts by day and by late reason, with the C API.
qint64 groupBy(sqlite3* db)
{
    static const char* sql =
        "SELECT s.ReqShipDate, r.LateReasonDescription, count(*), sum(s.Late <> 0)"
        " FROM Shipments s LEFT JOIN LateReasons r ON s.LateReasonID = r.LateReasonID"
        " WHERE s.Canceled = 0 AND s.ReqShipDate BETWEEN ?1 AND ?2"
        " GROUP BY s.ReqShipDate, r.LateReasonDescription ORDER BY s.ReqShipDate";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, "2025-01-01 00:00:00", -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, "2027-12-31 00:00:00", -1, SQLITE_STATIC);
    qint64 groups = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < 4; ++i)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, i));
        ++groups;
    }
    sqlite3_finalize(statement);
    return groups;
}

void BM_LateShipmentsWorkbook(benchmark::State& state)
{
    const QString path = bench::shipmentBook(bookSize);
    engine::DBEngine dbEngine;
    const auto database = dbEngine.defaultWorkspace()->OpenDatabase(path);
    sqlite3* plain = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr);
    QTemporaryDir folder;

    double commandTime = 0, crosstabTime = 0, plainTime = 0;
    qint64 days = 0, groups = 0;
    int run = 0;
    for (auto _ : state) {
        groups = 0;
        plainTime = seconds([&] { groups = groupBy(plain); });
        crosstabTime = seconds([&] { days = readAll(*crosstab(*database)); });
        commandTime = seconds([&] {
            const auto rows = crosstab(*database);
            sheet::Worksheet worksheet;
            reports::BuildLateShipmentsWorkbook(worksheet, *rows, low, high, QStringLiteral("Orvanta"));
            rows->Close();
            sheet::SaveWorkbook(worksheet, folder.filePath(QStringLiteral("late-%1.xlsx").arg(++run)),
                                sheet::ExistingFile::Keep);
        });
    }
    sqlite3_close(plain);
    state.counters["days"] = double(days);
    state.counters["groups"] = double(groups);
    state.counters["command_ms"] = commandTime * 1000;
    state.counters["crosstab_ms"] = crosstabTime * 1000;
    state.counters["group_by_ms"] = plainTime * 1000;
    state.counters["command_vs_crosstab"] = commandTime / crosstabTime;
    state.counters["crosstab_vs_group_by"] = crosstabTime / plainTime;
}

} // namespace

BENCHMARK(BM_LateShipmentsWorkbook)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
