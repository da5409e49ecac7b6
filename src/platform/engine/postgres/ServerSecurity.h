#pragma once

// Accounts and rights of a database on the server, with the meanings and error numbers of
// the workgroup file (security::Workgroup) and of the file's rights (security::Rights).
//
// - Accounts are roles named as ServerRoles.h says: a user is a LOGIN role, a group a
//   NOLOGIN role, membership a role membership whose privileges the member inherits. The
//   names as they were given are kept in the table tv_accounts, which everyone may read.
//   Passwords reach the server only as SCRAM verifiers made here, never as clear text.
// - Rights are privileges: open is CONNECT on the database (which PUBLIC no longer has);
//   read, insert, update and delete are SELECT, INSERT, UPDATE and DELETE on a table or on
//   the view a saved query is; "*" is every table and view there is (but the engine's own
//   "tv_" tables) and every one the owner role makes later (default privileges).
// - The database's owner role owns its tables and views; it makes and removes the accounts'
//   roles only through the functions of AccountFunctions.h, which touch no other roles.
//   administer is membership of the administrators role, which may become the owner but
//   does not inherit its privileges: as on the file, administering gives no right on rows.
//   Accounts, rights and the design are changed as the owner (SET ROLE), so an account may
//   change them exactly when it may administer, and every grant has the same grantor.
//
// A refusal by the server (42501) is 3033 in the file's words (security/Refusals.h).

#include "platform/engine/postgres/Connection.h"
#include "platform/engine/security/RightsMap.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace engine::postgres {

// Opens the database a server name names as the login dialog's account: its role and its
// password go to the server (over TLS when the name asks for it: sslmode). A wrong name or
// password is 3029; an account that may not open the database 3033, as on the file.
std::unique_ptr<Connection> signIn(const QString& serverName, const QString& account, const QString& password,
                                   const ConnectionOptions& options = {});

// A server error in the file's words: a refusal (42501) to read or change rows of the
// table or saved query `object` (right: one of Rights::Read, Insert, Update, Delete) is 3033
// "No permission to read 'Shipments'."; any other error stays as it is.
ServerError inFileWords(const ServerError& error, unsigned right, const QString& object);

class ServerSecurity {
public:
    // The accounts and rights of the database the connection is open on.
    explicit ServerSecurity(Connection& connection);

    // Makes the database ready to carry accounts: the owner, administrators and accounts
    // roles, the functions that make accounts, the tables and views there are given to the
    // owner, CONNECT taken from PUBLIC. Run it after the tables and views are made (or make
    // them with changeDesign afterwards); it runs again harmlessly. Needs a superuser.
    void prepare();

    QString database() const { return database_; }
    QString administratorRole() const;
    QString ownerRole() const;

    // As security::Workgroup: each change is one transaction (a savepoint inside one).
    // Empty names and user/group mix-ups raise 3001, names already taken (by a user or a
    // group) 3204, unknown accounts 3265; an account that may not administer 3033.
    // An empty password leaves the user without one: it cannot sign in until it has one.
    void addUser(const QString& name, const QString& password);
    void addGroup(const QString& name);
    void addMember(const QString& user, const QString& group);
    void removeMember(const QString& user, const QString& group);
    // Any account may change its own password; others' only an administrator.
    void setPassword(const QString& user, const QString& password);
    // Removes a user or group with its memberships and rights.
    void removeAccount(const QString& name);

    bool hasAccount(const QString& name) const;
    // The names as they were given, in the order of their case-folded forms.
    QStringList users() const;
    QStringList groups() const;
    // The user's own name, then its groups.
    QStringList accountsFor(const QString& user) const;

    // As security::Rights: the object is "" for the database (open, administer), "*" for
    // every table and saved query, or one of them (read, update, insert, delete), matched
    // without regard to case; rights that mean nothing on the object are left aside.
    // 3001 for an empty account or no right, 3265 for an unknown account or object, 3033
    // for an account that may not administer.
    void grant(const QString& account, const QString& object, unsigned rights);
    void revoke(const QString& account, const QString& object, unsigned rights);
    // The rights granted to the account itself on the object (not those of its groups).
    unsigned rightsOf(const QString& account, const QString& object) const;

    // Whether the database was prepared to carry accounts (prepare()): its owner role exists.
    bool carriesAccounts() const;

    // Runs a change of the design (tables, saved queries' views) in a transaction as the
    // owner role, so that what it makes belongs to the owner and "*" rights reach it; 3033
    // for an account that may not administer. On a database that carries no accounts the
    // signed-in role makes the change itself, and its own privileges judge it.
    void changeDesign(const std::function<void()>& change);

    // What the signed-in account may do here, its groups' rights included: "" holds open
    // and administer, each table and view its own rights. Always defined.
    security::RightsMap signedInRights() const;

private:
    struct Object {
        QString name;   // as the server has it
        QString kind;   // pg_class.relkind
    };
    QString roleOf(const QString& account) const;
    void addRole(const QString& name, bool mayLogIn, const QVariant& verifier);
    void setMember(const QString& memberRole, const QString& groupRole, bool belongs);
    // The names of the database's accounts whose roles (r, of pg_roles) meet the condition,
    // which uses `role`, when given, as $2.
    QStringList namesOf(const QString& condition, const QString& role = {}) const;
    // The account's role, which must exist: 3265 otherwise, 3001 when it is not of the kind.
    enum class Kind { Any, User, Group };
    QString existingRole(const QString& account, Kind kind) const;
    std::vector<Object> objects() const;
    Object existingObject(const QString& name) const;
    // Runs `change` in a transaction as the owner role; a refusal is 3033 `refusal`.
    void asAdministrator(const QString& refusal, const std::function<void()>& change);
    void changeRights(const QString& account, const QString& object, unsigned rights, bool granting);

    Connection& connection_;
    QString database_;
};

} // namespace engine::postgres
