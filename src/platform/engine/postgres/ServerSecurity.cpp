/*
 * Keeps the accounts and rights of a database on a PostgreSQL server: users and groups are server
 * roles, rights are the server's own grants, and the server's refusals come back in the engine's
 * words. prepare() makes the owner role, the administrators' role and the account functions and
 * hands the tables and views to the owner; the later changes rest on that. Changes to accounts and
 * rights go through asAdministrator(), which takes on the owner role inside one transaction,
 * except that users may change their own password directly. Rights are read from the server's
 * catalogues at each call.
 */
#include "platform/engine/postgres/ServerSecurity.h"

#include "platform/engine/postgres/AccountFunctions.h"
#include "platform/engine/postgres/ServerRoles.h"
#include "platform/engine/postgres/WriteTransaction.h"
#include "platform/engine/security/Names.h"
#include "platform/engine/security/Refusals.h"
#include "platform/engine/security/RightBits.h"
#include "platform/engine/sql/Functions.h"
#include "platform/engine/sql/Translator.h"

#include <QHash>

#include <libpq-fe.h>

#include <array>
#include <utility>

namespace engine::postgres {

namespace R = security::Rights;
using sql::quoteIdentifier;

namespace {

// The object name that stands for all tables and views. A grant on it covers the present ones,
// apart from the engine's own, and through default privileges those the owner makes later.
const QString EveryObject = QStringLiteral("*");
// SQLSTATE insufficient_privilege. Errors with this state are turned into err::NoPermission here;
// other states pass through unchanged.
const QString InsufficientPrivilege = QStringLiteral("42501");
const QString DuplicateObject = QStringLiteral("42710");

// The rights that can be granted on a table or view. Open and Administer belong to the database as
// a whole and are handled apart in changeRights().
constexpr unsigned RowRights = R::Read | R::Update | R::Insert | R::Delete;

// The privileges the rights on rows are.
const std::array<std::pair<R::Bit, const char*>, 4> Privileges{{
    {R::Read, "SELECT"},
    {R::Update, "UPDATE"},
    {R::Insert, "INSERT"},
    {R::Delete, "DELETE"},
}};

QString accountsRefusal() { return QStringLiteral("No permission to change the accounts of this database."); }

// Read | Insert gives "SELECT, INSERT", in the order of Privileges. Rights without a row privilege
// leave an empty text, which would break a GRANT, so changeRights() checks for row rights first.
QString privilegesOf(unsigned rights)
{
    QStringList names;
    for (const auto& [bit, name] : Privileges)
        if (rights & bit)
            names << QLatin1String(name);
    return names.join(QStringLiteral(", "));
}

// The reverse of privilegesOf() for one name. A privilege the engine has no right for, such as
// TRUNCATE, gives 0 and so adds nothing in rightsIn().
unsigned rightOfPrivilege(const QString& privilege)
{
    for (const auto& [bit, name] : Privileges)
        if (privilege == QLatin1String(name))
            return bit;
    return 0;
}

// The engine's own tables carry no rights of accounts; the engine reads them itself.
bool isEngineObject(const QString& name)
{
    return name.startsWith(QLatin1String("tv_"), Qt::CaseInsensitive);
}

// The rows of a statement with its values bound.
std::vector<std::vector<QVariant>> rowsOf(Connection& connection, const QString& sql,
                                          const std::vector<QVariant>& values = {})
{
    // The whole result is copied out and the statement is gone on return, so callers may run
    // further statements while they walk the rows.
    PreparedStatement statement(connection, sql);
    statement.bindAll(values);
    std::vector<std::vector<QVariant>> rows;
    while (statement.step()) {
        std::vector<QVariant>& row = rows.emplace_back();
        for (int i = 0; i < statement.columnCount(); ++i)
            row.push_back(statement.column(i));
    }
    return rows;
}

// What the role holds of the privileges in the rows (privilege names).
unsigned rightsIn(const std::vector<std::vector<QVariant>>& rows)
{
    // The bits are ORed, so a privilege listed twice, say from two grantors, counts once, and no
    // rows mean no rights.
    unsigned rights = 0;
    for (const auto& row : rows)
        rights |= rightOfPrivilege(row.front().toString());
    return rights;
}

// The password as the server keeps it: a SCRAM verifier with its own salt. The clear
// password never travels to the server.
QString verifierFor(PGconn* conn, const QString& role, const QString& password)
{
    QByteArray clear = password.toUtf8();
    const QByteArray user = role.toUtf8();
    char* made = PQencryptPasswordConn(conn, clear.constData(), user.constData(), "scram-sha-256");
    // The UTF-8 copy is overwritten before the result is checked, so it is wiped on the failing
    // path too.
    clear.fill('\0');
    if (!made)
        throw EngineError(err::Unexpected, QStringLiteral("The password could not be prepared for the database server: %1")
                                               .arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    const QString verifier = QString::fromLatin1(made);
    // libpq allocated the text, so libpq's own function must free it, after the copy into
    // verifier.
    PQfreemem(made);
    return verifier;
}

// A subquery for a role's oid, with the parameter's number filled in: roleOid(2) ends in "rolname
// = $2". For a role that does not exist it yields NULL, and a comparison with it matches no row.
const char* const RoleOid = "(SELECT oid FROM pg_roles WHERE rolname = $%1)";

QString roleOid(int parameter) { return QString::fromLatin1(RoleOid).arg(parameter); }

} // namespace

std::unique_ptr<Connection> signIn(const QString& serverName, const QString& account, const QString& password,
                                   const ConnectionOptions& options)
{
    const QString database = databaseIn(serverName);
    // Called for its exception alone. It stands outside the try below, so that a database unfit
    // for accounts is not reported as a wrong name or password.
    administratorRole(database);   // 3001 for a database that cannot carry accounts
    QString role;
    try {
        role = accountRole(database, account);
    } catch (const EngineError&) {
        // A name no account can have.
        throw ServerError(err::BadAccount, QStringLiteral("Not a valid account name or password."));
    }
    try {
        return std::make_unique<Connection>(serverName, role, password, options);
    } catch (const ServerError& error) {
        // The server knew the account but refused it the database, which is what a missing CONNECT
        // right gives. Other failures, a wrong password among them, go on as the connection
        // reported them.
        if (error.sqlState() == InsufficientPrivilege)
            throw ServerError(err::NoPermission,
                              QStringLiteral("The account '%1' has no permission to open the database '%2'.").arg(account, database),
                              error.sqlState());
        throw;
    }
}

// Only a refusal for want of a privilege is reworded, and it keeps its SQLSTATE so that callers
// can still test for it. Any other error is returned as it came.
ServerError inFileWords(const ServerError& error, unsigned right, const QString& object)
{
    if (error.sqlState() != InsufficientPrivilege)
        return error;
    return ServerError(err::NoPermission, security::rowsRefusal(right, object), error.sqlState());
}

// The database's name is taken from the open connection, so the role names built from it belong to
// the database the statements will run in.
ServerSecurity::ServerSecurity(Connection& connection)
    : connection_(connection), database_(QString::fromUtf8(PQdb(connection.handle())))
{
}

QString ServerSecurity::administratorRole() const { return postgres::administratorRole(database_); }

QString ServerSecurity::ownerRole() const { return postgres::ownerRole(database_); }

QString ServerSecurity::roleOf(const QString& account) const { return accountRole(database_, account); }

// Sets the database up for accounts, all in one transaction, so a failure leaves no half-made set
// of roles and grants. Roles are made only when missing and the table only when absent. The order
// matters: the owner needs its rights on the schema before objects can be handed to it, and
// tv_accounts must exist before objects() is read so that it changes hands too.
void ServerSecurity::prepare()
{
    const QString owner = quoteIdentifier(ownerRole());
    const QString administrators = quoteIdentifier(administratorRole());
    const QString quotedDatabase = quoteIdentifier(database_);
    WriteTransaction transaction(connection_);
    const auto missing = [&](const QString& role) {
        return rowsOf(connection_, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {role}).empty();
    };
    if (missing(ownerRole()))
        connection_.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(owner));
    // Nobody may become the role that makes roles; the owner calls its functions.
    if (missing(accountMakerRole(database_)))
        connection_.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN CREATEROLE").arg(quoteIdentifier(accountMakerRole(database_))));
    for (const QString& statement : accountFunctionStatements(accountMakerRole(database_), ownerRole()))
        connection_.exec(statement);
    // Its members may become the owner, but do not hold the owner's privileges on rows.
    if (missing(administratorRole()))
        connection_.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN NOINHERIT").arg(administrators));
    connection_.exec(QStringLiteral("GRANT %1 TO %2").arg(owner, administrators));
    // PostgreSQL lets every role connect to a new database by default. Without this, the Open
    // right would make no difference.
    connection_.exec(QStringLiteral("REVOKE CONNECT ON DATABASE %1 FROM PUBLIC").arg(quotedDatabase));
    // The grant option is what lets changeRights(), acting as the owner, pass CONNECT on to
    // accounts and take it back.
    connection_.exec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2 WITH GRANT OPTION").arg(quotedDatabase, owner));
    // CREATE is needed twice over: for the tables made later under the owner role, and because a
    // new owner must hold it on the schema for ALTER ... OWNER TO.
    connection_.exec(QStringLiteral("GRANT USAGE, CREATE ON SCHEMA public TO %1").arg(owner));
    // The accounts' names as they were given (their roles carry them case-folded); no secret.
    connection_.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tv_accounts (role_name text PRIMARY KEY, name text NOT NULL); "
                                    "GRANT SELECT ON tv_accounts TO PUBLIC"));
    // Every account reads the saved queries' text, as in the file; the rights on a saved
    // query are those of its view and its tables.
    if (!rowsOf(connection_, QStringLiteral("SELECT 1 WHERE to_regclass('tv_querydefs') IS NOT NULL")).empty())
        connection_.exec(QStringLiteral("GRANT SELECT ON tv_querydefs TO PUBLIC"));
    // Keyed by pg_class.relkind, since the ALTER statement must name the kind of object. The keys
    // must cover each kind objects() selects; a kind missing here would give a statement without
    // its keyword.
    static const QHash<QString, QString> alterFor = {
        {QStringLiteral("r"), QStringLiteral("TABLE")},
        {QStringLiteral("p"), QStringLiteral("TABLE")},
        {QStringLiteral("v"), QStringLiteral("VIEW")},
        {QStringLiteral("m"), QStringLiteral("MATERIALIZED VIEW")},
    };
    for (const Object& object : objects())
        connection_.exec(QStringLiteral("ALTER %1 %2 OWNER TO %3")
                             .arg(alterFor.value(object.kind), quoteIdentifier(object.name), owner));
    // The counters' trigger moves them as the owner of the tables and their counters.
    const QString counterFunction = QLatin1String(sql::CounterTriggerFunction) + QStringLiteral("()");
    // to_regprocedure gives NULL for an unknown function instead of an error, so a database
    // without the counters' function passes here and the transaction stays usable.
    if (!rowsOf(connection_, QStringLiteral("SELECT 1 WHERE to_regprocedure($1) IS NOT NULL"), {counterFunction}).empty())
        connection_.exec(QStringLiteral("ALTER FUNCTION %1 OWNER TO %2").arg(counterFunction, owner));
    transaction.commit();
}

// Tables, partitioned tables, views and materialized views of the public schema, by name. The
// engine's own tables are included: prepare() and removeAccount() need them, and the callers that
// deal in rights filter them out.
std::vector<ServerSecurity::Object> ServerSecurity::objects() const
{
    std::vector<Object> found;
    const auto rows = rowsOf(connection_, QStringLiteral("SELECT c.relname, c.relkind FROM pg_class c "
                                                         "WHERE c.relnamespace = 'public'::regnamespace "
                                                         "AND c.relkind IN ('r', 'p', 'v', 'm') ORDER BY c.relname"));
    for (const auto& row : rows)
        found.push_back({row[0].toString(), row[1].toString()});
    return found;
}

// Finds the object by its case-folded name and returns it as the server spells it, which is the
// spelling a quoted identifier needs. The engine's own tables are reported as not found, so no
// rights can be given on them by name.
ServerSecurity::Object ServerSecurity::existingObject(const QString& name) const
{
    const QString key = security::foldName(name);
    if (!isEngineObject(name)) {
        for (const Object& object : objects())
            if (security::foldName(object.name) == key)
                return object;
    }
    throw EngineError(err::ItemNotFound, QStringLiteral("There is no table or saved query '%1'.").arg(name));
}

// Turns an account's name into its role and checks that the role exists and is of the wanted kind.
// A role that may log in is a user, one that may not is a group; Kind::Any accepts both.
QString ServerSecurity::existingRole(const QString& account, Kind kind) const
{
    const QString role = roleOf(account);
    const auto rows = rowsOf(connection_, QStringLiteral("SELECT rolcanlogin FROM pg_roles WHERE rolname = $1"), {role});
    if (rows.empty())
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no account '%1'.").arg(account));
    const bool isUser = rows.front().front().toLongLong() != 0;
    if (kind == Kind::User && !isUser)
        throw EngineError(err::InvalidArgument, QStringLiteral("'%1' is a group, not a user.").arg(account));
    if (kind == Kind::Group && isUser)
        throw EngineError(err::InvalidArgument, QStringLiteral("'%1' is a user, not a group.").arg(account));
    return role;
}

// Runs a change under the owner role in a transaction, and words a lack of rights as the given
// refusal. The change may throw: commit() is reached only after it has succeeded and the earlier
// role is back. Code in the change runs with the owner's privileges, not those of the account
// signed in.
void ServerSecurity::asAdministrator(const QString& refusal, const std::function<void()>& change)
{
    const QString owner = ownerRole();
    WriteTransaction transaction(connection_);
    try {
        // Only the administrators (and superusers) may become the owner.
        static const QString memberSql = QStringLiteral(
            "SELECT pg_has_role(oid, 'MEMBER'), current_setting('role') FROM pg_roles WHERE rolname = $1");
        // MEMBER also holds for membership through another role, so an account in the
        // administrators' role qualifies. No row means there is no owner role, and that is refused
        // as well.
        const auto member = rowsOf(connection_, memberSql, {owner});
        if (member.empty() || member.front()[0].toLongLong() == 0)
            throw ServerError(err::NoPermission, refusal, InsufficientPrivilege);
        // The role the caller's transaction had, taken on again afterwards.
        const QString before = member.front()[1].toString();
        // Membership alone gives an administrator nothing, since that role does not inherit; only
        // taking on the owner role brings its privileges into force.
        connection_.exec(QStringLiteral("SET LOCAL ROLE %1").arg(quoteIdentifier(owner)));
        change();
        // The setting reads "none" when no role was taken on, and NONE is then written as a
        // keyword, not as a quoted name. SET LOCAL lasts to the end of the transaction, so without
        // this a caller already inside one would go on as the owner.
        const bool hadNone = before == QLatin1String("none");
        connection_.exec(QStringLiteral("SET LOCAL ROLE %1").arg(hadNone ? QStringLiteral("NONE") : quoteIdentifier(before)));
    } catch (const ServerError& error) {
        // Catches the server's refusals from within the change as well as the one thrown above. An
        // EngineError, such as one for an unknown account, is not touched.
        if (error.sqlState() == InsufficientPrivilege)
            throw ServerError(err::NoPermission, refusal, error.sqlState());
        throw;
    }
    transaction.commit();
}

// The owner role is the mark of a prepared database, as prepare() makes it.
bool ServerSecurity::carriesAccounts() const
{
    return !rowsOf(connection_, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {ownerRole()}).empty();
}

// With accounts, the change runs as the owner, so new tables belong to the owner and pick up the
// default privileges that a grant on "*" set. Without them there is no such role, and the change
// runs with the rights of the connection itself.
void ServerSecurity::changeDesign(const std::function<void()>& change)
{
    if (carriesAccounts()) {
        asAdministrator(security::designRefusal(), change);
        return;
    }
    WriteTransaction transaction(connection_);
    try {
        change();
    } catch (const ServerError& error) {
        if (error.sqlState() == InsufficientPrivilege)
            throw ServerError(err::NoPermission, security::designRefusal(), error.sqlState());
        throw;
    }
    transaction.commit();
}

// ---------------------------------------------------------------------------------------
// Accounts

bool ServerSecurity::hasAccount(const QString& name) const
{
    return !rowsOf(connection_, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {roleOf(name)}).empty();
}

// Lists the accounts of this database that meet an SQL condition on r, the role. Roles are shared
// by the whole server, so the prefix keeps other databases' accounts out: for a database "shop"
// only roles beginning "shop/" count. The condition becomes part of the statement, so it must be
// fixed text, and it may use $2 only when a role is passed, as the second value is bound only
// then.
QStringList ServerSecurity::namesOf(const QString& condition, const QString& role) const
{
    // The names as they were given where the account was made here; the role's otherwise.
    const auto rows = rowsOf(connection_, QStringLiteral("SELECT r.rolname::text, a.name FROM pg_roles r "
                                                         "LEFT JOIN tv_accounts a ON a.role_name = r.rolname "
                                                         "WHERE starts_with(r.rolname, $1) AND (%1) ORDER BY r.rolname")
                                              .arg(condition),
                             role.isEmpty() ? std::vector<QVariant>{database_ + u'/'}
                                            : std::vector<QVariant>{database_ + u'/', role});
    QStringList names;
    for (const auto& row : rows)
        names << (row[1].isNull() ? accountOfRole(database_, row[0].toString()) : row[1].toString());
    return names;
}

QStringList ServerSecurity::users() const { return namesOf(QStringLiteral("r.rolcanlogin")); }

QStringList ServerSecurity::groups() const { return namesOf(QStringLiteral("NOT r.rolcanlogin")); }

// The user first, then the groups the user is a direct member of.
QStringList ServerSecurity::accountsFor(const QString& user) const
{
    const QString role = existingRole(user, Kind::User);
    return namesOf(QStringLiteral("r.rolname = $2"), role)
        + namesOf(QStringLiteral("r.oid IN (SELECT roleid FROM pg_auth_members WHERE member = %1)").arg(roleOid(2)), role);
}

// The verifier is made before the transaction starts. An empty password is passed on as NULL, so
// the role gets no password at all.
void ServerSecurity::addUser(const QString& name, const QString& password)
{
    const QString role = roleOf(name);
    addRole(name, true, password.isEmpty() ? QVariant() : QVariant(verifierFor(connection_.handle(), role, password)));
}

void ServerSecurity::addGroup(const QString& name)
{
    addRole(name, false, QVariant());
}

// Makes the role and records the name's spelling in one transaction, so neither is kept without
// the other. The roles are made through tv_create_account because the owner role was not given
// CREATEROLE; groups differ from users in mayLogIn and in having no verifier.
void ServerSecurity::addRole(const QString& name, bool mayLogIn, const QVariant& verifier)
{
    const auto taken = [&] {
        return EngineError(err::DatabaseExists, QStringLiteral("The account '%1' already exists.").arg(name));
    };
    asAdministrator(accountsRefusal(), [&] {
        if (hasAccount(name))
            throw taken();
        try {
            // Flags are bound as integers, and "$2 <> 0" turns them into the boolean the function
            // takes. The cast gives $3 a type even when it is NULL.
            PreparedStatement create(connection_, QStringLiteral("SELECT tv_create_account($1, $2 <> 0, $3::text)"));
            create.bindAll({roleOf(name), qint64(mayLogIn), verifier});
            create.run();
        } catch (const ServerError& error) {
            // Made by another administrator at the same moment.
            if (error.sqlState() == DuplicateObject)
                throw taken();
            throw;
        }
        // A row may still be there from a role that was dropped without removeAccount(); it then
        // takes the new spelling instead of failing the insert.
        PreparedStatement spelling(connection_, QStringLiteral("INSERT INTO tv_accounts (role_name, name) VALUES ($1, $2) "
                                                               "ON CONFLICT (role_name) DO UPDATE SET name = EXCLUDED.name"));
        spelling.bindAll({roleOf(name), name});
        spelling.run();
    });
}

void ServerSecurity::addMember(const QString& user, const QString& group)
{
    asAdministrator(accountsRefusal(), [&] {
        setMember(existingRole(user, Kind::User), existingRole(group, Kind::Group), true);
    });
}

void ServerSecurity::removeMember(const QString& user, const QString& group)
{
    asAdministrator(accountsRefusal(), [&] {
        setMember(existingRole(user, Kind::User), existingRole(group, Kind::Group), false);
    });
}

// Expects role names, not account names, and unquoted, since they are bound as values. It must run
// inside asAdministrator(), which supplies the role that calls the account functions.
// changeRights() also uses it, to put an account into the administrators' role.
void ServerSecurity::setMember(const QString& memberRole, const QString& groupRole, bool belongs)
{
    PreparedStatement change(connection_, QStringLiteral("SELECT tv_set_account_member($1, $2, $3 <> 0)"));
    change.bindAll({memberRole, groupRole, qint64(belongs)});
    change.run();
}

void ServerSecurity::setPassword(const QString& user, const QString& password)
{
    const QString role = existingRole(user, Kind::User);
    // The server has no empty password: without one the account cannot sign in.
    const QString verifier = password.isEmpty() ? QString() : verifierFor(connection_.handle(), role, password);
    const auto change = [&](const QString& function) {
        PreparedStatement statement(connection_, QStringLiteral("SELECT %1($1, $2::text)").arg(function));
        statement.bindAll({role, verifier.isEmpty() ? QVariant() : QVariant(verifier)});
        statement.run();
    };
    // session_user stays the role that signed in even after SET ROLE, so the test holds when the
    // caller has taken on another role.
    const auto self = rowsOf(connection_, QStringLiteral("SELECT session_user = $1"), {role});
    if (!self.empty() && self.front().front().toLongLong() != 0) {
        // Every account may change its own password.
        WriteTransaction transaction(connection_);
        change(QStringLiteral("tv_set_own_password"));
        transaction.commit();
        return;
    }
    asAdministrator(accountsRefusal(), [&] { change(QStringLiteral("tv_set_account_password")); });
}

// Takes back the account's grants, then drops the role and its recorded name, in one transaction.
// The revokes must come first, as the server refuses to drop a role that privileges still refer
// to.
void ServerSecurity::removeAccount(const QString& name)
{
    asAdministrator(accountsRefusal(), [&] {
        const QString role = quoteIdentifier(existingRole(name, Kind::Any));
        // A role with privileges cannot go; these are all the privileges accounts get here.
        QStringList tables;
        // The engine's own tables are not left out here: a privilege on one of them would also
        // hold up the drop.
        for (const Object& object : objects())
            tables << quoteIdentifier(object.name);
        if (!tables.isEmpty())
            connection_.exec(QStringLiteral("REVOKE ALL ON TABLE %1 FROM %2").arg(tables.join(QStringLiteral(", ")), role));
        connection_.exec(QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE %1 IN SCHEMA public REVOKE ALL ON TABLES FROM %2")
                             .arg(quoteIdentifier(ownerRole()), role));
        connection_.exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM %2").arg(quoteIdentifier(database_), role));
        // The function gets the bare role name as a value, while the statements above need it
        // quoted, because an identifier cannot be a bound parameter.
        PreparedStatement drop(connection_, QStringLiteral("SELECT tv_drop_account($1)"));
        drop.bind(1, roleOf(name));
        drop.run();
        PreparedStatement spelling(connection_, QStringLiteral("DELETE FROM tv_accounts WHERE role_name = $1"));
        spelling.bind(1, roleOf(name));
        spelling.run();
    });
}

// ---------------------------------------------------------------------------------------
// Rights

void ServerSecurity::grant(const QString& account, const QString& object, unsigned rights)
{
    changeRights(account, object, rights, true);
}

void ServerSecurity::revoke(const QString& account, const QString& object, unsigned rights)
{
    changeRights(account, object, rights, false);
}

// The common path of grant() and revoke(). An empty object means the database, "*" all tables and
// views, and anything else one table or saved query. Known rights that do not apply to the target
// are passed over: Read on the database changes nothing, nor does Open on a table.
void ServerSecurity::changeRights(const QString& account, const QString& object, unsigned rights, bool granting)
{
    if (account.trimmed().isEmpty())
        throw EngineError(err::InvalidArgument, QStringLiteral("Rights need an account."));
    if (rights == 0 || (rights & ~R::All) != 0)
        throw EngineError(err::InvalidArgument, QStringLiteral("Name at least one right, and only known rights."));
    const QString verb = granting ? QStringLiteral("GRANT") : QStringLiteral("REVOKE");
    const QString direction = granting ? QStringLiteral("TO") : QStringLiteral("FROM");
    asAdministrator(security::designRefusal(), [&] {
        const QString role = quoteIdentifier(existingRole(account, Kind::Any));
        if (object.isEmpty()) {
            if (rights & R::Open)
                connection_.exec(QStringLiteral("%1 CONNECT ON DATABASE %2 %3 %4")
                                     .arg(verb, quoteIdentifier(database_), direction, role));
            // Administering is membership in the administrators' role, not a privilege, so it is
            // given and taken as membership.
            if (rights & R::Administer)
                setMember(existingRole(account, Kind::Any), administratorRole(), granting);
            return;
        }
        const unsigned onRows = rights & RowRights;
        if (!onRows)
            return;
        const QString privileges = privilegesOf(onRows);
        QStringList tables;
        if (object == EveryObject) {
            for (const Object& each : objects())
                if (!isEngineObject(each.name))
                    tables << quoteIdentifier(each.name);
            // Default privileges touch only tables and views the owner makes from now on, so the
            // present ones are collected above and changed by the statement below.
            connection_.exec(QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE %1 IN SCHEMA public %2 %3 ON TABLES %4 %5")
                                 .arg(quoteIdentifier(ownerRole()), verb, privileges, direction, role));
        } else {
            tables << quoteIdentifier(existingObject(object).name);
        }
        // In a database without tables of its own, "*" leaves the list empty, and a GRANT without
        // a table is not valid SQL.
        if (!tables.isEmpty())
            connection_.exec(QStringLiteral("%1 %2 ON TABLE %3 %4 %5")
                                 .arg(verb, privileges, tables.join(QStringLiteral(", ")), direction, role));
    });
}

// The rights given to this very account. Those it has through a group or through PUBLIC are not
// counted, unlike in signedInRights(), so the answer matches what grant() and revoke() change.
unsigned ServerSecurity::rightsOf(const QString& account, const QString& object) const
{
    const QString role = existingRole(account, Kind::Any);
    const QString admin = administratorRole();
    if (object.isEmpty()) {
        static const QString connect = QStringLiteral(
            "SELECT 1 FROM pg_database d CROSS JOIN LATERAL aclexplode(d.datacl) a WHERE d.datname = current_database() "
            "AND a.privilege_type = 'CONNECT' AND a.grantee = %1").arg(roleOid(1));
        // roleid is the group and member the one that belongs to it, so the administrators' role
        // is bound first.
        static const QString member = QStringLiteral("SELECT 1 FROM pg_auth_members WHERE roleid = %1 AND member = %2")
                                          .arg(roleOid(1), roleOid(2));
        unsigned rights = 0;
        if (!rowsOf(connection_, connect, {role}).empty())
            rights |= R::Open;
        if (!rowsOf(connection_, member, {admin, role}).empty())
            rights |= R::Administer;
        return rights;
    }
    if (object == EveryObject) {
        // What the owner's tables and views are given when they are made.
        static const QString defaults = QStringLiteral(
            "SELECT a.privilege_type FROM pg_default_acl d CROSS JOIN LATERAL aclexplode(d.defaclacl) a "
            "WHERE d.defaclrole = %1 AND d.defaclnamespace = 'public'::regnamespace AND d.defaclobjtype = 'r' "
            "AND a.grantee = %2").arg(roleOid(1), roleOid(2));
        return rightsIn(rowsOf(connection_, defaults, {ownerRole(), role}));
    }
    // A table nobody has granted anything on has a NULL relacl; aclexplode gives no rows for it,
    // and the result is 0.
    static const QString granted = QStringLiteral(
        "SELECT a.privilege_type FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a "
        "WHERE c.relnamespace = 'public'::regnamespace AND c.relname = $1 AND a.grantee = %1").arg(roleOid(2));
    return rightsIn(rowsOf(connection_, granted, {existingObject(object).name, role}));
}

// What the connected role can do in effect. The has_..._privilege functions count groups, PUBLIC,
// ownership and superusers, which is why they are asked here and not the grant lists rightsOf()
// reads.
security::RightsMap ServerSecurity::signedInRights() const
{
    // Superusers and members of the owner role administer. COALESCE covers a database without an
    // owner role, where the subquery finds no row and would give NULL.
    static const QString onDatabase = QStringLiteral(
        "SELECT has_database_privilege(current_database(), 'CONNECT'), "
        "(SELECT rolsuper FROM pg_roles WHERE rolname = current_user) "
        "OR COALESCE((SELECT pg_has_role(oid, 'MEMBER') FROM pg_roles WHERE rolname = $1), false)");
    const auto database = rowsOf(connection_, onDatabase, {ownerRole()}).front();
    QHash<QString, unsigned> bitsByObject;
    // The empty name is the key for the database itself, the same convention as the empty object
    // in changeRights().
    bitsByObject.insert(QString(), (database[0].toLongLong() ? unsigned(R::Open) : 0u)
                                       | (database[1].toLongLong() ? unsigned(R::Administer) : 0u));

    // One column for each privilege, in the order of Privileges.
    static const QString onObjects = [] {
        QStringList held;
        for (const auto& privilege : Privileges)
            held << QStringLiteral("has_table_privilege(c.oid, '%1')").arg(QLatin1String(privilege.second));
        return QStringLiteral("SELECT c.relname, %1 FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace "
                              "AND c.relkind IN ('r', 'p', 'v', 'm')")
            .arg(held.join(QStringLiteral(", ")));
    }();
    for (const auto& row : rowsOf(connection_, onObjects)) {
        const QString name = row[0].toString();
        if (isEngineObject(name))
            continue;
        unsigned bits = 0;
        // Column 0 is the name, so privilege i is in column i + 1: SELECT in 1, UPDATE in 2,
        // INSERT in 3, DELETE in 4. An object with none of them is still entered, with 0.
        for (std::size_t i = 0; i < Privileges.size(); ++i)
            if (row[i + 1].toLongLong() != 0)
                bits |= Privileges[i].first;
        bitsByObject.insert(name, bits);
    }
    return security::RightsMap(bitsByObject);
}

} // namespace engine::postgres
