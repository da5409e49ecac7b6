/*
 * Opens the database in the engine's first workspace just long enough to read the name, and closes
 * it before the name is returned.
 */
#include "app/CompanyNameLookup.h"

#include "app/basGlobals.h"
#include "data/CompanyName.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Workspace.h"

namespace app {

QString lookUpCompanyName(const QString& databasePath)
{
    const auto database = basGlobals::Engine().Workspaces(0).OpenDatabase(databasePath);
    const QString companyName = schema::CompanyNameIn(*database);
    database->Close();
    return companyName;
}

} // namespace app
