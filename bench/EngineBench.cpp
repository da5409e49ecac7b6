// Record sets over large order books, beside the raw SQLite C API doing the same reads; and
// the same record sets on a database server, beside raw libpq stepping the same printed SQL
// in single-row mode.
//
// The targets on a file: opening a dynaset and reading its first 50 rows within 1.5x of a
// raw pass over every row; walking every row within 1.5x of the raw pass over the whole
// shipment view and within 1.4x over the current shipments; the open dynaset's resident
// memory, with every key read, at most 64 bytes per row of its result. On a server: the
// open and first 50 rows within 1.5x of the raw pass, the walk within 2x. Each figure is
// the median of 5 runs.
//
// The server cases copy the books to databases of their own (tarvelo_bench_shipments_N, kept
// for later runs) on the server --server=NAME names, whose account may create databases;
// without it they start a throwaway cluster (scripts/pg-cluster) for the run.

#include "BenchBooks.h"
#include "BenchCluster.h"
#include "RawLibpq.h"
#include "ServerBooks.h"

#include "data/Schema.h"
#include "platform/engine/Catalog.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Statements.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/sql/Functions.h"
#include "platform/engine/sql/Translator.h"
#include "platform/runtime/Clock.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the engine's record sets read: the whole shipment view, and the current shipments
// of one day (today of the demo book).
struct Source {
    bool currentQuery;      // the saved query with its date parameter, else the whole view
};

const Source Sources[] = {{false}, {true}};

std::shared_ptr<engine::Recordset> open(engine::Database& db, const Source& source)
{
    if (!source.currentQuery)
        return db.OpenRecordset(schema::shipmentViewSql(), engine::dbOpenDynaset);
    auto query = db.QueryDefs(schema::SelectCurrentShipmentsQuery);
    query->Parameters(QStringLiteral("ThatDate")).setValue(runtime::Clock::today());
    return query->OpenRecordset(engine::dbOpenDynaset);
}

// The statement the record set reads, printed in the database's dialect.
engine::sql::Statement printedStatement(engine::Database& db, const Source& source)
{
    const engine::DatabaseCatalog catalog(db);
    return engine::translateStatement(source.currentQuery ? *catalog.savedQuery(schema::SelectCurrentShipmentsQuery)
                                                          : schema::shipmentViewSql(),
                                      db);
}

// The value of its date parameter, today of the demo book, as text.
QByteArray todayText()
{
    return runtime::Clock::today().startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
}

// The raw side on a file: the translated statement, prepared and stepped with the C API,
// every column of every row read.
double rawSqlitePass(const QString& path, engine::Database& db, const Source& source, qint64* rows)
{
    const engine::sql::Statement statement = printedStatement(db, source);
    // Opened as the engine opens its own connection: without SQLite's per-call mutex, which
    // a connection used by one thread does not need.
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    engine::sql::registerFunctions(raw);
    const double elapsed = seconds([&] {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = statement.sql.toUtf8();
        sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &stmt, nullptr);
        if (source.currentQuery) {
            const QByteArray today = todayText();
            sqlite3_bind_text(stmt, 1, today.constData(), int(today.size()), SQLITE_TRANSIENT);
        }
        *rows = 0;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
                case SQLITE_TEXT: benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c))); break;
                default: break;
                }
            }
            ++*rows;
        }
        sqlite3_finalize(stmt);
    });
    sqlite3_close(raw);
    return elapsed;
}

// The raw side on a server: the same printed statement streamed row by row with libpq, the
// date bound as text, every column of every row read.
double rawLibpqPass(PGconn* raw, engine::Database& db, const Source& source, qint64* rows)
{
    const QByteArray sql = printedStatement(db, source).sql.toUtf8();
    std::vector<bench::RawParameter> parameters;
    if (source.currentQuery)
        parameters.push_back({1114, todayText(), false});
    return seconds([&] { *rows = bench::rawStream(raw, sql, parameters); });
}

void readCurrent(engine::Recordset& rs)
{
    for (int f = 0; f < rs.FieldCount(); ++f)
        benchmark::DoNotOptimize(rs.Fields(f).Value());
}

// The raw side's pass over every row the record set reads: its seconds, the rows in *rows.
using RawPass = std::function<double(qint64* rows)>;

// The record set's open with its first 50 rows and its walk, each beside the raw pass, and
// what an open set holds; the same for either backend.
void measureAgainstRaw(benchmark::State& state, engine::Database& db, const Source& source, const RawPass& rawPass)
{
    double raw = 0, open50 = 0, walk = 0;
    qint64 rows = 0, walkRows = 0, bytesPerRow = 0, heapPerRow = 0;
    for (auto _ : state) {
        raw = rawPass(&rows);
        open50 = seconds([&] {
            auto rs = open(db, source);
            for (int i = 0; i < 50 && !rs->IsEOF(); ++i, rs->MoveNext())
                readCurrent(*rs);
        });
        walk = seconds([&] {
            auto rs = open(db, source);
            for (walkRows = 0; !rs->IsEOF(); rs->MoveNext(), ++walkRows)
                readCurrent(*rs);
        });
        // The connection's page cache is full by now: what an open set costs on top of it,
        // as resident pages and as heap in use.
        malloc_trim(0);
        const qint64 before = bench::residentBytes();
        const size_t heapBefore = mallinfo2().uordblks;
        auto held = open(db, source);
        held->Populate();   // every key read: what the set holds at most
        held->MoveFirst();
        readCurrent(*held);
        const qint64 after = bench::residentBytes();
        const size_t heapAfter = mallinfo2().uordblks;
        bytesPerRow = held->RecordCount() ? (after - before) / held->RecordCount() : 0;
        heapPerRow = held->RecordCount() ? (qint64(heapAfter) - qint64(heapBefore)) / held->RecordCount() : 0;
    }
    state.counters["rows"] = double(rows);
    state.counters["set_rows"] = double(walkRows);
    state.counters["raw_ms"] = raw * 1000;
    state.counters["open50_ms"] = open50 * 1000;
    state.counters["walk_ms"] = walk * 1000;
    state.counters["open50_vs_raw"] = open50 / raw;
    state.counters["walk_vs_raw"] = walk / raw;
    state.counters["resident_bytes_per_row"] = double(bytesPerRow);
    state.counters["heap_bytes_per_row"] = double(heapPerRow);
}

void BM_RecordSetAgainstRawSqlite(benchmark::State& state, const Source& source)
{
    const QString path = bench::shipmentBook(int(state.range(0)));
    engine::DBEngine dbEngine;
    auto db = dbEngine.OpenDatabase(path);
    measureAgainstRaw(state, *db, source, [&](qint64* rows) { return rawSqlitePass(path, *db, source, rows); });
}

// The server of the server cases: --server=NAME, or a throwaway cluster for the run.
QString& serverOption()
{
    static QString name;
    return name;
}

QString benchServer()
{
    if (!serverOption().isEmpty())
        return serverOption();
    static const bench::ThrowawayCluster cluster;
    return cluster.conninfo();
}

// The book of `shipments` rows on the server, copied from the file's book when missing.
QString serverBook(int shipments)
{
    const QString name = bench::otherDatabase(benchServer(), QStringLiteral("tarvelo_bench_shipments_%1").arg(shipments));
    if (!bench::serverDatabaseHoldsTables(name)) {
        bench::recreateServerDatabase(name);
        bench::copyBookToServer(bench::shipmentBook(shipments), name);
        engine::postgres::Connection(name, {}, {}).exec(QStringLiteral("VACUUM ANALYZE"));
    }
    return name;
}

void BM_RecordSetAgainstRawLibpq(benchmark::State& state, const Source& source)
try {
    const QString name = serverBook(int(state.range(0)));
    engine::DBEngine dbEngine;
    auto db = dbEngine.OpenDatabase(name);
    const std::unique_ptr<PGconn, decltype(&PQfinish)> raw(PQconnectdb(name.toUtf8().constData()), PQfinish);
    if (PQstatus(raw.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(raw.get()));
    measureAgainstRaw(state, *db, source, [&](qint64* rows) { return rawLibpqPass(raw.get(), *db, source, rows); });
} catch (const std::exception& e) {
    // The case's error, reported as such; the run goes on, and a throwaway cluster is removed at its end.
    state.SkipWithError(e.what());
}

} // namespace

BENCHMARK_CAPTURE(BM_RecordSetAgainstRawSqlite, view, Sources[0])
    ->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecordSetAgainstRawSqlite, current, Sources[1])
    ->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecordSetAgainstRawLibpq, view, Sources[0])
    ->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecordSetAgainstRawLibpq, current, Sources[1])
    ->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--server=", 9) == 0)
            serverOption() = QString::fromUtf8(argv[i] + 9);
        else
            arguments.push_back(argv[i]);
    }
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
