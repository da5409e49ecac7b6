/*
 * Gives the report tests their view of printed output. Saved PDFs go through poppler's
 * command-line tools, and numbers are picked out of the resulting text by their labels. The cache
 * database is opened with a separate engine for each call and closed again before returning. A
 * preview that holds up its caller is handled from a timer, which must be set going before the
 * print starts.
 */
#include "ReportOutput.h"

#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/preview/PreviewWindow.h"
#include "platform/runtime/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A tool that cannot start, takes over 60 seconds or exits non-zero fails the test and yields an
// empty string, which pdfPages turns into 0 and numberAfter into -1.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::shared_ptr<engine::Database> openCache(engine::DBEngine& engine)
{
    const QString path = runtime::MapPath(schema::ReportCacheDatabase);
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        return engine.CreateDatabase(path);
    }
    return engine.OpenDatabase(path);
}

} // namespace

QString pdfText(const QString& pdfPath)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
}

int pdfPages(const QString& pdfPath)
{
    const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
    return pages.match(run(QStringLiteral("pdfinfo"), {pdfPath})).captured(1).toInt();
}

// The label is escaped and the captured run must end in a digit, so "Total quantity: 1,250" gives
// 1250. A result of -1 means no number was found, as distinct from a printed 0.
qint64 numberAfter(const QString& text, const QString& label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(R"(\s+([\d,.\s]*\d))"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return -1;
    return match.captured(1).remove(QRegularExpression(QStringLiteral(R"([,.\s])"))).toLongLong();
}

QStringList cacheTables()
{
    engine::DBEngine engine;
    const auto cache = openCache(engine);
    QStringList tables = cache->TableDefNames();
    cache->Close();
    return tables;
}

void executeInCache(const QString& statement)
{
    engine::DBEngine engine;
    const auto cache = openCache(engine);
    cache->Execute(statement);
    cache->Close();
}

report::PreviewWindow* openPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<report::PreviewWindow*>(w); preview && preview->isVisible())
            return preview;
    }
    return nullptr;
}

void whilePrinting(std::function<void()> check)
{
    // Window events may run before the print begins (a view being built); the check waits
    // for the preview. A print that shows none leaves the check unrun, which the test sees.
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    // Polls every 5 ms and gives up after 2000 misses, about ten seconds. The timer is stopped
    // before check runs, so events handled inside check cannot start it twice, and deleteLater
    // keeps the running lambda alive until it returns.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, check = std::move(check), tries = 0]() mutable {
        if (openPreview()) {
            poll->stop();
            poll->deleteLater();
            check();
        } else if (++tries > 2000) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}
