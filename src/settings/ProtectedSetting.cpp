/*
 * Puts ProtectedValue between callers and the settings store: writing seals the clear text before
 * WriteSetting gets it, and reading opens whatever ReadSetting returns.
 */
#include "settings/ProtectedSetting.h"

#include "settings/ProtectedValue.h"
#include "settings/SettingsStore.h"

namespace settings {

QString ReadProtectedSetting(const QString& application, const QString& section,
                             const QString& key)
{
    return ProtectedValue().open(ReadSetting(application, section, key));
}

void WriteProtectedSetting(const QString& application, const QString& section,
                           const QString& key, const QString& clearText)
{
    WriteSetting(application, section, key, ProtectedValue().seal(clearText));
}

} // namespace settings
