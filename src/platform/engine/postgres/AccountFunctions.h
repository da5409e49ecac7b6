#pragma once

// The server functions through which a database's administrators make and remove its
// accounts. Making roles needs CREATEROLE, which on this server reaches every role of every
// database; so only a role nobody can become holds it, and it owns these functions, which
// touch nothing but the roles of their own database's accounts (and membership of its
// administrators role), and which only the database's owner role may call (but the last):
//
//   tv_create_account(role, may_log_in, verifier)   verifier null: no password
//   tv_set_account_password(role, verifier)          verifier null: no password
//   tv_set_account_member(member, group, belongs)    group: an account or the administrators
//   tv_drop_account(role)
//   tv_set_own_password(role, verifier)             every account, for its own role alone
//
// Any other role is refused with 42501.

#include <QStringList>

namespace engine::postgres {

// The statements that make (or replace) the functions, owned by `maker` and to be called
// by `owner` alone (both roles exist). Run them as a superuser.
QStringList accountFunctionStatements(const QString& maker, const QString& owner);

} // namespace engine::postgres
