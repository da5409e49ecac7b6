#include "app/CompanyNameLookup.h"

#include "app/basGlobals.h"
#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Workspace.h"

namespace app {

QString lookUpCompanyName(const QString& databasePath)
{
    const auto database = basGlobals::Engine().Workspaces(0).OpenDatabase(databasePath);
    const auto companyInfo = database->OpenRecordset(schema::CompanyInfoTable, engine::dbOpenForwardOnly);
    const QVariant companyName = companyInfo->Fields(QStringLiteral("CompanyName")).Value();
    companyInfo->Close();
    database->Close();
    return companyName.isValid() ? companyName.toString() : QString();
}

} // namespace app
