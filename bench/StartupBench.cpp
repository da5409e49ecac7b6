// Start-up on a large order book beside the 3 000-row demo, in the same run: from the
// login's OK to the Today view shown and the program idle (target: the large book within 3x
// of the demo). Beside it, the steps of start-up that read the book, each beside raw SQLite
// doing the same: the late flagging, the current query, and the Today view with its first
// page. Figures are medians of 5 runs, each on a fresh copy of the book.

#include "BenchBooks.h"

#include "app/TarveloApplication.h"
#include "app/basGlobals.h"
#include "app/frmLoginForm.h"
#include "app/frmMain.h"
#include "data/Schema.h"
#include "data/ShipmentViews.h"
#include "platform/engine/Catalog.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/RecordSource.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Statements.h"
#include "platform/engine/security/Workgroup.h"
#include "platform/engine/sql/Functions.h"
#include "platform/forms/Prompts.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"
#include "settings/CKelvaneOptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double milliseconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return milliseconds(start);
}

constexpr int DemoRows = 3000;
constexpr int LargeRows = 1000000;
const QString Account = QStringLiteral("shipping");

// Every message is answered with its first button and counted: a start-up that shows one
// has gone wrong.
class CountingPrompter final : public forms::Prompter {
public:
    forms::Answer message(const QString& text, forms::Buttons, forms::Icon, const QString&) override
    {
        ++count;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return forms::Answer::OK;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    int count = 0;
};
CountingPrompter* prompter = nullptr;

// A folder with a copy of the book, a workgroup file with the account, and the shared
// options pointing at both.
struct BookFolder {
    explicit BookFolder(int shipments)
    {
        QFile::copy(bench::shipmentBook(shipments), book());
        engine::security::Workgroup::create(workgroup());
        engine::security::Workgroup::open(workgroup()).addUser(Account, Account);
        CKelvaneOptions options;
        options.setDatabaseName(book());
        options.setSystemDatabase(workgroup());
        options.setAdminUserName(QStringLiteral("Admin"));
        options.setAdminUserPwd(QString());
    }
    QString book() const { return folder.filePath(QStringLiteral("shipments.db")); }
    QString workgroup() const { return folder.filePath(QStringLiteral("workgroup.db")); }
    QTemporaryDir folder;
};

// Types the account into the login dialog once it shows and presses OK; the clock starts there.
class LoginAtOnce final : public QObject {
public:
    explicit LoginAtOnce(Clock::time_point* pressed) : pressed_(pressed) { qApp->installEventFilter(this); }
    ~LoginAtOnce() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<frmLoginForm*>(watched);
        if (dialog && event->type() == QEvent::Show) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, dialog, [this, dialog] {
                dialog->txtUserName->setText(Account);
                dialog->txtPassword->setText(Account);
                *pressed_ = Clock::now();
                dialog->cmdOK->click();
            });
        }
        return false;
    }

private:
    Clock::time_point* pressed_;
};

// From the login's OK until the Today view is shown and no event waits.
double startUp(int shipments)
{
    const BookFolder folder(shipments);
    Clock::time_point pressed;
    LoginAtOnce login(&pressed);
    basGlobals::MainForm().load();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const double elapsed = milliseconds(pressed);
    basGlobals::CloseProgram();
    return elapsed;
}

void BM_StartUpBesideTheDemo(benchmark::State& state)
{
    startUp(DemoRows);   // fonts, styles and the books' pages in the file cache
    double demo = 0, large = 0;
    for (auto _ : state) {
        demo = startUp(DemoRows);
        large = startUp(LargeRows);
    }
    state.counters["demo_rows"] = DemoRows;
    state.counters["large_rows"] = LargeRows;
    state.counters["demo_ms"] = demo;
    state.counters["large_ms"] = large;
    state.counters["large_vs_demo"] = large / demo;
    state.counters["messages"] = prompter->count;
}

// --- the steps, beside raw SQLite ---------------------------------------------------------

struct Raw {
    explicit Raw(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        engine::sql::registerFunctions(db);
    }
    ~Raw() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

// Steps a statement with `today` bound to its parameters, reading every column of up to
// `rows` rows (all of them for -1); for an action statement, inside one write transaction.
qint64 rawRun(sqlite3* db, const QString& sql, qint64 rows = -1)
{
    const QByteArray today = runtime::CanonicalDateText(QDateTime(runtime::Clock::today(), QTime())).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    for (int p = 1; p <= sqlite3_bind_parameter_count(stmt); ++p)
        sqlite3_bind_text(stmt, p, today.constData(), int(today.size()), SQLITE_STATIC);
    const bool writes = !sqlite3_stmt_readonly(stmt);
    if (writes)
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    qint64 read = 0;
    while ((rows < 0 || read < rows) && sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
            else
                benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
        ++read;
    }
    sqlite3_finalize(stmt);
    if (writes)
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return read;
}

void readPage(engine::Recordset& rows)
{
    for (int i = 0; i < 50 && !rows.IsEOF(); ++i, rows.MoveNext())
        for (int f = 0; f < rows.FieldCount(); ++f)
            benchmark::DoNotOptimize(rows.Fields(f).Value());
}

void BM_StartUpStepsBesideRawSqlite(benchmark::State& state)
{
    const int shipments = int(state.range(0));
    const views::ShipmentView& today = views::shipmentView(views::TodayTab);
    struct Step {
        double engine = 0, raw = 0;
    } late, current, todayView;
    qint64 rows = 0;
    for (auto _ : state) {
        const BookFolder engineBook(shipments), rawBook(shipments);
        engine::DBEngine dbEngine;
        const auto db = dbEngine.OpenDatabase(engineBook.book());
        const engine::DatabaseCatalog catalog(*db);
        engine::RecordSource source;
        source.statement = engine::translateStatement(*catalog.savedQuery(schema::SelectCurrentShipmentsQuery), *db);
        const QString todaySql = engine::filtered(source, today.filter, catalog, db->TableDefNames(), {}).selectSql();
        const QString lateSql =
            engine::translateStatement(*catalog.savedQuery(schema::UpdateLateShipmentsQuery), *db).sql;

        late.engine = milliseconds([&] { db->Execute(schema::UpdateLateShipmentsQuery); });
        std::shared_ptr<engine::Recordset> dayRows, view;
        current.engine = milliseconds([&] {
            auto query = db->QueryDefs(schema::SelectCurrentShipmentsQuery);
            query->Parameters(QStringLiteral("ThatDate")).setValue(runtime::Clock::today());
            dayRows = query->OpenRecordset(engine::dbOpenDynaset);
        });
        todayView.engine = milliseconds([&] {
            dayRows->setFilter(today.filter);
            view = dayRows->OpenRecordset(engine::dbOpenDynaset);
            readPage(*view);
        });
        view.reset();
        dayRows.reset();

        const Raw raw(rawBook.book());
        late.raw = milliseconds([&] { rawRun(raw.db, lateSql); });
        current.raw = milliseconds([&] { rawRun(raw.db, source.statement.sql, 1); });
        todayView.raw = milliseconds([&] { rows = rawRun(raw.db, todaySql, 50); });
    }
    state.counters["late_ms"] = late.engine;
    state.counters["late_raw_ms"] = late.raw;
    state.counters["late_vs_raw"] = late.engine / late.raw;
    state.counters["current_ms"] = current.engine;
    state.counters["current_raw_ms"] = current.raw;
    state.counters["current_vs_raw"] = current.engine / current.raw;
    state.counters["today_page_ms"] = todayView.engine;
    state.counters["today_page_raw_ms"] = todayView.raw;
    state.counters["today_page_vs_raw"] = todayView.engine / todayView.raw;
    state.counters["page_rows"] = double(rows);
}

} // namespace

BENCHMARK(BM_StartUpBesideTheDemo)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpStepsBesideRawSqlite)
    ->Arg(DemoRows)->Arg(LargeRows)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Settings of its own, as a fresh user has them.
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        setenv(name, dir.toUtf8().constData(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TarveloApplication application(argc, argv);
    auto counting = std::make_unique<CountingPrompter>();
    prompter = counting.get();
    forms::setPrompter(std::move(counting));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
