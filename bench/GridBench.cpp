// The whole shipment view of a large order book in the shipments grid (a dynaset bound
// through a DataSource, on the offscreen platform), beside Qt's QSqlQueryModel in a
// QTableView on the same rows, in the same run.
//
// The targets, at 1 000 000 rows: the first painted screen within 150 ms and never slower
// than QSqlQueryModel; the jump to the last row, painted, at least 30x faster than
// QSqlQueryModel's; at most 50 MB resident above the empty view. Medians of 5 runs.

#include "BenchBooks.h"

#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Recordset.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "shipments/ShipmentsGrid.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <malloc.h>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr double Megabyte = 1024.0 * 1024.0;
const QSize windowSize(1000, 700);

// Everything shown is painted now.
void paint(QWidget& window)
{
    QCoreApplication::processEvents();
    window.repaint();
}

// Resident memory once the freed heap has gone back to the system.
qint64 settledResidentBytes()
{
    malloc_trim(0);
    return bench::residentBytes();
}

struct Figures {
    double firstPaint = 0;   // ms
    double lastRow = 0;      // ms
    double memory = 0;       // MB above the empty view
};

// The shipments grid with its designed columns and row styles over a data source.
Figures measureShipmentsGrid(const QString& book)
{
    engine::DBEngine dbEngine;
    QWidget window;
    auto* grid = new forms::DataGrid(&window);
    auto* data = new forms::DataSource(dbEngine, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    layout->addWidget(data);
    const bool highlightLineOn = false;
    shipments::addShipmentColumns(*grid);
    shipments::styleRowsByStatus(*grid, highlightLineOn);
    grid->setAllowAddNew(true);
    grid->setDataSource(data);
    window.resize(windowSize);
    window.show();
    paint(window);

    Figures figures;
    const qint64 empty = settledResidentBytes();
    figures.firstPaint = milliseconds([&] {
        data->setDatabaseName(book);
        data->setRecordSource(schema::shipmentViewSql());
        data->Refresh();
        paint(window);
    });
    // The navigation bar's last-record button.
    figures.lastRow = milliseconds([&] {
        data->findChild<QToolButton*>(QStringLiteral("moveLast"))->click();
        paint(window);
    });
    const qint64 last = data->Recordset()->RecordCount() - 1;
    if (grid->currentRow() != last || !grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())))
        std::fprintf(stderr, "the grid did not show its last row\n");
    figures.memory = double(settledResidentBytes() - empty) / Megabyte;
    return figures;
}

Figures measureQueryModel(const QString& book)
{
    Figures figures;
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        connection.setDatabaseName(book);
        connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQueryModel model;
        QTableView view;
        view.setModel(&model);
        view.resize(windowSize);
        view.show();
        paint(view);

        const qint64 empty = settledResidentBytes();
        // Like the data source, it opens the file as part of showing the rows.
        figures.firstPaint = milliseconds([&] {
            connection.open();
            model.setQuery(QSqlQuery(schema::shipmentViewSql(), connection));
            paint(view);
        });
        figures.lastRow = milliseconds([&] {
            while (model.canFetchMore())
                model.fetchMore();
            const QModelIndex last = model.index(model.rowCount() - 1, 0);
            view.setCurrentIndex(last);
            view.scrollTo(last);
            paint(view);
        });
        figures.memory = double(settledResidentBytes() - empty) / Megabyte;
        model.clear();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return figures;
}

void BM_ShipmentsGridBesideQSqlQueryModel(benchmark::State& state)
{
    const QString book = bench::shipmentBook(int(state.range(0)));
    // Both sides then find the book's pages in the file cache and the fonts loaded.
    measureShipmentsGrid(book);
    Figures grid, queryModel;
    for (auto _ : state) {
        grid = measureShipmentsGrid(book);
        queryModel = measureQueryModel(book);
    }
    state.counters["grid_first_paint_ms"] = grid.firstPaint;
    state.counters["grid_last_row_ms"] = grid.lastRow;
    state.counters["grid_memory_MB"] = grid.memory;
    state.counters["qsql_first_paint_ms"] = queryModel.firstPaint;
    state.counters["qsql_last_row_ms"] = queryModel.lastRow;
    state.counters["qsql_memory_MB"] = queryModel.memory;
    state.counters["first_paint_vs_qsql"] = grid.firstPaint / queryModel.firstPaint;
    state.counters["last_row_speedup"] = queryModel.lastRow / grid.lastRow;
}

} // namespace

BENCHMARK(BM_ShipmentsGridBesideQSqlQueryModel)
    ->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
