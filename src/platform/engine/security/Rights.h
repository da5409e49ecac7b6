#pragma once

// Rights kept inside a database file, in the table tv_rights(account, object, rights):
// account and object compare without regard to case; object "" is the database itself and
// "*" every table and saved query. The table appears with the first grant; from then on the
// database is guarded, and an account without rows may do nothing (revoking every right
// does not open the file to everyone again).
//
// When an Authorizer guards the connection, call these inside its TrustedScope. Whether the
// signed-in account may change rights (Administer on "") is the caller's check.

#include "platform/engine/security/RightBits.h"
#include "platform/engine/security/RightsMap.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace engine::security::Rights {

// The rights of these accounts (a user and its groups) on the database, or on the file
// attached under `schema`.
RightsMap load(sqlite3* db, const QStringList& accounts, const QString& schema = QStringLiteral("main"));

// Adds rights to the account's rights on the object. 3001 for an empty account or no right.
void grant(sqlite3* db, const QString& account, const QString& object, unsigned bits);
// Takes rights away; the row goes when nothing is left.
void revoke(sqlite3* db, const QString& account, const QString& object, unsigned bits);

} // namespace engine::security::Rights
