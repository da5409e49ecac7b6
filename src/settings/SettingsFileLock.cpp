/*
 * Holds an exclusive flock on a file beside the settings file for the life of the object. The
 * constructor ends with an open, locked descriptor or throws, so the destructor can close it
 * without a check, and closing it releases the lock.
 */
#include "settings/SettingsFileLock.h"

#include "settings/SettingsError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace settings {

SettingsFileLock::SettingsFileLock(const QString& settingsFilePath)
{
    const QString lockPath = settingsFilePath + QStringLiteral(".lock");
    descriptor_ = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    int result = descriptor_ < 0 ? -1 : 0;
    // A signal can break off the wait with EINTR; the lock is then asked for again.
    if (result == 0)
        do
            result = ::flock(descriptor_, LOCK_EX);
        while (result != 0 && errno == EINTR);
    if (result != 0) {
        // The reason is taken before close, which may overwrite errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (descriptor_ >= 0)
            ::close(descriptor_);
        throw SettingsError(QStringLiteral("The lock file %1 of the settings cannot be used (%2); "
                                           "nothing was changed.")
                                .arg(lockPath, reason));
    }
}

SettingsFileLock::~SettingsFileLock() { ::close(descriptor_); }

} // namespace settings
