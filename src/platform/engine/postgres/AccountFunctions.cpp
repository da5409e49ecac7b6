/*
 * Builds the SQL that installs the account functions, and runs none of it. A table holds the parts
 * in which the functions differ, and one loop turns each row into four statements: create, change
 * of owner, revoke, grant. They must run in list order, since the last three name the function the
 * first one makes. The guard precedes every body and reads `account_role`, so each row has to
 * declare that parameter.
 */
#include "platform/engine/postgres/AccountFunctions.h"

#include "platform/engine/sql/Translator.h"

namespace engine::postgres {

namespace {

// Each refuses a role that is not an account of the database it runs in: named, as
// ServerRoles names them, after the database, a '/' and the account. It runs with no
// search path but the catalog's, so that nothing made in a schema can stand in for what
// it calls.
const char* const Guard = R"sql(
  IF NOT (starts_with(account_role, current_database() || '/') AND length(account_role) > length(current_database()) + 1) THEN
    RAISE EXCEPTION 'The role "%" is not an account of this database.', account_role USING ERRCODE = 'insufficient_privilege';
  END IF;)sql";

// `signature` has the types alone, as ALTER, REVOKE and GRANT take it; `parameters` has names and
// types for CREATE. Both must give the same types in the same order, or the later statements miss
// the function just created.
struct Function {
    const char* signature;
    const char* parameters;
    const char* body;
    bool forEveryone = false;   // or for the owner alone
};

// A null verifier goes through coalesce() to the bare word NULL, and PASSWORD NULL takes the
// password away. The own-password function compares with session_user because inside SECURITY
// DEFINER current_user is the function's owner.
const Function Functions[] = {
    {"tv_create_account(text, boolean, text)", "account_role text, may_log_in boolean, verifier text", R"sql(
  EXECUTE format('CREATE ROLE %I %s INHERIT', account_role, CASE WHEN may_log_in THEN 'LOGIN' ELSE 'NOLOGIN' END);
  IF verifier IS NOT NULL THEN
    EXECUTE format('ALTER ROLE %I PASSWORD %L', account_role, verifier);
  END IF;)sql"},
    {"tv_set_account_password(text, text)", "account_role text, verifier text", R"sql(
  EXECUTE format('ALTER ROLE %I PASSWORD %s', account_role, coalesce(quote_literal(verifier), 'NULL'));)sql"},
    {"tv_set_account_member(text, text, boolean)", "account_role text, group_role text, belongs boolean", R"sql(
  IF NOT (group_role = current_database() || ' administrators'
          OR (starts_with(group_role, current_database() || '/') AND length(group_role) > length(current_database()) + 1)) THEN
    RAISE EXCEPTION 'The role "%" is not a group of this database.', group_role USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF belongs THEN
    EXECUTE format('GRANT %I TO %I', group_role, account_role);
  ELSE
    EXECUTE format('REVOKE %I FROM %I', group_role, account_role);
  END IF;)sql"},
    {"tv_drop_account(text)", "account_role text", R"sql(
  EXECUTE format('DROP ROLE %I', account_role);)sql"},
    {"tv_set_own_password(text, text)", "account_role text, verifier text", R"sql(
  IF account_role <> session_user THEN
    RAISE EXCEPTION 'The role "%" is not the one signed in.', account_role USING ERRCODE = 'insufficient_privilege';
  END IF;
  EXECUTE format('ALTER ROLE %I PASSWORD %s', account_role, coalesce(quote_literal(verifier), 'NULL'));)sql",
     true},
};

} // namespace

QStringList accountFunctionStatements(const QString& maker, const QString& owner)
{
    QStringList statements;
    for (const Function& function : Functions) {
        // "tv_drop_account(text)" gives "tv_drop_account".
        const QString name = QString::fromLatin1(function.signature).section(u'(', 0, 0);
        statements << QStringLiteral("CREATE OR REPLACE FUNCTION %1(%2) RETURNS void LANGUAGE plpgsql SECURITY DEFINER "
                                     "SET search_path = pg_catalog AS $body$\nBEGIN%3%4\nEND\n$body$")
                          .arg(name, QLatin1String(function.parameters), QLatin1String(Guard), QLatin1String(function.body));
        const QString signature = QLatin1String(function.signature);
        // SECURITY DEFINER runs a body with the rights of the function's owner, so this makes it
        // act as `maker`.
        statements << QStringLiteral("ALTER FUNCTION %1 OWNER TO %2").arg(signature, sql::quoteIdentifier(maker));
        // PostgreSQL lets PUBLIC execute a new function, so this has to come before the grant.
        statements << QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(signature);
        statements << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2")
                          .arg(signature, function.forEveryone ? QStringLiteral("PUBLIC") : sql::quoteIdentifier(owner));
    }
    return statements;
}

} // namespace engine::postgres
