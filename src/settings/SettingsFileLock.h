#pragma once

// Held around every read-modify-write of a settings file, so that programs changing
// different keys of one file at the same time lose none of them. It is an advisory lock on
// "<file>.lock", a file of its own that stays: the settings file itself is replaced on
// every write, so a lock on it would not outlive the write. The system releases the lock
// when the holder ends, however it ends.

#include <QString>

namespace settings {

class SettingsFileLock {
public:
    // Waits while another program holds the lock.
    explicit SettingsFileLock(const QString& settingsFilePath);
    ~SettingsFileLock();
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

private:
    int descriptor_ = -1;
};

} // namespace settings
