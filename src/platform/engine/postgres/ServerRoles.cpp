/*
 * Builds and takes apart the names of the server roles that stand for one database's accounts and
 * duties. Every builder checks the database name first and the finished name's length last, and
 * throws err::InvalidArgument rather than return an altered name. databaseIn and loginRole start
 * from a connection string instead and lead into the same checks.
 */
#include "platform/engine/postgres/ServerRoles.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/security/Names.h"

#include <libpq-fe.h>

#include <cstring>

namespace engine::postgres {

namespace {

// NAMEDATALEN - 1: the server cuts longer names short.
constexpr int LongestRoleName = 63;

// Only the account part may contain it. If databases could too, account "b/c" of "a" and account
// "c" of "a/b" would both be "a/b/c".
const QChar Separator = u'/';

// The roles without an account need this as well: the owner role of a database "x/y" would be "x/y
// owner", which is also the role of account "y owner" in database "x".
void checkDatabase(const QString& database)
{
    if (database.isEmpty() || database.contains(Separator))
        throw EngineError(err::InvalidArgument,
                          QStringLiteral("The database name '%1' cannot carry accounts: it is empty or contains '/'.").arg(database));
}

// Counts UTF-8 bytes, not characters, so an accented letter may take two. With "shipments/" in
// front, 53 bytes are left for the account.
QString fitting(const QString& role, const QString& what)
{
    if (role.toUtf8().size() > LongestRoleName)
        throw EngineError(err::InvalidArgument,
                          QStringLiteral("%1 is too long for the database server (a role name is at most %2 bytes).")
                              .arg(what)
                              .arg(LongestRoleName));
    return role;
}

} // namespace

QString accountRole(const QString& database, const QString& account)
{
    if (account.trimmed().isEmpty())
        throw EngineError(err::InvalidArgument, QStringLiteral("An account needs a name."));
    if (account != account.trimmed())
        throw EngineError(err::InvalidArgument,
                          QStringLiteral("The account name '%1' begins or ends with a space.").arg(account));
    checkDatabase(database);
    // Folded before it is measured, since folding can change the length; the message still shows
    // the name as it was typed.
    return fitting(database + Separator + security::foldName(account), QStringLiteral("The account name '%1'").arg(account));
}

QString administratorRole(const QString& database)
{
    checkDatabase(database);
    // The longest of the three suffixes, at 15 bytes: a database name over 48 bytes is refused
    // here, though the owner role would still fit.
    return fitting(database + QStringLiteral(" administrators"), QStringLiteral("The database name '%1'").arg(database));
}

QString ownerRole(const QString& database)
{
    checkDatabase(database);
    return fitting(database + QStringLiteral(" owner"), QStringLiteral("The database name '%1'").arg(database));
}

QString accountMakerRole(const QString& database)
{
    checkDatabase(database);
    return fitting(database + QStringLiteral(" accounts"), QStringLiteral("The database name '%1'").arg(database));
}

QString accountOfRole(const QString& database, const QString& role)
{
    const QString prefix = database + Separator;
    // The comparison is exact, so `database` must be spelled as it was when the role was made. A
    // bare "shipments/" names no account and gives an empty string, as does "shipments owner".
    return role.startsWith(prefix) && role.size() > prefix.size() ? role.mid(prefix.size()) : QString();
}

QString databaseIn(const QString& serverName)
{
    // Stays empty when libpq cannot parse the name or the name gives no dbname; nothing is thrown
    // here.
    QString database;
    if (PQconninfoOption* options = PQconninfoParse(serverName.toUtf8().constData(), nullptr)) {
        // libpq lists every option it knows, with a null value for those not set, and ends the
        // list with a null keyword. The value is copied before the list is freed.
        for (const PQconninfoOption* option = options; option->keyword; ++option)
            if (std::strcmp(option->keyword, "dbname") == 0 && option->val)
                database = QString::fromUtf8(option->val);
        PQconninfoFree(options);
    }
    return database;
}

QString loginRole(const QString& serverName, const QString& account)
{
    // A server name without a database is refused here, by accountRole's check for an empty
    // database name.
    return accountRole(databaseIn(serverName), account);
}

} // namespace engine::postgres
