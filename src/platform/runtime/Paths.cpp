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

// The entry of folder whose name equals name but for case: the exact spelling when it
// exists, else the first such entry; a lower-case name when there is none.
QString spellingOnDisk(const QString& folder, const QString& name)
{
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.contains(name))
        return name;
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name.toLower();
}

// Appends Windows path components to root; "." and ".." are resolved here so that a path
// never leaves its root.
QString underRoot(const QString& root, const QStringList& components)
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
        names.append(spellingOnDisk(folder, component));
    }
    return names.isEmpty() ? root : root + u'/' + names.join(u'/');
}

} // namespace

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
