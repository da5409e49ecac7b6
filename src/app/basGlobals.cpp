/*
 * Defines the shared variables with their starting values, and the one engine, which is made on
 * the first call of Engine() and not before.
 */
#include "app/basGlobals.h"

#include "app/settings/CKelvaneOptions.h"
#include "platform/engine/DBEngine.h"

namespace basGlobals {

std::unique_ptr<CKelvaneOptions> SharedOptions;
QString LoginUserName;
QString LoginPassword;
bool HighlightLineOn = false;
bool AutoRefreshOn = false;
qint16 RefreshInterval = 0;
bool RefreshPending = false;

engine::DBEngine& Engine()
{
    static engine::DBEngine dbEngine;
    return dbEngine;
}

} // namespace basGlobals
