/*
 * Creates the shared options first, since the rest is read from them, and then sets the engine's
 * workgroup file and default account.
 */
#include "app/SharedOptionsSetup.h"

#include "app/CompanyNameLookup.h"
#include "app/SavedPasswords.h"
#include "app/basGlobals.h"
#include "settings/CKelvaneOptions.h"
#include "platform/engine/DBEngine.h"

#include <memory>

namespace app {

void createSharedOptions()
{
    using basGlobals::SharedOptions;
    SharedOptions = std::make_unique<CKelvaneOptions>(lookUpCompanyName);

    const QString systemDatabase = SharedOptions->SystemDatabase();
    if (systemDatabase.isEmpty())
        return;
    engine::DBEngine& dbEngine = basGlobals::Engine();
    dbEngine.setSystemDB(systemDatabase);
    const QString adminUserName = SharedOptions->AdminUserName();
    if (!adminUserName.isEmpty()) {
        dbEngine.setDefaultUser(adminUserName);
        // Only the password goes through the guard: if it cannot be read, the user name stays set
        // with an empty password. Errors from the other options reach the caller.
        dbEngine.setDefaultPassword(readSavedPassword([] { return SharedOptions->AdminUserPwd(); }));
    } else {
        // Admin with an empty password is the engine's customary default account.
        dbEngine.setDefaultUser(QStringLiteral("Admin"));
        dbEngine.setDefaultPassword(QString());
    }
}

} // namespace app
