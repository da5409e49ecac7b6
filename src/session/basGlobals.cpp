#include "session/basGlobals.h"

#include "settings/CKelvaneOptions.h"
#include "platform/engine/DBEngine.h"

#include <cstdlib>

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

void ResetSharedState()
{
    SharedOptions.reset();
    LoginUserName.clear();
    LoginPassword.clear();
    HighlightLineOn = false;
    AutoRefreshOn = false;
    RefreshInterval = 0;
    RefreshPending = false;
    engine::DBEngine& dbEngine = Engine();
    dbEngine.Close();
    dbEngine.setSystemDB({});
    dbEngine.setDefaultUser({});
    dbEngine.setDefaultPassword({});
}

void EndProgram()
{
    // Settings are written as they change and every database change is committed when it
    // is made, so nothing is waiting to be saved.
    std::exit(EXIT_SUCCESS);
}

} // namespace basGlobals
