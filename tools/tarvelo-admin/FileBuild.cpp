#include "FileBuild.h"

#include "CommandError.h"

#include "platform/runtime/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace admin {

namespace {

// The files SQLite may keep beside a database file.
void removeJournals(const QString& path)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

void removeWithJournals(const QString& path)
{
    QFile::remove(path);
    removeJournals(path);
}

} // namespace

void checkWritable(const QString& path, Existing existing)
{
    const QFileInfo target(runtime::MapPath(path));
    if (existing == Existing::Refuse && target.exists())
        throw CommandError(QStringLiteral("%1 exists already; give --force to replace it.").arg(path));
    if (!target.absoluteDir().exists())
        throw CommandError(QStringLiteral("The folder of %1 does not exist.").arg(path));
}

void buildFile(const QString& path, Existing existing,
               const std::function<void(const QString& buildPath)>& build)
{
    checkWritable(path, existing);
    const QString target = runtime::MapPath(path);
    const QString buildPath = target + QStringLiteral(".building");
    removeWithJournals(buildPath);
    try {
        build(buildPath);
    } catch (...) {
        removeWithJournals(buildPath);
        throw;
    }
    // Journals of a file being replaced must not be applied to the new one.
    removeJournals(target);
    if (std::rename(QFile::encodeName(buildPath).constData(), QFile::encodeName(target).constData()) != 0) {
        removeWithJournals(buildPath);
        throw CommandError(QStringLiteral("Could not move the new file to %1.").arg(path));
    }
}

} // namespace admin
