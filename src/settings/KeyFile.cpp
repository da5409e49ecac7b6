/*
 * Loads the user's secret key from its file or makes it from random bytes on first use. The two
 * functions that return a key call RequireSodium first and hold a lock file beside the key while
 * Load or Create runs, so those helpers rely on their caller for both. Problems with the lock, the
 * folder or the key file end in a SettingsError.
 */
#include "settings/KeyFile.h"

#include "settings/SettingsError.h"
#include "settings/SettingsStore.h"
#include "settings/Sodium.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <sodium.h>

namespace settings {
namespace {

// The header states the size as a number of its own; the build stops if it differs from the key
// size of libsodium's secretbox.
static_assert(SecretKeySize == crypto_secretbox_KEYBYTES);

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OthersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
    | QFileDevice::ExeOther;

// Programs that read the key wait while another one is still writing it, and two programs
// making the first key do not each make their own.
class KeyFileLock {
public:
    // Waits up to 10 seconds. The lock lasts as long as this object, so callers keep it in a named
    // variable until the key is read or written.
    explicit KeyFileLock(const QString& path) : lock_(path + QStringLiteral(".lock"))
    {
        if (!lock_.tryLock(10000))
            throw SettingsError(QStringLiteral("The key file %1 stays locked by another "
                                               "program; try again later.")
                                    .arg(path));
    }

private:
    QLockFile lock_;
};

SecretKey Load(const QString& path)
{
    QFile file(path);
    if (file.permissions() & OthersAccess)
        throw SettingsError(
            QStringLiteral("The key file %1 can be read or changed by other users, so it is not "
                           "used.  Make it private (chmod 600) or delete it; passwords saved "
                           "with it must then be entered again.")
                .arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw SettingsError(
            QStringLiteral("The key file %1 cannot be read: %2").arg(path, file.errorString()));
    SecretKey key;
    const auto size = qint64(SecretKeySize);
    // The size must match exactly; a longer file is refused too, not cut to its first 32 bytes.
    if (file.size() != size || file.read(reinterpret_cast<char*>(key.data()), size) != size)
        throw SettingsError(
            QStringLiteral("The key file %1 is damaged: it holds %2 bytes where a key has %3.  "
                           "Delete it; passwords saved with it must then be entered again.")
                .arg(path)
                .arg(file.size())
                .arg(size));
    return key;
}

SecretKey Create(const QString& path)
{
    SecretKey key;
    randombytes_buf(key.data(), SecretKeySize);
    QFile file(path);
    const auto size = qint64(SecretKeySize);
    // NewOnly refuses to overwrite an existing file, and the permissions are given to open() so
    // that the file has them from the start. The flush makes a failed write show here, not
    // unnoticed at closing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly)
        || file.write(reinterpret_cast<const char*>(key.data()), size) != size || !file.flush()) {
        // Taken before remove(), which resets the file's error.
        const QString reason = file.errorString();
        file.remove();
        throw SettingsError(
            QStringLiteral("The key file %1 cannot be made: %2").arg(path, reason));
    }
    return key;
}

// The folder needs the execute right for its owner to reach files in it. An existing folder has
// its permissions set again on every call.
void MakePrivateFolder(const QString& folder)
{
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, OwnerOnly | QFileDevice::ExeOwner))
        throw SettingsError(
            QStringLiteral("The folder %1 for the key file cannot be made private.").arg(folder));
}

} // namespace

SecretKey::~SecretKey()
{
    // A plain memset before the memory goes could be optimised away; sodium_memzero is not. Each
    // copy of a key wipes its own bytes.
    sodium_memzero(bytes_.data(), bytes_.size());
}

QString DefaultKeyFilePath()
{
    return SettingsFolder() + QStringLiteral("/protection.key");
}

std::optional<SecretKey> ReadKeyFile(const QString& path)
{
    RequireSodium();
    // Checked before locking, because the folder the lock file would go in may not exist yet and
    // reading should not make it.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const KeyFileLock lock(path);
    return Load(path);
}

SecretKey ReadOrCreateKeyFile(const QString& path)
{
    RequireSodium();
    // The folder comes first, since the lock file is made in it. Whether the key exists is asked
    // only under the lock, so a program that waited loads the key the other one has just made.
    MakePrivateFolder(QFileInfo(path).absolutePath());
    const KeyFileLock lock(path);
    return QFileInfo::exists(path) ? Load(path) : Create(path);
}

} // namespace settings
