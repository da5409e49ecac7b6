#include "settings/SettingsStore.h"

#include "settings/IniDocument.h"
#include "settings/SettingsError.h"
#include "settings/SettingsFileLock.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <functional>

namespace settings {
namespace {

void RequireName(const QString& name, const QString& kind)
{
    if (name.isEmpty())
        throw SettingsError(QStringLiteral("A setting needs a %1 name.").arg(kind));
}

void RequireSection(const QString& section) { RequireName(section, QStringLiteral("section")); }
void RequireKey(const QString& key) { RequireName(key, QStringLiteral("key")); }

// The file as it is on disk now: nothing is kept between calls, so a change by another
// program shows at once. No file is an empty one.
IniDocument ReadFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return IniDocument::parse(file.readAll());
    if (!file.exists())
        return {};
    throw SettingsError(
        QStringLiteral("The settings file %1 cannot be read: %2").arg(path, file.errorString()));
}

// Read, change and write back under the file's lock. The new file is written beside the old
// one and then takes its place, so a reader sees the old file or the new one, never half of
// one, and a crash leaves the old one. A file with a line that does not parse is left alone
// so that nothing in it is lost.
void Change(const QString& application, const std::function<void(IniDocument&)>& change)
{
    const QString path = SettingsFilePath(application);
    if (!QDir().mkpath(SettingsFolder()))
        throw SettingsError(QStringLiteral("The settings folder %1 cannot be made; nothing was changed.")
                                .arg(SettingsFolder()));
    const SettingsFileLock lock(path);
    IniDocument document = ReadFile(path);
    if (document.damagedLine() != 0)
        throw SettingsError(QStringLiteral("Line %1 of the settings file %2 is neither a [section], a "
                                           "setting (name=value) nor a comment.  Mend or remove that "
                                           "line; nothing was changed.")
                                .arg(document.damagedLine())
                                .arg(path));
    change(document);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document.bytes()) < 0 || !file.commit())
        throw SettingsError(QStringLiteral("The settings file %1 cannot be written: %2; nothing was "
                                           "changed.")
                                .arg(path, file.errorString()));
}

} // namespace

QString SettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Orvanta");
}

QString SettingsFilePath(const QString& application)
{
    if (application.isEmpty() || application.contains(u'/') || application.contains(u'\\'))
        throw SettingsError(QStringLiteral("\"%1\" is not a name of a settings application.")
                                .arg(application));
    return SettingsFolder() + u'/' + application + QStringLiteral(".conf");
}

QString ReadSetting(const QString& application, const QString& section, const QString& key,
                    const QString& defaultText)
{
    RequireSection(section);
    RequireKey(key);
    return ReadFile(SettingsFilePath(application)).value(section, key).value_or(defaultText);
}

void WriteSetting(const QString& application, const QString& section, const QString& key,
                  const QString& text)
{
    WriteSettings(application, section, {{key, text}});
}

void WriteSettings(const QString& application, const QString& section,
                   const QList<SettingEntry>& entries)
{
    RequireSection(section);
    for (const SettingEntry& entry : entries)
        RequireKey(entry.key);
    Change(application, [&](IniDocument& document) {
        for (const SettingEntry& entry : entries)
            document.setValue(section, entry.key, entry.text);
    });
}

void DeleteSection(const QString& application, const QString& section)
{
    RequireSection(section);
    Change(application, [&](IniDocument& document) { document.removeSection(section); });
}

} // namespace settings
