#pragma once

// The server roles of a database's accounts. Accounts match without regard to case, so a
// role carries the account's case-folded name; the database's name in front of it keeps the
// accounts of two databases on one server apart: the account "Clerk One" of the database
// "shipments" signs in as the role "shipments/clerk one". The database's tables and views
// belong to the role "shipments owner", and the accounts that may administer are members of
// "shipments administrators"; the role "shipments accounts" makes the accounts' roles (no
// '/' in any of them: no account's role can take their names).
//
// Role names are never folded by the server: they always travel quoted. A name longer than
// the server keeps (63 bytes) would be cut short and could meet another one, so it is
// refused.

#include <QString>

namespace engine::postgres {

// 3001 for an empty account name, one beginning or ending with a space, or a role name too
// long for the server; 3001 too for a database name with '/' in it.
QString accountRole(const QString& database, const QString& account);
QString administratorRole(const QString& database);
QString ownerRole(const QString& database);
QString accountMakerRole(const QString& database);
// The account a role of the database belongs to (case-folded); empty for another role.
QString accountOfRole(const QString& database, const QString& role);

// The database a server name (see isServerName) opens.
QString databaseIn(const QString& serverName);
// The role the login dialog's account signs in as on the database the name opens.
QString loginRole(const QString& serverName, const QString& account);

} // namespace engine::postgres
