#include "platform/runtime/Paths.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace runtime {
namespace {

const QRegularExpression driveForm(QStringLiteral("^([A-Za-z]):[\\\\/](.*)$"));
const QRegularExpression uncForm(QStringLiteral("^\\\\\\\\([^\\\\/]+)[\\\\/]([^\\\\/]+)(.*)$"));
const QRegularExpression separators(QStringLiteral("[\\\\/]"));

QString tarveloDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/tarvelo");
}

// How a name with no entry on disk is spelled: lower-case for the mapped drives, so that a
// file made under one spelling is found under the other; as given elsewhere.
enum class NewName { LowerCase, AsGiven };

// The entry of folder whose name equals name but for case: the exact spelling when it
// exists, else the first such entry; the new-name spelling when there is none.
QString spellingOnDisk(const QString& folder, const QString& name, NewName newName)
{
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.contains(name))
        return name;
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return newName == NewName::LowerCase ? name.toLower() : name;
}

// Appends Windows path components to root; "." and ".." are resolved here so that a path
// never leaves its root.
QString underRoot(const QString& root, const QStringList& components, NewName newName = NewName::LowerCase)
{
    QStringList names;
    for (const QString& component : components) {
        if (component.isEmpty() || component == u".")
            continue;
        if (component == u"..") {
            if (!names.isEmpty())
                names.removeLast();
            continue;
        }
        const QString folder = names.isEmpty() ? root : root + u'/' + names.join(u'/');
        names.append(spellingOnDisk(folder, component, newName));
    }
    return names.isEmpty() ? root : root + u'/' + names.join(u'/');
}

} // namespace

QString EntryUnder(const QString& folder, const QString& relativePath)
{
    return underRoot(folder, relativePath.split(separators), NewName::AsGiven);
}

QString MappedDrivesRoot()
{
    return tarveloDataFolder() + QStringLiteral("/drives");
}

bool IsWindowsPath(const QString& path)
{
    return driveForm.match(path).hasMatch() || uncForm.match(path).hasMatch();
}

QString MapPath(const QString& path)
{
    if (const QRegularExpressionMatch drive = driveForm.match(path); drive.hasMatch()) {
        return underRoot(MappedDrivesRoot() + u'/' + drive.captured(1).toLower(),
                         drive.captured(2).split(separators));
    }
    if (const QRegularExpressionMatch unc = uncForm.match(path); unc.hasMatch()) {
        const QStringList components = QStringList{unc.captured(1), unc.captured(2)}
            + unc.captured(3).split(separators);
        return underRoot(tarveloDataFolder() + QStringLiteral("/unc"), components);
    }
    if (path.startsWith(u'/'))
        return path;
    return QString(path).replace(u'\\', u'/');
}

} // namespace runtime
