#include "FileBuild.h"

#include "CommandError.h"

#include "platform/engine/DatabaseFile.h"
#include "platform/runtime/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace admin {

namespace {

// A file being replaced must have no connection of another program: its journals are
// removed with it, and a program still writing into a removed log loses its work.
void refuseWhileInUse(const QString& path, const QString& target)
{
    if (QFileInfo::exists(target) && engine::isDatabaseInUse(target))
        throw CommandError(QStringLiteral("%1 is in use by another program; close it there first.").arg(path));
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
    engine::removeDatabaseFile(buildPath);
    try {
        build(buildPath);
    } catch (...) {
        engine::removeDatabaseFile(buildPath);
        throw;
    }
    // Journals of a file being replaced must not be applied to the new one.
    try {
        refuseWhileInUse(path, target);
    } catch (...) {
        engine::removeDatabaseFile(buildPath);
        throw;
    }
    engine::removeJournals(target);
    if (std::rename(QFile::encodeName(buildPath).constData(), QFile::encodeName(target).constData()) != 0) {
        engine::removeDatabaseFile(buildPath);
        throw CommandError(QStringLiteral("Could not move the new file to %1.").arg(path));
    }
}

} // namespace admin
