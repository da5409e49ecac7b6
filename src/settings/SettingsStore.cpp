#include "settings/SettingsStore.h"

#include "settings/SettingsError.h"

#include <QSettings>
#include <QStandardPaths>

#include <functional>

namespace settings {
namespace {

// QSettings takes '/' and '\' as group separators; escaping them, and the escape character
// itself, keeps every section and key name one name that reads back exactly.
QString StoredName(const QString& name, const QString& kind)
{
    if (name.isEmpty())
        throw SettingsError(QStringLiteral("A setting needs a %1 name.").arg(kind));
    QString stored = name;
    return stored.replace(u'%', QStringLiteral("%25"))
        .replace(u'/', QStringLiteral("%2F"))
        .replace(u'\\', QStringLiteral("%5C"));
}

QString StoredSection(const QString& section)
{
    return StoredName(section, QStringLiteral("section"));
}

QString StoredKey(const QString& section, const QString& key)
{
    return StoredSection(section) + u'/' + StoredName(key, QStringLiteral("key"));
}

// A file that cannot be read is not written over, so its other settings survive.
void Change(const QString& application, const std::function<void(QSettings&)>& change)
{
    QSettings store(SettingsFilePath(application), QSettings::IniFormat);
    if (store.status() == QSettings::NoError) {
        change(store);
        store.sync();
    }
    if (store.status() != QSettings::NoError)
        throw SettingsError(QStringLiteral("The settings file %1 cannot be read or written; "
                                           "nothing was changed.")
                                .arg(store.fileName()));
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
    const QSettings store(SettingsFilePath(application), QSettings::IniFormat);
    const QVariant value = store.value(StoredKey(section, key));
    if (!value.isValid())
        return defaultText;
    // Text with commas that another program wrote without quotes reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void WriteSetting(const QString& application, const QString& section, const QString& key,
                  const QString& text)
{
    WriteSettings(application, section, {{key, text}});
}

void WriteSettings(const QString& application, const QString& section,
                   const QList<SettingEntry>& entries)
{
    QList<SettingEntry> stored;
    for (const SettingEntry& entry : entries)
        stored.append({StoredKey(section, entry.key), entry.text});
    Change(application, [&](QSettings& store) {
        for (const SettingEntry& entry : stored)
            store.setValue(entry.key, entry.text);
    });
}

void DeleteSection(const QString& application, const QString& section)
{
    const QString stored = StoredSection(section);
    Change(application, [&](QSettings& store) { store.remove(stored); });
}

} // namespace settings
