/*
 * Turns a failed start of libsodium into a SettingsError that the user can read.
 */
#include "settings/Sodium.h"

#include "settings/SettingsError.h"

#include <sodium.h>

namespace settings {

void RequireSodium()
{
    // sodium_init returns 1 when the library is already running, so repeated calls pass.
    if (sodium_init() < 0)
        throw SettingsError(QStringLiteral("The encryption library could not be started, so "
                                           "passwords can neither be saved nor read."));
}

} // namespace settings
