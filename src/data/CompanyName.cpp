/*
 * Opens a forward-only recordset, as one row is all it needs, and copies the value out before
 * closing it; an invalid QVariant means null.
 */
#include "data/CompanyName.h"

#include "data/Schema.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"

namespace schema {

QString CompanyNameIn(engine::Database& database)
{
    const auto companyInfo = database.OpenRecordset(CompanyInfoTable, engine::dbOpenForwardOnly);
    const QVariant companyName = companyInfo->Fields(QStringLiteral("CompanyName")).Value();
    companyInfo->Close();
    return companyName.isValid() ? companyName.toString() : QString();
}

} // namespace schema
