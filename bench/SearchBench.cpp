// The search window over large order books, beside the raw SQLite C API doing the same
// reads, in the same run. Each figure is the median of several repetitions.
//
// The targets: opening the window (its four lists of distinct values filled) within 1.5x of
// the four raw SELECT DISTINCT passes; Select All on a list of every customer of the book
// refilling the other lists once, not once per customer; Apply with 100 customers chosen and
// one status box cleared opening and reading its first 50 rows within 1.5x of a raw pass over
// every row of the same statement, and walking every row within 2x of it.
//
// The books are the demo book with each customer split in five (Customer & " " & ShipmentID
// Mod 5), so that there are 150 customers to choose from. The search window shows its rows
// in a results window that only opens them, as the shipments window's data source does.

#include "BenchBooks.h"
#include "DemoData.h"

#include "platform/engine/Catalog.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/sql/Functions.h"
#include "platform/engine/sql/Translator.h"
#include "platform/forms/DataSource.h"
#include "search/SearchResultsWindow.h"
#include "search/frmSearch.h"
#include "session/basGlobals.h"
#include "settings/CKelvaneOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int repetitions = 5;
constexpr int chosenCustomers = 100;

double milliseconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString searchBook(int shipments)
{
    const QString path = QDir::currentPath() + QStringLiteral("/bench-books/search-%1.db").arg(shipments);
    if (QFileInfo::exists(path))
        return path;
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    QFile::copy(bench::shipmentBook(shipments), building);
    {
        engine::DBEngine dbEngine;
        auto db = dbEngine.OpenDatabase(building);
        db->Execute(QStringLiteral("UPDATE Shipments SET Customer = Customer & ' ' & (ShipmentID Mod 5)"));
        db->Close();
    }
    QFile::rename(building, path);
    return path;
}

// The results window: it opens the statement in a data source, as the shipments window does.
class OpeningResults final : public search::SearchResultsWindow {
public:
    explicit OpeningResults(const QString& book) : rows(basGlobals::Engine()) { rows.setDatabaseName(book); }
    int selectedTab() const override { return 1; }
    void selectTab(int) override {}
    void setTabStripEnabled(bool) override {}
    void setRefreshTimerEnabled(bool) override {}
    void setCaption(const QString&) override {}
    bool rowsUpdatable() const override { return true; }
    void showRows(const search::BoundStatement& statement) override
    {
        shown = statement;
        if (open) {
            rows.setRecordSource(statement.sql, statement.parameters);
            rows.Refresh();
        }
    }
    void reloadView() override {}

    forms::DataSource rows;
    search::BoundStatement shown;
    bool open = true;
};

// A raw pass of a statement of the dialect: translated once, then prepared, bound and
// stepped with the C API, every column of every row read.
double rawPass(sqlite3* raw, const engine::sql::Statement& statement, const forms::DataSource::Parameters& values,
               qint64* rows)
{
    return milliseconds([&] {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = statement.sql.toUtf8();
        sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &stmt, nullptr);
        for (int i = 0; i < statement.parameters.size(); ++i) {
            for (const auto& [name, value] : values) {
                if (name.compare(statement.parameters[i], Qt::CaseInsensitive) == 0) {
                    const QByteArray text = value.toString().toUtf8();
                    sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                }
            }
        }
        *rows = 0;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                                               sqlite3_column_bytes(stmt, c)));
                    break;
                default: break;
                }
            }
            ++*rows;
        }
        sqlite3_finalize(stmt);
    });
}

void readCurrent(engine::Recordset& rs)
{
    for (int f = 0; f < rs.FieldCount(); ++f)
        benchmark::DoNotOptimize(rs.Fields(f).Value());
}

struct Window {
    explicit Window(const QString& book)
    {
        auto owned = std::make_unique<OpeningResults>(book);
        results = owned.get();
        form = std::make_unique<frmSearch>(std::move(owned));
    }
    std::unique_ptr<frmSearch> form;
    OpeningResults* results = nullptr;
};

void BM_SearchWindowBesideRawSqlite(benchmark::State& state)
{
    const QString book = searchBook(int(state.range(0)));
    basGlobals::SharedOptions->setDatabaseName(book);
    sqlite3* raw = nullptr;
    sqlite3_open_v2(book.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    engine::sql::registerFunctions(raw);
    const auto database = basGlobals::Engine().OpenDatabase(book);
    const engine::DatabaseCatalog catalog(*database);

    std::vector<double> rawDistinct, opening, selectAll, applyAll, raw100, open50, walk;
    double refills = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        for (int repetition = 0; repetition < repetitions; ++repetition) {
            double distinct = 0;
            for (const char* field : {"Customer", "JobNum", "WorkOrder", "CustomerPO"}) {
                const auto statement = engine::sql::translate(
                    QStringLiteral("SELECT DISTINCT %1 FROM Shipments ORDER BY %1;").arg(QLatin1String(field)), catalog);
                qint64 values = 0;
                distinct += rawPass(raw, statement, {}, &values);
            }
            rawDistinct.push_back(distinct);

            Window window(book);
            frmSearch& form = *window.form;
            opening.push_back(milliseconds([&] { form.load(); }));

            // Select All on every customer, then Apply.
            int refilled = 0;
            const QMetaObject::Connection counting = QObject::connect(
                form.datPartNums, &forms::DataSource::recordsetChanged, [&refilled] { ++refilled; });
            selectAll.push_back(milliseconds([&] { form.cmdSelectAll[frmSearch::Customers]->click(); }));
            QObject::disconnect(counting);
            refills = refilled;
            applyAll.push_back(milliseconds([&] {
                form.cmdApplyButton->click();
                auto rs = window.results->rows.Recordset();
                for (int i = 0; i < 50 && !rs->IsEOF(); ++i, rs->MoveNext())
                    readCurrent(*rs);
            }));

            // In a window opened afresh, 100 customers, refilled once when the last is chosen
            // (Clear Selections would refill once per customer); Canceled cleared.
            Window chosen(book);
            chosen.form->load();
            {
                const QSignalBlocker quiet(chosen.form->lstCustList);
                for (int item = 0; item < chosenCustomers - 1; ++item)
                    chosen.form->lstCustList->item(item)->setSelected(true);
            }
            chosen.form->lstCustList->item(chosenCustomers - 1)->setSelected(true);
            chosen.form->chkStatus[3]->click();
            chosen.results->open = false;
            chosen.form->cmdApplyButton->click();
            const search::BoundStatement statement = chosen.results->shown;
            raw100.push_back(rawPass(raw, engine::sql::translate(statement.sql, catalog), statement.parameters, &rows));
            open50.push_back(milliseconds([&] {
                window.results->showRows(statement);
                auto rs = window.results->rows.Recordset();
                for (int i = 0; i < 50 && !rs->IsEOF(); ++i, rs->MoveNext())
                    readCurrent(*rs);
            }));
            walk.push_back(milliseconds([&] {
                window.results->showRows(statement);
                auto rs = window.results->rows.Recordset();
                for (; !rs->IsEOF(); rs->MoveNext())
                    readCurrent(*rs);
            }));
        }
    }
    sqlite3_close(raw);
    state.counters["raw_distinct_ms"] = median(rawDistinct);
    state.counters["open_ms"] = median(opening);
    state.counters["open_vs_raw"] = median(opening) / median(rawDistinct);
    state.counters["select_all_ms"] = median(selectAll);
    state.counters["select_all_refills"] = refills;
    state.counters["apply_all_first50_ms"] = median(applyAll);
    state.counters["rows_100_customers"] = double(rows);
    state.counters["raw_100_ms"] = median(raw100);
    state.counters["open50_ms"] = median(open50);
    state.counters["walk_ms"] = median(walk);
    state.counters["open50_vs_raw"] = median(open50) / median(raw100);
    state.counters["walk_vs_raw"] = median(walk) / median(raw100);
}

} // namespace

BENCHMARK(BM_SearchWindowBesideRawSqlite)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The shared options the window reads live in a settings folder of the benchmark's own.
    const QByteArray settings = QDir::current().absoluteFilePath(QStringLiteral("bench-settings")).toUtf8();
    setenv("XDG_CONFIG_HOME", settings.constData(), 1);
    QApplication application(argc, argv);
    basGlobals::SharedOptions = std::make_unique<CKelvaneOptions>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
