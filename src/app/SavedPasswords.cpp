/*
 * Wraps the reading and the saving of passwords so that a settings error ends in a message box
 * instead of reaching the caller. Other exceptions pass through.
 */
#include "app/SavedPasswords.h"

#include "platform/forms/Prompts.h"
#include "settings/CKelvaneOptions.h"
#include "settings/SettingsError.h"

namespace app {
namespace {

void tell(const settings::SettingsError& error, const QString& consequence)
{
    forms::MsgBox(error.text() + QStringLiteral("  ") + consequence, forms::Buttons::OK,
                  forms::Icon::Exclamation);
}

} // namespace

QString readSavedPassword(const std::function<QString()>& read)
{
    try {
        return read();
    } catch (const settings::SettingsError& error) {
        tell(error, QStringLiteral("Tarvelo goes on without the saved password."));
        // The caller cannot tell this from a password that is really empty, so it needs no error
        // path of its own.
        return {};
    }
}

void saveLoginCredentials(const CKelvaneOptions& options)
{
    try {
        options.SaveLoginCredentials();
    } catch (const settings::SettingsError& error) {
        tell(error, QStringLiteral("The password was not saved."));
    }
}

} // namespace app
