#include "FileBuild.h"

#include "CommandError.h"

#include "platform/engine/Connection.h"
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

// A file being replaced must have no connection of another program: its journals are
// removed with it, and a program still writing into a removed log loses its work. Only
// SQLite opens the file here; the exclusive lock tells whether anyone else has it open.
void refuseWhileInUse(const QString& path, const QString& target)
{
    if (!QFileInfo::exists(target))
        return;
    try {
        engine::Connection existing(target, false, false);
        existing.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        existing.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        existing.exec(QStringLiteral("COMMIT"));
    } catch (const engine::EngineError& error) {
        if (error.number() == engine::err::RecordLocked || error.number() == engine::err::FileInUse)
            throw CommandError(QStringLiteral("%1 is in use by another program; close it there first.").arg(path));
        // Not a database SQLite can lock: no program can have a connection to it.
    }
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
    try {
        refuseWhileInUse(path, target);
    } catch (...) {
        removeWithJournals(buildPath);
        throw;
    }
    removeJournals(target);
    if (std::rename(QFile::encodeName(buildPath).constData(), QFile::encodeName(target).constData()) != 0) {
        removeWithJournals(buildPath);
        throw CommandError(QStringLiteral("Could not move the new file to %1.").arg(path));
    }
}

} // namespace admin
