/*
 * Decides which folder holds the program's run-time files and builds full paths inside it. A
 * folder named in the shared settings wins; without one, the choice is between the installed files
 * and the source tree's resources, depending on what exists and where the program runs. Nothing is
 * held here between calls: ProgramFile asks ProgramFolder each time, which reads the setting
 * again.
 */
#include "settings/ProgramFolder.h"

#include "platform/runtime/Paths.h"
#include "settings/SettingsError.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace settings {

const QString ProgramFolderOption = QStringLiteral("ProgramFolder");

namespace {

const QString Kelvane = QStringLiteral("Kelvane");
const QString Options = QStringLiteral("Options");

// The build defines where the installed files lie relative to the program and where the
// build and source trees are.
const QString InstalledFromProgram = QStringLiteral(TARVELO_DATA_FROM_BIN);
const QString BuildTree = QStringLiteral(TARVELO_BUILD_TREE);
const QString SourceResources = QStringLiteral(TARVELO_SOURCE_RESOURCES);

// The '/' added to both sides keeps /work/build2 from counting as inside /work/build, while the
// folder itself does count. A folder that does not exist has an empty canonical path and contains
// nothing.
bool IsWithin(const QString& path, const QString& folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return !canonicalFolder.isEmpty() && (path + u'/').startsWith(canonicalFolder + u'/');
}

QString SharedOptionFolder()
{
    const QString text = ReadSetting(Kelvane, Options, ProgramFolderOption).trimmed();
    if (text.isEmpty())
        return {};
    // Mapped before the check for a full path, so the check applies to the folder that will be
    // used; the message quotes the text as it was set.
    const QString folder = runtime::MapPath(text);
    if (!QDir::isAbsolutePath(folder))
        throw SettingsError(QStringLiteral("The shared option %1 must give the program's folder as a full path, "
                                           "not \"%2\".")
                                .arg(ProgramFolderOption, text));
    return QDir::cleanPath(folder);
}

} // namespace

QString ProgramFolder()
{
    if (const QString shared = SharedOptionFolder(); !shared.isEmpty())
        return shared;
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString installed = QDir::cleanPath(programDir + u'/' + InstalledFromProgram);
    // Outside the build tree the installed folder is returned even if it is missing, so later
    // errors name the place where the files belong.
    if (QFileInfo(installed).isDir() || !IsWithin(programDir, BuildTree))
        return installed;
    return SourceResources;
}

QString ProgramFile(const QString& name)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList names = name.split(separators, Qt::SkipEmptyParts);
    if (names.isEmpty())
        throw SettingsError(QStringLiteral("A file in the program's folder needs a name."));
    // Only a whole part equal to ".." is refused, so "a..b" passes, but "a/../b" does not,
    // although it would end inside the folder.
    if (QDir::isAbsolutePath(name) || runtime::IsWindowsPath(name)
        || names.contains(QStringLiteral("..")))
        throw SettingsError(QStringLiteral("\"%1\" does not name a file in the program's folder %2: the name must "
                                           "lie inside the folder.")
                                .arg(name, ProgramFolder()));
    return runtime::EntryUnder(ProgramFolder(), name);
}

void SetProgramFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        WriteSetting(Kelvane, Options, ProgramFolderOption, {});
        return;
    }
    const QFileInfo info(folder);
    if (!info.isDir())
        throw SettingsError(QStringLiteral("There is no folder %1 to be the program's folder; nothing was changed.")
                                .arg(folder));
    // A relative folder is resolved against the current directory here, because SharedOptionFolder
    // refuses a stored path that is not full.
    WriteSetting(Kelvane, Options, ProgramFolderOption, info.absoluteFilePath());
}

} // namespace settings
