// The standard shipping report on a 100 000-shipment view, each beside its yardstick in the
// same run:
// - filling "ShipReportTable" from a clone of the view, beside SQLite's own ATTACH +
//   INSERT ... SELECT of the same rows (target: within 2x);
// - the preview's first page on the 100 000-row table, beside the same page on a 100-row
//   table (target: within 2x; the first page must not cost more with more rows);
// - the whole report to PDF, beside QPdfWriter + QPainter drawing the same strings at the
//   same places directly (target: within 1.5x).
// Each counter "ratio" is report time / yardstick time.

#include "BenchBooks.h"

#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/TableDef.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "platform/report/ReportControl.h"
#include "reports/StandardReport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int bookSize = 100000;
const QString definition = QStringLiteral(TARVELO_RESOURCES "/shipping report.rpt");

double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The raw form of the view: the same columns, in SQLite's own SQL.
const char* rawView =
    "SELECT Shipments.*, j.[Job Description], j.[Box Type], j.[Parts Per Box], j.BoxesPerTransfer, j.[Box Weight],"
    " j.[Box Weight] / (p.L * p.W * p.H / 1728.0)"
    " FROM (Shipments LEFT JOIN [Job Lookup Table] j ON Shipments.JobNum = j.[Job Number])"
    " LEFT JOIN [Packaging Table] p ON j.[Box Type] = p.PackageID";

// An empty "ShipReportTable" shaped like the view, in a new cache file.
std::shared_ptr<engine::Database> newCache(engine::DBEngine& engine, engine::Recordset& view, const QString& path)
{
    auto cache = engine.CreateDatabase(path);
    engine::TableDef table = cache->CreateTableDef(reports::ShipReportTable);
    for (const engine::Field& f : view.FieldList()) {
        engine::Field field = table.CreateField(f.Name(), f.Type());
        field.setAttributes(f.Attributes());
        table.Append(field);
    }
    cache->AppendTableDef(table);
    return cache;
}

void rawFill(const QString& book, const QString& cachePath, int limit = -1)
{
    sqlite3* db = nullptr;
    sqlite3_open(book.toUtf8().constData(), &db);
    const QByteArray attach = "ATTACH DATABASE '" + cachePath.toUtf8() + "' AS c";
    sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    const QByteArray insert = QByteArray("INSERT INTO c.ShipReportTable SELECT * FROM (") + rawView + ") LIMIT "
                              + QByteArray::number(limit);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    char* error = nullptr;
    if (sqlite3_exec(db, insert.constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("raw fill: %s", error);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Fixture {
    QTemporaryDir dir;
    QString book = bench::shipmentBook(bookSize);
    engine::DBEngine engine;
    std::shared_ptr<engine::Database> database = engine.OpenDatabase(book);
    std::shared_ptr<engine::Recordset> view = database->OpenRecordset(schema::shipmentViewSql());

    // Cache files with the whole view and with its first 100 rows, filled once.
    QString large = dir.filePath(QStringLiteral("large.db"));
    QString small = dir.filePath(QStringLiteral("small.db"));
    Fixture()
    {
        newCache(engine, *view, large)->Close();
        newCache(engine, *view, small)->Close();
        rawFill(book, large);
        rawFill(book, small, 100);
    }

    // As the shipments window prints: the rows are known from the fill that wrote them.
    std::shared_ptr<report::Document> open(const QString& cache)
    {
        report::ReportControl control(engine);
        control.setKnownRowCount(reports::ShipReportTable, cache == small ? 100 : bookSize);
        control.setReportFileName(definition);
        control.setDataFile(cache);
        control.setFormulas(0, QStringLiteral("ReportTitleFormula= 'All Shipments for Wednesday, March 4, 2026'"));
        auto document = control.open();
        if (!document)
            qFatal("%s", qPrintable(control.LastFailure().message));
        return document;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_FillReportTable(benchmark::State& state)
{
    Fixture& f = fixture();
    static int run = 0;
    for (auto _ : state) {
        const QString ours = f.dir.filePath(QStringLiteral("ours%1.db").arg(run));
        const QString raw = f.dir.filePath(QStringLiteral("raw%1.db").arg(run++));
        // Both sides fill a table made beforehand: the raw side's is made the same way.
        newCache(f.engine, *f.view, ours)->Close();
        const double report = seconds([&] {
            auto cache = f.engine.OpenDatabase(ours);
            const auto copy = f.view->Clone();
            reports::CopyViewRows(*copy, *cache);
            cache->Close();
        });
        newCache(f.engine, *f.view, raw)->Close();
        const double yardstick = seconds([&] { rawFill(f.book, raw); });
        state.SetIterationTime(report);
        state.counters["yardstick_s"] = yardstick;
        state.counters["ratio"] = report / yardstick;
    }
}

double firstPage(Fixture& f, const QString& cache)
{
    return seconds([&] {
        auto document = f.open(cache);
        QImage image(1100, 850, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        document->paintPage(0, painter, 1100 / 792.0);
    });
}

void BM_PreviewFirstPage(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const double large = firstPage(f, f.large);
        const double small = firstPage(f, f.small);
        state.SetIterationTime(large);
        state.counters["yardstick_s"] = small;
        state.counters["ratio"] = large / small;
    }
}

// The same strings at the same places, drawn straight from SQLite rows.
double directPdf(Fixture& f, const QString& path)
{
    const auto document = f.open(f.large);
    return seconds([&] {
        sqlite3* db = nullptr;
        sqlite3_open(f.large.toUtf8().constData(), &db);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT WorkOrder, Customer, CustomerPO, JobNum, [Job Description], Quantity, Carrier,"
                               " ReqShipDate, ActShipDate, Late, Canceled, Comments FROM ShipReportTable", -1, &rows, nullptr);
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QSizeF(792, 612), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        const double k = writer.logicalDpiX() / 72.0;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(7.5);
        painter.setFont(font);
        const QFontMetricsF metrics(font, &writer);
        const double xs[] = {0, 54, 142, 206, 258, 386, 430, 502, 552, 602, 626, 662};
        const double ws[] = {52, 86, 62, 50, 126, 38, 70, 48, 48, 24, 36, 72};
        double y = 28.8 + 62;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            if (y + 13 > 612 - 28.8 - 16 - 40) {
                writer.newPage();
                y = 28.8 + 62;
            }
            for (int i = 0; i < 12; ++i) {
                const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, i)));
                const QRectF box((28.8 + xs[i]) * k, y * k, ws[i] * k, 13 * k);
                painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, box.width()));
            }
            y += 13;
        }
        painter.end();
        sqlite3_finalize(rows);
        sqlite3_close(db);
    });
}

void BM_WholeReportToPdf(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const double report = seconds([&] {
            auto document = f.open(f.large);
            report::writePdf(*document, f.dir.filePath(QStringLiteral("report.pdf")), {});
        });
        const double yardstick = directPdf(f, f.dir.filePath(QStringLiteral("direct.pdf")));
        state.SetIterationTime(report);
        state.counters["yardstick_s"] = yardstick;
        state.counters["ratio"] = report / yardstick;
    }
}

BENCHMARK(BM_FillReportTable)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFirstPage)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeReportToPdf)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace
