#pragma once

// The per-user settings store: application, section and key, each key holding a text.
// Each application is one INI file in the user's configuration folder, shared by every
// Orvanta program of this user on this machine ("Kelvane" with the companion system).
// Every read reads the file as it is on disk at that moment; every write replaces the file
// whole, under a lock that other writers of the store wait for (see IniDocument for the
// file's form and SettingsFileLock for the lock).
// Empty names, and application names with a path separator, raise SettingsError: they are
// mistakes in the calling code, and storing them would hit other keys or files.

#include <QList>
#include <QString>

namespace settings {

struct SettingEntry {
    QString key;
    QString text;
};

// <configuration folder>/Orvanta, where every application file lives.
QString SettingsFolder();
QString SettingsFilePath(const QString& application);

// The stored text, or defaultText when the key or its section is absent. A stored empty
// text is returned as empty text.
QString ReadSetting(const QString& application, const QString& section, const QString& key,
                    const QString& defaultText = {});
void WriteSetting(const QString& application, const QString& section, const QString& key,
                  const QString& text);
// Writes every entry in one save of the file: either all of them are stored or none.
void WriteSettings(const QString& application, const QString& section,
                   const QList<SettingEntry>& entries);
// Removes the section with all its keys; an absent section is not an error.
void DeleteSection(const QString& application, const QString& section);

} // namespace settings
