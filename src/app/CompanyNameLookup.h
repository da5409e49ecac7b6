#pragma once

// The firm's name as the companion system keeps it in the shipments database: the field
// "CompanyName" of the first row of table "CompanyInfo", empty text when it is null.
// Engine errors (file missing, table missing or empty, no permission) reach the caller.

#include <QString>

namespace app {

QString lookUpCompanyName(const QString& databasePath);

} // namespace app
