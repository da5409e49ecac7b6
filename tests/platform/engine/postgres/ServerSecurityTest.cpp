/*
 * Checks accounts and rights on a live PostgreSQL server: a superuser's ServerSecurity changes an
 * account, then the test signs in as that account and tries real statements. The names of roles
 * are checked first, without a server. The fixture then gives each later test a table, a saved
 * query and a prepared database, and its helpers turn an attempted read or change into text that
 * is empty on success and holds the refusal otherwise. Roles belong to the whole server and
 * outlive a database, so the teardown has to drop the databases first and their roles afterwards.
 */
#include "../EngineErrors.h"
#include "ServerFixture.h"

#include "pg/TestServer.h"
#include "platform/engine/postgres/PreparedStatement.h"
#include "platform/engine/postgres/ServerSchema.h"
#include "platform/engine/postgres/ServerRoles.h"
#include "platform/engine/postgres/ServerSecurity.h"
#include "platform/engine/postgres/WriteTransaction.h"
#include "platform/engine/security/RightBits.h"
#include "platform/engine/security/Rights.h"
#include "platform/engine/sql/Translator.h"

#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace engine;
using engine::postgres::Connection;
using engine::postgres::PreparedStatement;
using engine::postgres::ServerSecurity;
namespace R = engine::security::Rights;

namespace {

// The rights that are granted on a table or saved query. Open and Administer are left out because
// they are granted on the database itself, under an empty object name; grantAll uses this mask to
// part the two kinds.
constexpr unsigned RowRights = R::Read | R::Update | R::Insert | R::Delete;

// Every role of the server whose name begins so, or is this one.
QStringList rolesOf(Connection& server, const QString& database)
{
    // starts_with compares the prefix literally. LIKE would take an underscore, as in a database
    // name beginning tv_test, for any one character and could match another database's roles.
    PreparedStatement roles(server, QStringLiteral("SELECT rolname::text FROM pg_roles WHERE starts_with(rolname, $1) "
                                                   "OR rolname IN ($2, $3)"));
    // The slash ends the database's name, so "ship" does not pick up "shipments/clerk". The
    // administrators' and owner roles have a space there instead of a slash and must be named in
    // full.
    roles.bindAll({database + u'/', postgres::administratorRole(database), postgres::ownerRole(database)});
    QStringList names;
    while (roles.step())
        names << roles.column(0).toString();
    // The names are copied out and the statement ends with this function, so the caller can run
    // DROP ROLE on the same connection while it walks the list.
    return names;
}

// The rights a database file gives the account after the same grants.
security::RightsMap fileRights(const QString& account, unsigned onDatabase, const QString& object, unsigned onRows)
{
    // Declared first and so destroyed last: the file is closed before its folder is removed.
    const QTemporaryDir folder;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(folder.filePath(QStringLiteral("rights.db")).toUtf8().constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    // An empty set is skipped rather than granted, just as grantAll does on the server, so both
    // sides go through the same grants and their results can be compared.
    if (onDatabase)
        R::grant(db, account, QString(), onDatabase);
    if (onRows)
        R::grant(db, account, object, onRows);
    // The list holds the account alone, so no group adds to the result. The map is loaded before
    // the file is closed and is used after it.
    security::RightsMap rights = R::load(db, {account});
    sqlite3_close(db);
    return rights;
}

} // namespace

// Googletest finds this through argument-dependent lookup, so it stands in the global namespace
// beside QString and not in the unnamed one above. It makes a failed comparison show the text
// itself.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Needs no connection: the role names are worked out from the strings alone, which is why this is
// a plain TEST without the fixture.
TEST(ServerRolesTest, AnAccountsRoleIsItsDatabaseAndItsFoldedNameAndFitsTheServer)
{
    // PostgreSQL keeps 63 bytes of an identifier, counted in UTF-8 and not in characters: 51 for
    // the x's, 2 for the last letter and 10 for "shipments/". One more x makes 64 and is refused,
    // since a name cut short by the server could fall together with another account's.
    const QString longest = QString(51, u'x') + QStringLiteral("\u00e4");   // 53 bytes: with "shipments/", 63
    // Folding touches the account and not the database: "Shipments 2" keeps its capital, and the
    // sharp s stays one letter instead of becoming ss. A slash is allowed in the account but not
    // in the database, so the first slash of a role's name marks where the account begins:
    // "Shipments 2/a/b" is account "a/b".
    const struct {
        const char* database;
        QString account;
        const char* role;   // nullptr: refused with 3001
    } cases[] = {
        {"shipments", QStringLiteral("Clerk One"), "shipments/clerk one"},
        {"shipments", QStringLiteral("\u00c4RGER Stra\u00dfe"), "shipments/\u00e4rger stra\u00dfe"},
        {"Shipments 2", QStringLiteral("a/b"), "Shipments 2/a/b"},
        {"shipments", longest, "shipments/xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u00e4"},
        {"shipments", longest + u'x', nullptr},
        {"shipments", QString(), nullptr},
        {"shipments", QStringLiteral(" Clerk"), nullptr},
        {"ship/ments", QStringLiteral("Clerk"), nullptr},
        {"", QStringLiteral("Clerk"), nullptr},
    };
    for (const auto& c : cases) {
        const QString database = QString::fromUtf8(c.database);
        if (c.role)
            EXPECT_EQ(postgres::accountRole(database, c.account), QString::fromUtf8(c.role)) << c.database << " " << c.account.toStdString();
        else
            EXPECT_EQ(engineErrorOf([&] { postgres::accountRole(database, c.account); }), err::InvalidArgument)
                << c.database << " " << c.account.toStdString();
    }
    EXPECT_EQ(postgres::administratorRole(QStringLiteral("shipments")), QStringLiteral("shipments administrators"));
    EXPECT_EQ(postgres::ownerRole(QStringLiteral("shipments")), QStringLiteral("shipments owner"));
    EXPECT_EQ(postgres::accountOfRole(QStringLiteral("shipments"), QStringLiteral("shipments/clerk one")), QStringLiteral("clerk one"));
    // A role that does not begin with the database's name and a slash belongs to no account, and
    // the answer is empty. In the next case "shipments/clerk" begins with "ship", but an m follows
    // where the slash would have to be.
    EXPECT_EQ(postgres::accountOfRole(QStringLiteral("shipments"), QStringLiteral("shipments administrators")), QString());
    EXPECT_EQ(postgres::accountOfRole(QStringLiteral("ship"), QStringLiteral("shipments/clerk")), QString());
    // The database is the one the name opens, however the name is written.
    EXPECT_EQ(postgres::loginRole(QStringLiteral("postgresql://clerk@db.example.com:5433/ship%20ments?sslmode=require"), QStringLiteral("Clerk")),
              QStringLiteral("ship ments/clerk"));
    // The user written in the connection name, x here, plays no part; the role is built from the
    // database found there and the account passed beside it.
    EXPECT_EQ(postgres::loginRole(QStringLiteral("host=db.example.com dbname='north shipments' user=x"), QStringLiteral("Clerk")),
              QStringLiteral("north shipments/clerk"));
}

// A shipments table with a counter and a saved query on it, the database prepared for
// accounts; the roles of the test's databases are dropped after it.
class ServerSecurityTest : public ServerFixture {
protected:
    // The base class comes first because it makes the database and the admin connection. The view
    // needs its table, and prepare() runs last, on a database that already has objects in it, so
    // grants on existing tables are tested too.
    void SetUp() override
    {
        ServerFixture::SetUp();
        // The 40 rows get the IDs 1 to 40 with Qty equal to ID. The tests lean on this: a row
        // where the two differ has been updated, without any need to record the old values.
        admin->exec(QStringLiteral(
            "CREATE TABLE \"Shipments\" (\"ID\" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
            "\"Customer\" varchar(50), \"Qty\" integer NOT NULL);"
            "INSERT INTO \"Shipments\" (\"Customer\", \"Qty\") SELECT 'Customer ' || n, n FROM generate_series(1, 40) n;"
            "CREATE TABLE tv_queries (name text PRIMARY KEY, sql text)"));
        // The saved query's view, made as the program makes it.
        admin->exec(engine::postgres::savedQueryViewSql(QStringLiteral("Late Shipments"),
                                                        QStringLiteral("SELECT \"ID\", \"Customer\" FROM \"Shipments\" WHERE \"Qty\" > 30")));
        security = std::make_unique<ServerSecurity>(*admin);
        security->prepare();
    }

    // The order matters. ServerSecurity works on the admin connection and goes before it;
    // PostgreSQL refuses to drop a role that still owns objects or holds rights in some database,
    // so the databases go before the roles. The test database's name is taken down while that
    // database still exists.
    void TearDown() override
    {
        security.reset();
        QStringList databases = otherDatabases;
        databases << databaseName();
        ServerFixture::TearDown();
        // The databases are gone, and with them the rights that held the roles.
        Connection server(test_pg::superuserConninfo(), QString(), QString());
        // FORCE ends sessions that are still connected, which would otherwise make the drop fail.
        // IF EXISTS lets the loop go on when a database is already gone.
        for (const QString& database : std::as_const(otherDatabases))
            server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        // The test's own database was dropped by the base class, so here its roles are all that is
        // looked for, together with those of the other databases.
        for (const QString& database : databases) {
            for (const QString& role : rolesOf(server, database))
                server.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quoted(role)));
        }
    }

    // Role names here hold slashes, spaces and even quotes, and statements such as DROP ROLE, SET
    // ROLE and GRANT take no $1 parameters. The name has to go into the text of the statement,
    // quoted as an identifier.
    static QString quoted(const QString& name) { return sql::quoteIdentifier(name); }

    // A user with a password and these rights: open on the database, the rest on the object.
    QString addUser(const QString& name, unsigned rights = 0, const QString& object = QStringLiteral("*"))
    {
        // A fresh password for each account, handed back for signIn, lets a test show that one
        // account's password does not open another.
        const QString password = uniqueName(QStringLiteral("pw"));
        security->addUser(name, password);
        grantAll(name, rights, object);
        return password;
    }

    // Splits one set of rights into the two grants it needs. Open and Read on "Shipments" become
    // Open on the empty name, which is the database, and Read on "Shipments". A part with no
    // rights in it is left out, since grant() refuses an empty set with InvalidArgument; with no
    // rights at all nothing is called.
    void grantAll(const QString& account, unsigned rights, const QString& object)
    {
        if (const unsigned onDatabase = rights & (R::Open | R::Administer))
            security->grant(account, QString(), onDatabase);
        if (const unsigned onRows = rights & RowRights)
            security->grant(account, object, onRows);
    }

    // The extra text is joined directly to the connection string, so it must begin with a space,
    // as in " sslmode=require". The session lasts as long as the returned pointer; a test that
    // drops the result has merely tried the door.
    std::unique_ptr<Connection> signIn(const QString& account, const QString& password, const QString& extra = {})
    {
        return postgres::signIn(conninfo() + extra, account, password);
    }

    // current_user follows SET ROLE, where session_user would go on naming the account that signed
    // in. The savepoint test depends on that difference.
    static QString currentUser(Connection& connection)
    {
        PreparedStatement who(connection, QStringLiteral("SELECT current_user::text"));
        who.step();
        return who.column(0).toString();
    }

    // The actions on rows, in the file's words when the server refuses them.
    static QString read(Connection& connection, const QString& object = QStringLiteral("Shipments"))
    {
        // count(*) returns one row even for an empty table, so a missing row cannot be mistaken
        // for an empty result. The name is quoted and must have the exact case of the object,
        // unlike the names given to grant() and rightsOf().
        return act(connection, R::Read, object, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(object)), {});
    }
    static QString insert(Connection& connection)
    {
        return act(connection, R::Insert, QStringLiteral("Shipments"),
                   QStringLiteral("INSERT INTO \"Shipments\" (\"Customer\", \"Qty\") VALUES ($1, $2)"), {QStringLiteral("New"), 5});
    }
    static QString update(Connection& connection, int id)
    {
        // Adding one makes Qty differ from ID, which is how the counts at the end of a test find
        // the changed rows.
        return act(connection, R::Update, QStringLiteral("Shipments"),
                   QStringLiteral("UPDATE \"Shipments\" SET \"Qty\" = \"Qty\" + 1 WHERE \"ID\" = $1"), {id});
    }
    static QString remove(Connection& connection, int id)
    {
        return act(connection, R::Delete, QStringLiteral("Shipments"), QStringLiteral("DELETE FROM \"Shipments\" WHERE \"ID\" = $1"), {id});
    }

    // Runs one statement and returns its outcome as text: empty when it worked, otherwise the
    // number and message of the error. The right decides how success is measured and, with the
    // object, supplies the wording of a refusal.
    static QString act(Connection& connection, unsigned right, const QString& object, const QString& sql,
                       const std::vector<QVariant>& values)
    {
        return outcomeOf([&] {
            try {
                PreparedStatement statement(connection, sql);
                statement.bindAll(values);
                // A read has to give a row and a change has to touch exactly one. PostgreSQL
                // raises no error for an UPDATE or DELETE that matches nothing, so without this
                // check a wrong ID would pass for a permitted change.
                if (right == R::Read ? !statement.step() : statement.run() != 1)
                    throw EngineError(0, QStringLiteral("not one row"));
            } catch (const postgres::ServerError& error) {
                throw postgres::inFileWords(error, right, object);
            }
        });
    }

    // Counts through the superuser, whom no grant restricts, so the result shows what is in the
    // table and not what some account may see.
    qint64 countOf(const QString& sql)
    {
        PreparedStatement count(*admin, sql);
        count.step();
        return count.columnInt(0);
    }

    // The superuser's side of each test. Where a test needs an account's own side, it makes
    // another ServerSecurity on that account's session.
    std::unique_ptr<ServerSecurity> security;
    // Databases a test makes beyond its own; those listed here are dropped with their roles in
    // TearDown.
    QStringList otherDatabases;
};

// Looks at each set of rights from three sides that must agree: what the superuser reads back,
// what the account's own session reports, and what the server really lets it do. The object names
// vary in case to show that grants find the table regardless.
TEST_F(ServerSecurityTest, EachSetOfRightsAllowsExactlyItsActionsAndIsReadBackAsSet)
{
    const struct {
        const char* account;
        const char* rights;
        const char* object;
        bool read, insert, update, remove;
    } cases[] = {
        {"Reader", "open,read", "Shipments", true, false, false, false},
        {"Adder", "open,read,insert", "shipments", true, true, false, false},
        {"Changer", "open,read,update", "SHIPMENTS", true, false, true, false},
        {"Remover", "open,read,delete", "Shipments", true, false, false, true},
        {"Blind Adder", "open,insert", "Shipments", false, true, false, false},
        {"Clerk", "open,read,update,insert,delete", "*", true, true, true, true},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        const QString account = QString::fromUtf8(c.account);
        const unsigned rights = R::parse(QString::fromUtf8(c.rights));
        const QString object = QString::fromUtf8(c.object);
        const QString password = addUser(account, rights, object);

        EXPECT_EQ(security->rightsOf(account, QString()), unsigned(R::Open));
        EXPECT_EQ(security->rightsOf(account, object), rights & RowRights);

        auto session = signIn(account, password);
        const security::RightsMap held = ServerSecurity(*session).signedInRights();
        EXPECT_TRUE(held.mayOpen());
        EXPECT_EQ(held.on(QString()) & R::Administer, 0u);
        // Clerk's rights were granted on "*" and still have to show under the table's own name.
        EXPECT_EQ(held.on(QStringLiteral("Shipments")), rights & RowRights);
        EXPECT_EQ(held.mayWriteAnything(), (rights & (R::Insert | R::Update | R::Delete)) != 0);
        // What the engine may offer the account is what the file would give it.
        const security::RightsMap onFile = fileRights(account, rights & R::Open, object, rights & RowRights);
        EXPECT_EQ(held.mayOpen(), onFile.mayOpen());
        EXPECT_EQ(held.mayWriteAnything(), onFile.mayWriteAnything());
        for (const char* each : {"", "Shipments", "late shipments"})
            EXPECT_EQ(held.on(QString::fromUtf8(each)), onFile.on(QString::fromUtf8(each))) << each;

        // Each account works on a row of its own, so a deletion by one does not make the update of
        // another miss. Changer, the third case, uses ID 3; Remover uses ID 4 and Clerk ID 6.
        const int id = ++row;
        EXPECT_EQ(read(*session), c.read ? QString() : refusal("No permission to read 'Shipments'."));
        EXPECT_EQ(insert(*session), c.insert ? QString() : refusal("No permission to add rows to 'Shipments'."));
        // The update comes before the deletion because Clerk may do both to the same row. Both
        // statements name ID in their WHERE clause, for which PostgreSQL also asks the right to
        // read; Changer and Remover therefore hold read as well.
        EXPECT_EQ(update(*session, id), c.update ? QString() : refusal("No permission to change rows of 'Shipments'."));
        EXPECT_EQ(remove(*session, id), c.remove ? QString() : refusal("No permission to delete rows of 'Shipments'."));
    }
    // Only the allowed changes reached the table.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM \"Shipments\"")), 40 + 3 - 2);
    // Changer raised ID 3 and Clerk raised ID 6, but Clerk then deleted 6, so one changed row is
    // left. The inserted rows have Qty 5 under IDs above 40 and would count as changed without the
    // second condition. The total above is 40 rows, plus three added by Adder, Blind Adder and
    // Clerk, less IDs 4 and 6.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM \"Shipments\" WHERE \"Qty\" <> \"ID\" AND \"ID\" <= 40")), 1);
}

// A plain PostgreSQL view reads its tables with the rights of the view's owner. This test holds
// the view made by savedQueryViewSql to the caller's rights instead, so that a reader needs Read
// on the saved query and on the table beneath it.
TEST_F(ServerSecurityTest, ASavedQueryIsReadWithTheRightsOnItsTablesToo)
{
    const QString password = addUser(QStringLiteral("Dispatcher"), R::Open | R::Read, QStringLiteral("late shipments"));
    EXPECT_EQ(security->rightsOf(QStringLiteral("Dispatcher"), QStringLiteral("Late Shipments")), unsigned(R::Read));
    EXPECT_EQ(security->rightsOf(QStringLiteral("Dispatcher"), QStringLiteral("Shipments")), 0u);

    // As on the file, the right on the saved query does not reach past its table's rights.
    auto session = signIn(QStringLiteral("dispatcher"), password);
    EXPECT_EQ(read(*session, QStringLiteral("Late Shipments")), refusal("No permission to read 'Late Shipments'."));
    EXPECT_EQ(read(*session), refusal("No permission to read 'Shipments'."));
    const security::RightsMap held = ServerSecurity(*session).signedInRights();
    // The map reports the right as it was granted, even though it is not enough by itself to read
    // the saved query.
    EXPECT_EQ(held.on(QStringLiteral("late shipments")), unsigned(R::Read));
    EXPECT_EQ(held.on(QStringLiteral("Shipments")), 0u);
    EXPECT_FALSE(held.mayWriteAnything());

    // With both it reads; without the one on the saved query it does not, though the table reads.
    security->grant(QStringLiteral("Dispatcher"), QStringLiteral("Shipments"), R::Read);
    // The session was opened before the grant. The server checks rights as a statement runs, so
    // the change is felt without signing in again, and so is the revoke below.
    EXPECT_EQ(read(*session, QStringLiteral("Late Shipments")), QString());
    security->revoke(QStringLiteral("Dispatcher"), QStringLiteral("Late Shipments"), R::Read);
    EXPECT_EQ(read(*session, QStringLiteral("Late Shipments")), refusal("No permission to read 'Late Shipments'."));
    EXPECT_EQ(read(*session), QString());
    EXPECT_EQ(security->rightsOf(QStringLiteral("Dispatcher"), QStringLiteral("Late Shipments")), 0u);
}

TEST_F(ServerSecurityTest, TheReadOnlyAccountReadsEveryTableAndQueryIncludingLaterOnesAndChangesNothing)
{
    // No object is named, so the read right goes on "*". It is granted before the Carriers table
    // exists, which makes that table the proof that later objects are covered.
    const QString password = addUser(QStringLiteral("Sales"), R::Open | R::Read);
    EXPECT_EQ(security->rightsOf(QStringLiteral("Sales"), QStringLiteral("*")), unsigned(R::Read));
    // A table the administrators make afterwards is read like the others.
    admin->exec(QStringLiteral("SET ROLE %1; CREATE TABLE \"Carriers\" (\"Name\" text); INSERT INTO \"Carriers\" VALUES ('Rail'); RESET ROLE")
                    .arg(quoted(security->ownerRole())));

    auto session = signIn(QStringLiteral("SALES"), password);
    const security::RightsMap held = ServerSecurity(*session).signedInRights();
    EXPECT_FALSE(held.mayWriteAnything());
    for (const char* object : {"Shipments", "Late Shipments", "Carriers"}) {
        EXPECT_EQ(held.on(QString::fromUtf8(object)), unsigned(R::Read)) << object;
        EXPECT_EQ(read(*session, QString::fromUtf8(object)), QString()) << object;
    }
    // The engine's own tables are not the accounts' to read.
    EXPECT_TRUE(held.objects().filter(QStringLiteral("tv_")).isEmpty());
    EXPECT_EQ(read(*session, QStringLiteral("tv_queries")), refusal("No permission to read 'tv_queries'."));
    EXPECT_EQ(insert(*session), refusal("No permission to add rows to 'Shipments'."));
    EXPECT_EQ(update(*session, 1), refusal("No permission to change rows of 'Shipments'."));
    EXPECT_EQ(remove(*session, 1), refusal("No permission to delete rows of 'Shipments'."));
    // Had the update or the deletion of ID 1 got through, 39 rows would match here.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM \"Shipments\" WHERE \"Qty\" = \"ID\"")), 40);
}

TEST_F(ServerSecurityTest, AnAccountWithoutRightsCannotOpenTheDatabaseAndOneWithOnlyOpenReadsNothing)
{
    const QString visitorPassword = addUser(QStringLiteral("Visitor"));
    // The password is right, so this is a refusal for want of the right to open and carries a
    // different number from the BadAccount that a wrong password gives.
    EXPECT_EQ(outcomeOf([&] { signIn(QStringLiteral("Visitor"), visitorPassword); }),
              QStringLiteral("3033 The account 'Visitor' has no permission to open the database '%1'.").arg(databaseName()));

    const QString guestPassword = addUser(QStringLiteral("Guest"), R::Open);
    auto session = signIn(QStringLiteral("Guest"), guestPassword);
    const security::RightsMap held = ServerSecurity(*session).signedInRights();
    EXPECT_TRUE(held.mayOpen());
    EXPECT_FALSE(held.mayWriteAnything());
    EXPECT_EQ(held.on(QStringLiteral("Shipments")), 0u);
    EXPECT_EQ(read(*session), refusal("No permission to read 'Shipments'."));
    EXPECT_EQ(read(*session, QStringLiteral("Late Shipments")), refusal("No permission to read 'Late Shipments'."));

    // Taking the right to open away closes the database to the account again.
    security->revoke(QStringLiteral("Guest"), QString(), R::Open);
    EXPECT_EQ(security->rightsOf(QStringLiteral("Guest"), QString()), 0u);
    // The right to open matters when a connection is made, so a fresh sign-in is tried here rather
    // than the session that is already open.
    EXPECT_EQ(engineErrorOf([&] { signIn(QStringLiteral("Guest"), guestPassword); }), err::NoPermission);
}

// Pat is given no right of her own, not even Open, so whatever she can do has come through the
// group and must go with her membership.
TEST_F(ServerSecurityTest, AGroupsRightsReachItsMembersWhileTheyAreMembers)
{
    security->addGroup(QStringLiteral("Shipping Clerks"));
    grantAll(QStringLiteral("Shipping Clerks"), R::Open | R::Read | R::Update, QStringLiteral("Shipments"));
    const QString password = addUser(QStringLiteral("Pat"));
    security->addMember(QStringLiteral("pat"), QStringLiteral("shipping clerks"));

    EXPECT_EQ(security->groups(), QStringList{QStringLiteral("Shipping Clerks")});
    EXPECT_EQ(security->users(), QStringList{QStringLiteral("Pat")});
    // The account itself comes first and its groups after it, in the spelling they were made with,
    // whatever case the question was asked in.
    EXPECT_EQ(security->accountsFor(QStringLiteral("PAT")), (QStringList{QStringLiteral("Pat"), QStringLiteral("Shipping Clerks")}));
    EXPECT_EQ(security->rightsOf(QStringLiteral("Pat"), QStringLiteral("Shipments")), 0u);   // her own: none
    EXPECT_EQ(security->rightsOf(QStringLiteral("Shipping Clerks"), QStringLiteral("Shipments")), unsigned(R::Read | R::Update));

    auto session = signIn(QStringLiteral("Pat"), password);
    // rightsOf gives what was granted to the account itself, none in this case; signedInRights
    // adds what reaches it through its groups.
    EXPECT_EQ(ServerSecurity(*session).signedInRights().on(QStringLiteral("Shipments")), unsigned(R::Read | R::Update));
    EXPECT_EQ(update(*session, 1), QString());
    EXPECT_EQ(insert(*session), refusal("No permission to add rows to 'Shipments'."));

    security->removeMember(QStringLiteral("Pat"), QStringLiteral("Shipping Clerks"));
    // Leaving the group takes effect in the session that is already open.
    EXPECT_EQ(update(*session, 1), refusal("No permission to change rows of 'Shipments'."));
    EXPECT_EQ(security->accountsFor(QStringLiteral("Pat")), QStringList{QStringLiteral("Pat")});
    EXPECT_EQ(engineErrorOf([&] { signIn(QStringLiteral("Pat"), password); }), err::NoPermission);

    // A group does not sign in, and users and groups are not mixed up.
    EXPECT_EQ(engineErrorOf([&] { security->addMember(QStringLiteral("Shipping Clerks"), QStringLiteral("Pat")); }), err::InvalidArgument);
    // InvalidArgument and not ItemNotFound: the account exists but is of the wrong kind, and a
    // group has no password to set.
    EXPECT_EQ(engineErrorOf([&] { security->setPassword(QStringLiteral("Shipping Clerks"), QStringLiteral("x")); }), err::InvalidArgument);
    EXPECT_EQ(engineErrorOf([&] { signIn(QStringLiteral("Shipping Clerks"), QString()); }), err::BadAccount);

    security->removeAccount(QStringLiteral("shipping clerks"));
    EXPECT_FALSE(security->hasAccount(QStringLiteral("Shipping Clerks")));
    EXPECT_TRUE(security->groups().isEmpty());
    // The name is free again once the group is removed, and the new group shows the new spelling
    // rather than the earlier one.
    security->addGroup(QStringLiteral("SHIPPING clerks"));
    EXPECT_EQ(security->groups(), QStringList{QStringLiteral("SHIPPING clerks")});
}

TEST_F(ServerSecurityTest, TheLoginGoesToTheServerAsTheAccountsRoleAndANewPasswordReplacesTheOld)
{
    const QString first = addUser(QStringLiteral("Clerk One"), R::Open | R::Read);
    auto session = signIn(QStringLiteral("clerk ONE"), first);
    EXPECT_EQ(currentUser(*session), databaseName() + QStringLiteral("/clerk one"));
    EXPECT_EQ(postgres::loginRole(conninfo(), QStringLiteral("Clerk One")), currentUser(*session));
    // A wrong password, an unknown account and an empty name all give the same number, so a failed
    // sign-in does not tell which of them was the cause.
    EXPECT_EQ(engineErrorOf([&] { signIn(QStringLiteral("Clerk One"), first + u'x'); }), err::BadAccount);
    EXPECT_EQ(engineErrorOf([&] { signIn(QStringLiteral("Nobody"), first); }), err::BadAccount);
    EXPECT_EQ(engineErrorOf([&] { signIn(QString(), first); }), err::BadAccount);

    // The server keeps a SCRAM verifier, never the password.
    PreparedStatement kept(*admin, QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = $1"));
    // pg_authid is open to superusers, hence the admin connection. The role is looked up by its
    // full folded name, taken from the session.
    kept.bind(1, currentUser(*session));
    ASSERT_TRUE(kept.step());
    EXPECT_TRUE(kept.column(0).toString().startsWith(QStringLiteral("SCRAM-SHA-256$")));
    EXPECT_FALSE(kept.column(0).toString().contains(first));
    kept.reset();

    const QString second = uniqueName(QStringLiteral("pw"));
    security->setPassword(QStringLiteral("CLERK ONE"), second);
    EXPECT_EQ(engineErrorOf([&] { signIn(QStringLiteral("Clerk One"), first); }), err::BadAccount);
    EXPECT_EQ(currentUser(*signIn(QStringLiteral("Clerk One"), second)), databaseName() + QStringLiteral("/clerk one"));

    // An account changes its own password, but nobody else's.
    const QString other = addUser(QStringLiteral("Clerk Two"), R::Open);
    const QString third = uniqueName(QStringLiteral("pw"));
    // This session signed in with the first password and stays open although the password has
    // since been changed; a new password counts at the next sign-in.
    ServerSecurity own(*session);
    own.setPassword(QStringLiteral("Clerk One"), third);
    EXPECT_EQ(outcomeOf([&] { own.setPassword(QStringLiteral("Clerk Two"), third); }),
              QStringLiteral("3033 No permission to change the accounts of this database."));
    // Calls the server's function directly, past the checks of ServerSecurity, to show that the
    // server itself refuses to change another account's password.
    EXPECT_EQ(engineErrorOf([&] {
                  PreparedStatement someoneElses(*session, QStringLiteral("SELECT tv_set_own_password($1, NULL)"));
                  someoneElses.bind(1, postgres::accountRole(databaseName(), QStringLiteral("Clerk Two")));
                  someoneElses.run();
              }),
              err::NoPermission);
    // Three passwords are now in play: the third replaced the second for Clerk One, while Clerk
    // Two still has the one it was made with, so neither failed attempt left a trace.
    EXPECT_EQ(engineErrorOf([&] { signIn(QStringLiteral("Clerk One"), second); }), err::BadAccount);
    EXPECT_EQ(engineErrorOf([&] { signIn(QStringLiteral("Clerk Two"), third); }), err::BadAccount);
    EXPECT_NO_THROW(signIn(QStringLiteral("Clerk One"), third));
    EXPECT_NO_THROW(signIn(QStringLiteral("Clerk Two"), other));

    // The server's log of every statement holds the verifiers and never a password.
    admin->exec(QStringLiteral("SET log_statement = 'all'"));
    const QString logged = uniqueName(QStringLiteral("secret"));
    security->addUser(QStringLiteral("Logged"), logged);
    // The second password contains the first, so the one search of the log below covers both.
    security->setPassword(QStringLiteral("Logged"), logged + u'2');
    admin->exec(QStringLiteral("RESET log_statement"));
    PreparedStatement log(*admin, QStringLiteral("SELECT pg_read_file('server.log')"));
    ASSERT_TRUE(log.step());
    const QString serverLog = log.column(0).toString();
    log.reset();
    // Shows that the statement and its parameters were really logged. Without it, a log that
    // recorded nothing would also pass the check for the missing password.
    EXPECT_TRUE(serverLog.contains(QStringLiteral("'%1/logged', $2 = 'SCRAM-SHA-256$").arg(databaseName())));
    EXPECT_FALSE(serverLog.contains(logged));

    // Without a password the account cannot sign in.
    security->setPassword(QStringLiteral("Clerk Two"), QString());
    EXPECT_EQ(engineErrorOf([&] { signIn(QStringLiteral("Clerk Two"), other); }), err::BadAccount);
}

// Follows one right through its life: given directly to Boss, refused to Clerk, held by Deputy
// through a group, and at last taken from Boss while his session is open.
TEST_F(ServerSecurityTest, OnlyAnAdministratorChangesAccountsAndRights)
{
    const QString bossPassword = addUser(QStringLiteral("Boss"), R::Open | R::Administer);
    const QString clerkPassword = addUser(QStringLiteral("Clerk"), R::Open | R::Read);
    EXPECT_EQ(security->rightsOf(QStringLiteral("Boss"), QString()), unsigned(R::Open | R::Administer));
    // Preparing again keeps the accounts and their rights.
    security->prepare();
    EXPECT_EQ(security->rightsOf(QStringLiteral("Boss"), QString()), unsigned(R::Open | R::Administer));
    EXPECT_EQ(security->users(), (QStringList{QStringLiteral("Boss"), QStringLiteral("Clerk")}));

    auto boss = signIn(QStringLiteral("Boss"), bossPassword);
    ServerSecurity bossSecurity(*boss);
    EXPECT_EQ(bossSecurity.signedInRights().on(QString()), unsigned(R::Open | R::Administer));
    // As on the file, administering gives no right on rows.
    EXPECT_EQ(bossSecurity.signedInRights().on(QStringLiteral("Shipments")), 0u);
    EXPECT_EQ(read(*boss), refusal("No permission to read 'Shipments'."));
    bossSecurity.addUser(QStringLiteral("Temp"), QStringLiteral("temp-password"));
    bossSecurity.grant(QStringLiteral("Temp"), QString(), R::Open);
    bossSecurity.grant(QStringLiteral("Temp"), QStringLiteral("Shipments"), R::Read | R::Insert);
    EXPECT_EQ(security->rightsOf(QStringLiteral("Temp"), QStringLiteral("Shipments")), unsigned(R::Read | R::Insert));
    // The session is a temporary that closes at the end of this statement, so Temp is no longer
    // signed in when the account is removed below.
    EXPECT_EQ(insert(*signIn(QStringLiteral("Temp"), QStringLiteral("temp-password"))), QString());
    // Granted by the administration role, so any administrator (or the database's owner) takes it back.
    security->revoke(QStringLiteral("Temp"), QStringLiteral("Shipments"), R::Insert);
    EXPECT_EQ(bossSecurity.rightsOf(QStringLiteral("Temp"), QStringLiteral("Shipments")), unsigned(R::Read));
    bossSecurity.removeAccount(QStringLiteral("Temp"));
    EXPECT_FALSE(security->hasAccount(QStringLiteral("Temp")));

    // A table an administrator makes belongs to the owner role, and "*" reaches it.
    bossSecurity.changeDesign([&] { boss->exec(QStringLiteral("CREATE TABLE \"Carriers\" (\"Name\" text)")); });
    // regrole reads its text as an SQL identifier, so the role's name, which has a space in it,
    // needs double quotes inside the single ones. The owner shows that changeDesign ran the
    // statement as the owner role and not as Boss.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'Carriers' AND relowner = '%1'::regrole")
                          .arg(quoted(security->ownerRole()))),
              1);

    auto clerk = signIn(QStringLiteral("Clerk"), clerkPassword);
    ServerSecurity clerkSecurity(*clerk);
    const QString accounts = QStringLiteral("3033 No permission to change the accounts of this database.");
    // Two wordings are expected: making and removing accounts is refused as a change of accounts,
    // granting and revoking as a change of design.
    const QString design = QStringLiteral("3033 No permission to change the design of this database.");
    EXPECT_EQ(outcomeOf([&] { clerkSecurity.addUser(QStringLiteral("Mallory"), QStringLiteral("x")); }), accounts);
    EXPECT_EQ(outcomeOf([&] { clerkSecurity.addGroup(QStringLiteral("Mallory")); }), accounts);
    EXPECT_EQ(outcomeOf([&] { clerkSecurity.removeAccount(QStringLiteral("Boss")); }), accounts);
    EXPECT_EQ(outcomeOf([&] { clerkSecurity.grant(QStringLiteral("Clerk"), QString(), R::Administer); }), design);
    EXPECT_EQ(outcomeOf([&] { clerkSecurity.grant(QStringLiteral("Clerk"), QStringLiteral("*"), R::Update); }), design);
    EXPECT_EQ(outcomeOf([&] { clerkSecurity.revoke(QStringLiteral("Boss"), QString(), R::Open); }), design);
    EXPECT_EQ(outcomeOf([&] { clerkSecurity.changeDesign([&] { clerk->exec(QStringLiteral("DROP TABLE \"Carriers\"")); }); }), design);
    // Proves two things at once: the refused DROP left the table in place, and Clerk's read on "*"
    // reaches a table that was made after the grant.
    EXPECT_EQ(read(*clerk, QStringLiteral("Carriers")), QString());
    EXPECT_EQ(clerkSecurity.signedInRights().on(QString()), unsigned(R::Open));
    EXPECT_FALSE(security->hasAccount(QStringLiteral("Mallory")));
    EXPECT_EQ(security->rightsOf(QStringLiteral("Clerk"), QStringLiteral("*")), unsigned(R::Read));
    EXPECT_EQ(security->rightsOf(QStringLiteral("Boss"), QString()), unsigned(R::Open | R::Administer));

    // Administer held through a group is administer.
    security->addGroup(QStringLiteral("Admins"));
    security->grant(QStringLiteral("Admins"), QString(), R::Open | R::Administer);
    const QString deputyPassword = addUser(QStringLiteral("Deputy"));
    security->addMember(QStringLiteral("Deputy"), QStringLiteral("Admins"));
    auto deputy = signIn(QStringLiteral("Deputy"), deputyPassword);
    ServerSecurity deputySecurity(*deputy);
    EXPECT_EQ(deputySecurity.signedInRights().on(QString()), unsigned(R::Open | R::Administer));
    deputySecurity.grant(QStringLiteral("Clerk"), QStringLiteral("Shipments"), R::Update);
    // Clerk's session has been open since before Deputy's grant and can use it at once.
    EXPECT_EQ(update(*clerk, 2), QString());

    // Taking administer away takes the administration away.
    security->revoke(QStringLiteral("Boss"), QString(), R::Administer);
    // Boss is still signed in on the same session, so the loss of the right is felt without a new
    // sign-in.
    EXPECT_EQ(outcomeOf([&] { bossSecurity.addGroup(QStringLiteral("Later")); }), accounts);
    EXPECT_EQ(outcomeOf([&] { bossSecurity.changeDesign([&] { boss->exec(QStringLiteral("DROP TABLE \"Carriers\"")); }); }), design);
}

TEST_F(ServerSecurityTest, NamesAreCheckedAsInTheWorkgroup)
{
    security->addUser(QStringLiteral("Clerk"), QStringLiteral("pw"));
    // Tried against a workgroup with the single user Clerk. A taken name gives DatabaseExists, a
    // name or set of rights that cannot be used gives InvalidArgument, and an account or table
    // that is not found gives ItemNotFound. The engine's own tables count as not found.
    const struct {
        const char* what;
        std::function<void()> change;
        int number;
    } cases[] = {
        {"a taken name in another case", [&] { security->addUser(QStringLiteral("CLERK"), QStringLiteral("pw")); }, err::DatabaseExists},
        {"a group with a user's name", [&] { security->addGroup(QStringLiteral("clerk")); }, err::DatabaseExists},
        {"an empty name", [&] { security->addUser(QString(), QStringLiteral("pw")); }, err::InvalidArgument},
        {"a name beginning with a space", [&] { security->addGroup(QStringLiteral(" Clerks")); }, err::InvalidArgument},
        {"a name too long for a role", [&] { security->addUser(QString(60, u'x'), QStringLiteral("pw")); }, err::InvalidArgument},
        {"an unknown account", [&] { security->removeAccount(QStringLiteral("Nobody")); }, err::ItemNotFound},
        {"rights of an unknown account", [&] { security->grant(QStringLiteral("Nobody"), QString(), R::Open); }, err::ItemNotFound},
        {"rights on an unknown table", [&] { security->grant(QStringLiteral("Clerk"), QStringLiteral("Invoices"), R::Read); }, err::ItemNotFound},
        {"rights on the engine's own table", [&] { security->grant(QStringLiteral("Clerk"), QStringLiteral("tv_queries"), R::Read); }, err::ItemNotFound},
        {"no right", [&] { security->grant(QStringLiteral("Clerk"), QStringLiteral("*"), 0); }, err::InvalidArgument},
        {"rights without an account", [&] { security->grant(QString(), QStringLiteral("*"), R::Read); }, err::InvalidArgument},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engineErrorOf(c.change), c.number) << c.what;
    // None of the refused changes left an account behind, and the group attempts made no group.
    EXPECT_EQ(security->users(), QStringList{QStringLiteral("Clerk")});
    EXPECT_TRUE(security->groups().isEmpty());
    // The longest name the server keeps whole signs in under it.
    const QString longest(63 - int(databaseName().toUtf8().size()) - 1, u'y');
    const QString password = addUser(longest, R::Open);
    EXPECT_EQ(currentUser(*signIn(longest, password)).size(), 63);
    security->removeAccount(longest);
    // A role of the database made on the server itself is an account under its role's name.
    admin->exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(quoted(databaseName() + QStringLiteral("/outsider"))));
    // No spelling was recorded for a role made this way, so the list shows the part after the
    // slash as it stands; looking it up still ignores case.
    EXPECT_EQ(security->users(), (QStringList{QStringLiteral("Clerk"), QStringLiteral("outsider")}));
    EXPECT_TRUE(security->hasAccount(QStringLiteral("Outsider")));
    EXPECT_EQ(security->rightsOf(QStringLiteral("Clerk"), QString()), 0u);
}

// The name goes through each operation that has to write it into SQL or a connection string:
// creating, granting, signing in, changing the password and removing.
TEST_F(ServerSecurityTest, AHostileAccountNameStaysAName)
{
    // A role outside the database that a name spliced into SQL would drop.
    const QString canary = QStringLiteral("c%1").arg(uniqueName(QString()).right(6));
    makeAccount(canary);
    // The double quote would end a quoted identifier, the single quote a string, and the two
    // dashes would hide the rest of the line. The password below adds a parameter mark and a
    // closing backslash.
    const QString hostile = QStringLiteral("x\"; DROP ROLE %1; --' O'Brien").arg(canary);
    const QString password = QStringLiteral("it's; \"quoted\" -- $1 \\");
    security->addUser(hostile, password);
    grantAll(hostile, R::Open | R::Read, QStringLiteral("Late Shipments"));
    // The saved query was granted above, but reading it also takes the right on its table.
    security->grant(hostile, QStringLiteral("Shipments"), R::Read);

    EXPECT_EQ(security->users(), QStringList{hostile});
    EXPECT_EQ(security->rightsOf(hostile, QStringLiteral("Late Shipments")), unsigned(R::Read));
    auto session = signIn(hostile, password);
    // The role carries the folded name, marks and all, while users() gives back the spelling the
    // account was made with.
    EXPECT_EQ(currentUser(*session), databaseName() + u'/' + hostile.toCaseFolded());
    EXPECT_EQ(read(*session, QStringLiteral("Late Shipments")), QString());
    security->setPassword(hostile, password + password);
    EXPECT_NO_THROW(signIn(hostile, password + password));
    security->removeAccount(hostile);
    EXPECT_FALSE(security->hasAccount(hostile));
    // The other role is still there, so the DROP inside the name was not run at any step.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'").arg(canary)), 1);
}

// Roles are shared by the whole server, so two databases can each have a Clerk because the role's
// name begins with the database's. The test gives both the same account name with different
// passwords and tries to cross from one to the other.
TEST_F(ServerSecurityTest, TheAccountsOfTwoDatabasesOnOneServerAreApart)
{
    const QString other = uniqueName(QStringLiteral("tv_test"));
    admin->exec(QStringLiteral("CREATE DATABASE %1").arg(other));
    // Noted right after it is made, so that TearDown drops the database even when a later step
    // throws.
    otherDatabases << other;
    Connection otherAdmin(test_pg::conninfoFor(other), QString(), QString());
    ServerSecurity otherSecurity(otherAdmin);
    otherSecurity.prepare();

    const QString here = addUser(QStringLiteral("Clerk"), R::Open | R::Read);
    const QString there = uniqueName(QStringLiteral("pw"));
    otherSecurity.addUser(QStringLiteral("Clerk"), there);
    EXPECT_NE(otherSecurity.administratorRole(), security->administratorRole());

    EXPECT_NO_THROW(signIn(QStringLiteral("Clerk"), here));
    // The other database's clerk has no right to open it, and this one's password is not hers.
    EXPECT_EQ(engineErrorOf([&] { postgres::signIn(test_pg::conninfoFor(other), QStringLiteral("Clerk"), there); }), err::NoPermission);
    EXPECT_EQ(engineErrorOf([&] { postgres::signIn(test_pg::conninfoFor(other), QStringLiteral("Clerk"), here); }), err::BadAccount);
    // Nor may this database's clerk open the other one.
    otherSecurity.grant(QStringLiteral("Clerk"), QString(), R::Open);
    EXPECT_NO_THROW(postgres::signIn(test_pg::conninfoFor(other), QStringLiteral("Clerk"), there));
    // Goes round postgres::signIn, which would look for the other database's clerk, and connects
    // under this database's role with its correct password. What stops it is the missing right to
    // connect, which a bare Connection reports as FileAccessDenied.
    EXPECT_EQ(engineErrorOf([&] {
                  Connection crossing(test_pg::conninfoFor(other), postgres::loginRole(conninfo(), QStringLiteral("Clerk")), here);
              }),
              err::FileAccessDenied);
    EXPECT_EQ(otherSecurity.users(), QStringList{QStringLiteral("Clerk")});

    // An administrator here makes, changes and becomes no role of the other database.
    const QString bossPassword = addUser(QStringLiteral("Boss"), R::Open | R::Administer);
    auto boss = signIn(QStringLiteral("Boss"), bossPassword);
    ServerSecurity bossSecurity(*boss);
    const QString theirs = postgres::accountRole(other, QStringLiteral("Mallory"));
    const QString theirClerk = postgres::accountRole(other, QStringLiteral("Clerk"));
    // Makes a function that runs one statement on Boss's session later. The text and values are
    // copied into it because the parameters are gone by the time it is called; boss is held by
    // reference and outlives the table of attempts.
    const auto call = [&](const QString& sql, const std::vector<QVariant>& values) {
        return [&, sql, values] {
            PreparedStatement statement(*boss, sql);
            statement.bindAll(values);
            statement.run();
        };
    };
    // Some attempts are plain SQL and others use the functions that manage accounts, so both the
    // server's own rules and the checks inside those functions are put to the test.
    const struct {
        const char* what;
        std::function<void()> attempt;
    } attempts[] = {
        {"make a role", [&] { boss->exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(quoted(theirs))); }},
        {"make it through the accounts' function", call(QStringLiteral("SELECT tv_create_account($1, true, NULL)"), {theirs})},
        {"change a password", call(QStringLiteral("SELECT tv_set_account_password($1, NULL)"), {theirClerk})},
        {"remove an account", call(QStringLiteral("SELECT tv_drop_account($1)"), {theirClerk})},
        {"join the other owner", call(QStringLiteral("SELECT tv_set_account_member($1, $2, true)"),
                                      {postgres::accountRole(databaseName(), QStringLiteral("Boss")), postgres::ownerRole(other)})},
        {"give the owner the other owner's rights",
         [&] { boss->exec(QStringLiteral("GRANT %1 TO %2").arg(quoted(postgres::ownerRole(other)), quoted(security->ownerRole()))); }},
        {"become the role that makes roles",
         [&] { boss->exec(QStringLiteral("SET ROLE %1").arg(quoted(postgres::accountMakerRole(databaseName())))); }},
    };
    // The attempts run inside changeDesign, and so with the owner role's rights rather than just
    // those Boss signed in with.
    for (const auto& attempt : attempts)
        EXPECT_EQ(engineErrorOf([&] { bossSecurity.changeDesign(attempt.attempt); }), err::NoPermission) << attempt.what;
    EXPECT_FALSE(otherSecurity.hasAccount(QStringLiteral("Mallory")));
    EXPECT_TRUE(otherSecurity.hasAccount(QStringLiteral("Clerk")));
    EXPECT_NO_THROW(postgres::signIn(test_pg::conninfoFor(other), QStringLiteral("Clerk"), there));
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM pg_auth_members WHERE roleid = '%1'::regrole")
                          .arg(quoted(postgres::ownerRole(other)))),
              1);   // its administrators only
    // Clerk holds Read on "*" here and nothing on rows there: the grant stayed with the database
    // it was made in.
    EXPECT_EQ(otherSecurity.rightsOf(QStringLiteral("Clerk"), QStringLiteral("*")), 0u);
    EXPECT_EQ(security->rightsOf(QStringLiteral("Clerk"), QStringLiteral("*")), unsigned(R::Read));
}

TEST_F(ServerSecurityTest, TheNamesSslModeIsHeldTo)
{
    const QString password = addUser(QStringLiteral("Clerk"), R::Open);
    PreparedStatement ssl(*admin, QStringLiteral("SELECT current_setting('ssl')"));
    ASSERT_TRUE(ssl.step());
    // Depends on how the test server was set up, so the test asks and then checks the branch that
    // applies.
    const bool serverHasTls = ssl.column(0).toString() == QLatin1String("on");
    ssl.reset();
    if (serverHasTls) {
        auto session = signIn(QStringLiteral("Clerk"), password, QStringLiteral(" sslmode=require"));
        // Asks the server about this very session, which shows that TLS is really in use and not
        // merely that the option was accepted.
        PreparedStatement used(*session, QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
        ASSERT_TRUE(used.step());
        // columnInt gives a true boolean as -1, not 1.
        EXPECT_EQ(used.columnInt(0), -1);
    } else {
        // Asked for TLS, a server without it is refused rather than spoken to in the clear.
        EXPECT_EQ(engineErrorOf([&] { signIn(QStringLiteral("Clerk"), password, QStringLiteral(" sslmode=require")); }),
                  err::ConnectionFailed);
    }
    // prefer uses TLS where the server offers it and goes on without it otherwise, so this sign-in
    // has to work in both cases.
    EXPECT_NO_THROW(signIn(QStringLiteral("Clerk"), password, QStringLiteral(" sslmode=prefer")));
}

// A caller may already have a transaction open and a role set. Changes to accounts must then be
// part of that transaction, and a failed one must not spoil it.
TEST_F(ServerSecurityTest, InsideATransactionAChangeIsASavepointAndTheCallersRoleStays)
{
    const QString superuser = currentUser(*admin);
    addUser(QStringLiteral("Boss"), R::Open | R::Administer);
    const QString boss = postgres::accountRole(databaseName(), QStringLiteral("Boss"));
    {
        postgres::WriteTransaction outer(*admin);
        // LOCAL ties the role to the transaction, so it ends with the commit below and the
        // connection is the superuser's again.
        admin->exec(QStringLiteral("SET LOCAL ROLE %1").arg(quoted(boss)));
        security->addUser(QStringLiteral("Kept"), QString());
        // After an error PostgreSQL refuses further statements in a transaction until it is rolled
        // back, at least to a savepoint. The grant on the next line works because the failed
        // change was undone by itself.
        EXPECT_EQ(engineErrorOf([&] { security->addUser(QStringLiteral("KEPT"), QString()); }), err::DatabaseExists);
        security->grant(QStringLiteral("Kept"), QStringLiteral("*"), R::Read);
        // The changes switch roles for their own work and must put back the one the caller had
        // set, not the role that signed in.
        EXPECT_EQ(currentUser(*admin), boss);
        outer.commit();
    }
    EXPECT_EQ(security->rightsOf(QStringLiteral("Kept"), QStringLiteral("Shipments")), unsigned(R::Read));
    {
        // Leaves the block without a commit, so the transaction is rolled back. Making a role is
        // transactional in PostgreSQL, and the group disappears with it.
        postgres::WriteTransaction outer(*admin);
        security->addGroup(QStringLiteral("Undone"));
    }
    EXPECT_FALSE(security->hasAccount(QStringLiteral("Undone")));
    EXPECT_EQ(currentUser(*admin), superuser);
}
