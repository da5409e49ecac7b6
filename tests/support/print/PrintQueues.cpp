/*
 * Follows a print job from its title to the PDF it became and looks inside that PDF. A test takes
 * a title from uniqueJobTitle and prints under it, and waitForJob then polls the queue's folder
 * until a finished file has that title in its name. The path goes on to the functions that decode,
 * count or render pages, which start command-line programs through run().
 */
#include "PrintQueues.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace printqueues {

namespace {

// Blocks for up to 60 seconds and hands back standard output alone; the exit code is not looked
// at.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// cups-pdf writes the file in place; a complete PDF ends with its %%EOF marker.
bool complete(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 8)
        return false;
    // The marker stands at the very end, so the last 32 bytes are enough: a file of 1000 bytes is
    // read from byte 968.
    file.seek(file.size() - std::min<qint64>(file.size(), 32));
    return file.readAll().contains("%%EOF");
}

} // namespace

QString outputFolder(const QString& queue)
{
    const QString root = qEnvironmentVariable("TARVELO_PRINT_OUTPUT", QStringLiteral("/var/spool/tarvelo-print"));
    return QDir(root).filePath(queue);
}

QStringList jobFiles(const QString& queue)
{
    QStringList files;
    const QDir folder(outputFolder(queue));
    // QDir::Time puts the newest first, and Reversed turns that into oldest first.
    for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
        files << info.absoluteFilePath();
    return files;
}

QString uniqueJobTitle(const QString& stem)
{
    // The process id separates programs and the counter separates jobs within one: "label" in
    // process 4242 gives "label-4242-1", then "label-4242-2".
    static int printed = 0;
    return QStringLiteral("%1-%2-%3").arg(stem).arg(QCoreApplication::applicationPid()).arg(++printed);
}

QString waitForJob(const QString& queue, const QString& title)
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        for (const QString& file : jobFiles(queue)) {
            if (QFileInfo(file).fileName().contains(title) && complete(file))
                return file;
        }
        QThread::msleep(100);
    }
    return {};
}

QStringList decodeBarcodes(const QString& pdfPath)
{
    QTemporaryDir pages;
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-gray"),
                                     QStringLiteral("-png"), pdfPath, pages.filePath(QStringLiteral("page"))});
    QStringList images;
    // pdftoppm pads its page numbers with zeros, so the order by name is the order of the pages.
    for (const QFileInfo& info : QDir(pages.path()).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        images << info.absoluteFilePath();
    if (images.isEmpty())
        return {};
    QStringList codes;
    for (const QString& image : images)
        codes << run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), image}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return codes;
}

int pageCount(const QString& pdfPath)
{
    // Multiline lets ^ match at the start of any line of pdfinfo's output. Without a match the
    // captured text is empty and the count becomes 0.
    static const QRegularExpression pages(QStringLiteral(R"(^Pages:\s+(\d+))"), QRegularExpression::MultilineOption);
    return pages.match(run(QStringLiteral("pdfinfo"), {pdfPath})).captured(1).toInt();
}

QStringList renderPages(const QString& pdfPath, const QString& outputStem, int lastPage)
{
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-l"),
                                     QString::number(lastPage), QStringLiteral("-png"), pdfPath, outputStem});
    const QFileInfo stem(outputStem);
    QStringList images;
    // Takes each PNG whose name begins with the stem, so images left there under the same stem
    // would be listed too.
    for (const QFileInfo& info : QDir(stem.absolutePath()).entryInfoList({stem.fileName() + QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        images << info.absoluteFilePath();
    return images;
}

} // namespace printqueues
