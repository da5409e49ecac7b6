#pragma once

// The firm's name (schema::CompanyNameIn) in the shipments database at a path. Engine errors
// (file missing, table missing or empty, no permission) reach the caller.

#include <QString>

namespace app {

QString lookUpCompanyName(const QString& databasePath);

} // namespace app
