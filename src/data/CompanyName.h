#pragma once

// The firm's name as the companion system keeps it in the shipments database: the field
// "CompanyName" of the first row of table "CompanyInfo", empty text when it is null.
// Engine errors (table missing or empty, no permission) reach the caller.

#include <QString>

namespace engine {
class Database;
}

namespace schema {

QString CompanyNameIn(engine::Database& database);

} // namespace schema
