#pragma once

// Password hashes as the workgroup file keeps them: Argon2id strings that carry their own
// salt and cost, so a stored hash never reveals the password and can be checked later.

#include <QString>

namespace engine::security {

// A new "$argon2id$..." string for this password (the empty password included).
QString hashPassword(const QString& password);

// Whether the password matches a hash made by hashPassword; false for any malformed hash.
bool verifyPassword(const QString& hash, const QString& password);

} // namespace engine::security
