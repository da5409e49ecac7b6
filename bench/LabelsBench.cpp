// 1 000 labels, as one result row x 1 000 copies and as 1 000 rows x 1 copy, each beside its
// yardstick in the same run:
// - filling the labels' cache table, beside plain SQLite inserts of the same rows in one
//   transaction (target: within 2x);
// - the shipment label report to PDF, beside QPdfWriter + QPainter drawing the same texts and
//   the same Zint barcodes directly (target: within 1.5x).

#include "labels/LabelTable.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/report/Barcode.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "platform/report/ReportControl.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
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
    // Empties the table so that a repeated call leaves rows x copies rows and not twice as many.
    // It runs before BEGIN and so commits by itself, within the time charged to the plain side.
    sqlite3_exec(db, "DELETE FROM Plain", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // No columns are named, so the eight values follow the column order of Shape; changing one
    // means changing the other.
    sqlite3_prepare_v2(db, "INSERT INTO Plain VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1, &insert, nullptr);
    for (int row = 0; row < rows; ++row) {
        // Only ShipmentID and this text vary by row: row 0 is shipment 1 with PO-0, the same as in
        // the Source table the other side reads.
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
    // 1 row gives 1 000 copies and 1 000 rows give 1. A count that does not divide 1 000 falls
    // short: 300 rows give 3 copies, 900 labels, while the labels counter still says 1 000.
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
    // BarCode and Plain have the same columns and lie in the same file, so neither side gains from
    // a different table shape or disk location.
    cache->Execute(QStringLiteral("CREATE TABLE Plain %1").arg(QLatin1String(Shape)));
    sqlite3* plain = nullptr;
    sqlite3_open_v2(cachePath.toUtf8().constData(), &plain, SQLITE_OPEN_READWRITE, nullptr);
    // The engine's connection to the same file is still open, so a lock it holds is waited for, up
    // to 5 seconds, instead of failing the insert at once.
    sqlite3_busy_timeout(plain, 5000);

    double fillTime = 0, plainTime = 0;
    for (auto _ : state) {
        // Each pass opens a fresh set outside the timing, so the fill does not depend on where an
        // earlier pass left off and is not charged for this call.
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

// The labels' table of the shipment label, filled with rows x copies labels.
struct LabelBook {
    // Members are made in this order and destroyed in reverse: cachePath needs folder to exist,
    // and the folder is removed only after dbEngine has gone.
    QTemporaryDir folder;
    engine::DBEngine dbEngine;
    QString cachePath = folder.filePath(QStringLiteral("cache.db"));

    explicit LabelBook(int rows)
    {
        const auto data = dbEngine.CreateDatabase(folder.filePath(QStringLiteral("data.db")));
        // Four columns more than Shape: [Job Description], Carrier, ActShipDate and InvoiceNum.
        // The one text makes both Source and BarCode, so the labels' table has every field of the
        // result.
        const char* shape = "(ShipmentID LONG, Customer TEXT(255), CustomerPO TEXT(255), WorkOrder TEXT(255),"
                            " JobNum TEXT(255), [Job Description] TEXT(255), [Customer Part Num] TEXT(255), Quantity LONG,"
                            " Carrier TEXT(255), TruckLineName TEXT(255), ActShipDate DATETIME, InvoiceNum TEXT(255))";
        data->Execute(QStringLiteral("CREATE TABLE Source %1").arg(QLatin1String(shape)));
        // The second argument fills three places, so row 0 becomes shipment 1 with PO-20000,
        // W-20000 and I-20000, and row 999 ends at 20999.
        for (int row = 0; row < rows; ++row)
            data->Execute(QStringLiteral("INSERT INTO Source VALUES (%1, 'Halvorsen Tool & Die', 'PO-%2', 'W-%2', '21013',"
                                         " 'Bracket, Black', 'HTD-48213', 400, 'UPS', 'UPS Ground/Prepaid', #3/4/2026#, 'I-%2')")
                              .arg(row + 1)
                              .arg(20000 + row));
        const auto cache = dbEngine.CreateDatabase(cachePath);
        cache->Execute(QStringLiteral("CREATE TABLE BarCode %1").arg(QLatin1String(shape)));
        const auto result = data->OpenRecordset(QStringLiteral("SELECT * FROM Source ORDER BY ShipmentID"), engine::dbOpenSnapshot);
        labels::fillLabelTable(*cache, labels::LabelTableName, *result, qint16(Labels / rows));
        // Closed so the report and the direct drawing, which open the file by its path, find the
        // finished labels.
        cache->Close();
    }
};

// The same label drawn directly: its texts and its five barcodes at the same places.
void directLabels(const QString& cachePath, const QString& pdf)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(cachePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* rows = nullptr;
    // The select order is what the numbers in text() and code() below refer to. Carrier is left
    // out, so TruckLineName is 8, ActShipDate 9 and InvoiceNum 10.
    sqlite3_prepare_v2(db, "SELECT ShipmentID, Customer, CustomerPO, WorkOrder, JobNum, [Job Description],"
                           " [Customer Part Num], Quantity, TruckLineName, ActShipDate, InvoiceNum FROM BarCode", -1, &rows, nullptr);
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QSizeF(4, 6), QPageSize::Inch));
    writer.setPageMargins(QMarginsF(0.15, 0.15, 0.15, 0.15), QPageLayout::Inch);
    writer.setResolution(1200);
    QPainter painter(&writer);
    // Makes one unit a point: at 1 200 dots per inch a point is 16.67 dots, so the coordinates
    // below can stay in points.
    const double scale = 1200.0 / 72;
    painter.scale(scale, scale);
    bool first = true;
    const auto text = [&](int column) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, column))); };
    while (sqlite3_step(rows) == SQLITE_ROW) {
        // The writer starts on its first page, so a new one is needed only between labels: 999
        // times for 1 000 labels.
        if (!first)
            writer.newPage();
        first = false;
        // The page inside its margins is 3.7 x 5.7 inches, or 266.4 x 410.4 points, and this frame
        // fills it.
        painter.drawRect(QRectF(0, 0, 266, 410));
        painter.drawText(QRectF(6, 14, 128, 14), QStringLiteral("ORVANTA"));
        painter.drawText(QRectF(138, 14, 124, 28), text(1));
        painter.drawText(QRectF(6, 60, 254, 16), text(2));
        painter.drawText(QRectF(6, 136, 254, 16), text(6));
        painter.drawText(QRectF(6, 152, 254, 11), text(5));
        painter.drawText(QRectF(6, 222, 120, 16), text(7));
        painter.drawText(QRectF(138, 222, 124, 16), text(3));
        painter.drawText(QRectF(6, 298, 254, 14), text(8));
        painter.drawText(QRectF(6, 326, 80, 12), text(4));
        painter.drawText(QRectF(92, 326, 80, 12), text(9));
        painter.drawText(QRectF(178, 326, 84, 12), text(10));
        painter.drawText(QRectF(6, 358, 120, 14), text(0));
        const auto code = [&](const QRectF& at, int column) {
            report::drawBarcode(painter, at, QStringLiteral("code128"), text(column));
        };
        code({6, 78, 200, 38}, 2);
        code({6, 164, 200, 38}, 6);
        code({6, 240, 110, 38}, 7);
        code({138, 240, 124, 38}, 3);
        code({138, 350, 124, 40}, 0);
    }
    painter.end();
    sqlite3_finalize(rows);
    sqlite3_close(db);
}

void BM_LabelsToPdf(benchmark::State& state)
{
    // Made before the loop, so filling the table is in neither time; both sides then read the same
    // cache file.
    LabelBook book(int(state.range(0)));
    double reportTime = 0, directTime = 0;
    for (auto _ : state) {
        reportTime = seconds([&] {
            // A new control in each pass, so loading the report file and opening its data count
            // towards the report, as opening the database counts towards the direct drawing.
            report::ReportControl control(book.dbEngine);
            control.setReportFileName(QStringLiteral(TARVELO_RESOURCES "/shipment label.rpt"));
            control.setDataFile(book.cachePath);
            const auto document = control.open();
            if (!document)
                qFatal("%s", qPrintable(control.LastFailure().message));
            report::writePdf(*document, book.folder.filePath(QStringLiteral("labels.pdf")), {});
        });
        directTime = seconds([&] { directLabels(book.cachePath, book.folder.filePath(QStringLiteral("direct.pdf"))); });
    }
    state.counters["labels"] = Labels;
    state.counters["report_ms"] = reportTime * 1000;
    state.counters["direct_ms"] = directTime * 1000;
    state.counters["report_vs_direct"] = reportTime / directTime;
}

} // namespace

// 1 row x 1 000 copies, 1 000 rows x 1 copy.
BENCHMARK(BM_FillLabelTable)->Arg(1)->Arg(Labels)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
// Each repetition calls the function anew and so makes its own LabelBook; the ratio to read is the
// median of the three.
BENCHMARK(BM_LabelsToPdf)->Arg(1)->Arg(Labels)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
