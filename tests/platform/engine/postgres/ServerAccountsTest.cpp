// A database on the server that carries accounts, used through the engine: the server is
// the workgroup, its grants are the accounts' rights, and its refusals read as the file's.

#include "../EngineErrors.h"
#include "../StatementRows.h"
#include "ServerDatabase.h"

#include "pg/TestServer.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/postgres/ServerRoles.h"
#include "platform/engine/postgres/ServerSecurity.h"
#include "platform/engine/security/RightBits.h"
#include "platform/engine/security/Workgroup.h"
#include "platform/engine/sql/Translator.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace engine;
namespace R = engine::security::Rights;

namespace {

// The rights an account can hold on rows. Open and Administer are left out because addUser grants
// those on the database instead.
constexpr unsigned RowRights = R::Read | R::Update | R::Insert | R::Delete;

} // namespace

// A shipments table and a saved query, made through the engine by the server's superuser;
// then the database is prepared for accounts: a clerk who reads everything and a boss who
// administers and changes rows.
class ServerAccountsTest : public testing::Test {
protected:
    // The order matters: the table and the query exist before prepare() runs, the accounts are
    // added after it, and only then is the fixture's engine pointed at the server.
    void SetUp() override
    {
        // Process id and counter give each test its own database name. The roles of the accounts
        // carry that name too, and roles belong to the whole server, not to one database.
        static int made = 0;
        database = QStringLiteral("accounts_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        server = std::make_unique<ServerDatabase>(database);
        serverName = test_pg::conninfoFor(database);
        {
            // A separate engine without a system database connects as the server name says. It
            // goes out of scope with this block, before any account exists.
            DBEngine setup;
            const auto db = setup.OpenDatabase(serverName);
            db->Execute(QStringLiteral("CREATE TABLE Shipments (ShipmentID COUNTER PRIMARY KEY, Customer TEXT(50), Quantity LONG)"));
            db->Execute(QStringLiteral("INSERT INTO Shipments (Customer, Quantity) VALUES ('Acme', 40)"));
            // Acme's 40 is above 10, so the saved query has one row.
            db->CreateQueryDef(QStringLiteral("Big Orders"), QStringLiteral("SELECT Customer FROM Shipments WHERE Quantity > 10"));
        }
        // Works over the connection that server owns, so it has to be released before server is.
        security = std::make_unique<postgres::ServerSecurity>(server->connection());
        security->prepare();
        // The clerk gets Read on '*' and nothing that writes, which is what makes its databases
        // read-only in the tests.
        clerkPassword = addUser(QStringLiteral("Clerk"), R::Open, R::Read);
        bossPassword = addUser(QStringLiteral("Boss"), R::Open | R::Administer, RowRights);
        // Naming the server as the system database makes it check the accounts; CreateWorkspace
        // then proves the password there.
        dbEngine.setSystemDB(serverName);
    }

    // Sessions end first, then security, then the server database. The roles come last because
    // PostgreSQL refuses to drop a role while objects or grants in a database still depend on it.
    void TearDown() override
    {
        workspaces.clear();
        dbEngine.Close();
        security.reset();
        server.reset();
        // The fixture's own connection is gone by now, and roles can be dropped from any database
        // of the server.
        postgres::Connection superuser(test_pg::superuserConninfo(), QString(), QString());
        // A plain prefix test is used since LIKE would take the underscores in the database name
        // as wildcards.
        postgres::PreparedStatement roles(superuser, QStringLiteral("SELECT rolname::text FROM pg_roles WHERE starts_with(rolname, $1)"));
        roles.bind(1, database);
        QStringList names;
        // The names are collected before the first DROP, so the connection is not changing roles
        // while the query is still being stepped.
        while (roles.step())
            names << roles.column(0).toString();
        // Quoting keeps the name exactly as pg_roles gave it; PostgreSQL would fold an unquoted
        // one to lower case.
        for (const QString& role : std::as_const(names))
            superuser.exec(QStringLiteral("DROP ROLE %1").arg(sql::quoteIdentifier(role)));
    }

    // Grants onDatabase on the database itself and onRows on '*'. With onRows 0 the second grant
    // is skipped, which gives an account that may open the database but read nothing in it.
    // Returns the password for openAs.
    QString addUser(const QString& name, unsigned onDatabase, unsigned onRows)
    {
        const QString password = QStringLiteral("pw-%1-%2").arg(name, database);
        security->addUser(name, password);
        security->grant(name, QString(), onDatabase);
        if (onRows)
            security->grant(name, QStringLiteral("*"), onRows);
        return password;
    }

    // Each call is a new sign-in with its own workspace, which is how the tests pick up grants
    // changed since an earlier one. The workspace is kept until TearDown, so callers need to hold
    // only the database.
    std::shared_ptr<Database> openAs(const QString& user, const QString& password)
    {
        auto workspace = dbEngine.CreateWorkspace(QStringLiteral("Test"), user, password);
        workspaces.push_back(workspace);
        return workspace->OpenDatabase(serverName);
    }

    // The sessions the account's role has on the server.
    qint64 sessionsOf(const QString& account)
    {
        // The server knows the account by its role name, which accountRole derives from the
        // database and the account. The count runs over the fixture's own connection, which has
        // another role.
        return server->run(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = $1"),
                           {postgres::accountRole(database, account)})
            .front()
            .front()
            .toLongLong();
    }

    // Also the prefix by which TearDown finds the roles to drop.
    QString database;
    QString serverName;
    std::unique_ptr<ServerDatabase> server;
    std::unique_ptr<postgres::ServerSecurity> security;
    QString clerkPassword;
    QString bossPassword;
    DBEngine dbEngine;
    // Keeps the sign-ins made by openAs alive until TearDown clears them ahead of the engine.
    std::vector<std::shared_ptr<Workspace>> workspaces;
};

TEST_F(ServerAccountsTest, TheServerIsTheWorkgroupAndTheSignInConnectionServesTheFirstOpen)
{
    const QString wrong = QStringLiteral("Wr0ng-") + clerkPassword;
    // A wrong password, an unknown account with a password that works for another, and no password
    // at all: the answer is the same text for the three, so it does not tell which part was wrong.
    for (const auto& [user, password] : {std::pair{QStringLiteral("Clerk"), wrong}, {QStringLiteral("Nobody"), clerkPassword},
                                         {QStringLiteral("Clerk"), QString()}}) {
        const QString outcome = outcomeOf([&] { dbEngine.CreateWorkspace(QStringLiteral("W"), user, password); });
        EXPECT_EQ(outcome, QStringLiteral("3029 Not a valid account name or password.")) << user.toStdString();
    }
    // The login dialog proves the password once, at sign-in.
    dbEngine.setDefaultUser(QStringLiteral("clerk"));
    // A refused sign-in must leave the engine able to try again with the corrected password.
    dbEngine.setDefaultPassword(wrong);
    EXPECT_EQ(engineErrorOf([&] { dbEngine.signInDefault(); }), err::BadAccount);
    dbEngine.setDefaultPassword(clerkPassword);
    dbEngine.signInDefault();
    Workspace& signedIn = dbEngine.Workspaces(0);
    // Signed in as 'clerk', the workspace reports the name as the account was created.
    EXPECT_EQ(signedIn.UserName(), QStringLiteral("Clerk"));
    // The connection that proved the password stays open, so one session is there before any
    // database is opened.
    EXPECT_EQ(sessionsOf(QStringLiteral("Clerk")), 1);

    const auto db = signedIn.OpenDatabase(serverName);
    const auto again = signedIn.OpenDatabase(serverName);
    // Still 1 after two opens: the first uses the connection from the sign-in and the second adds
    // none.
    EXPECT_EQ(sessionsOf(QStringLiteral("Clerk")), 1);
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Customer, Quantity FROM Shipments")), QStringList{QStringLiteral("Acme|40")});
    EXPECT_EQ(db->QueryDefNames(), QStringList{QStringLiteral("Big Orders")});

    // An account that may not open the database signs in, as the workgroup file signs it in,
    // and is refused when it opens it; its password is proved all the same.
    const QString visitorPassword = QStringLiteral("pw-visitor-") + database;
    // Added without the helper because addUser would also grant something; this account has no
    // right at all.
    security->addUser(QStringLiteral("Visitor"), visitorPassword);
    // A wrong password is refused at sign-in, before the missing right to open plays a part.
    EXPECT_EQ(engineErrorOf([&] { dbEngine.CreateWorkspace(QStringLiteral("V"), QStringLiteral("visitor"), wrong); }),
              err::BadAccount);
    std::shared_ptr<Workspace> visitor;
    ASSERT_NO_THROW(visitor = dbEngine.CreateWorkspace(QStringLiteral("V"), QStringLiteral("visitor"), visitorPassword));
    workspaces.push_back(visitor);
    // The refusal names the account as it was typed here, 'visitor', not as it was created.
    EXPECT_EQ(outcomeOf([&] { visitor->OpenDatabase(serverName); }),
              QStringLiteral("3033 The account 'visitor' has no permission to open the database '%1'.").arg(database));
}

// With a workgroup file, the account signed in there signs in to the server with the same
// name and password: the server proves the password again, and its grants are the rights.
TEST_F(ServerAccountsTest, AWorkgroupFilesAccountSignsInToTheServerWithTheSamePassword)
{
    const QTemporaryDir folder;
    const QString workgroupPath = folder.filePath(QStringLiteral("workgroup.db"));
    security::Workgroup::create(workgroupPath);
    auto workgroup = security::Workgroup::open(workgroupPath);
    workgroup.addUser(QStringLiteral("Clerk"), clerkPassword);
    // The file accepts this password and the server does not, so the refusal expected below can
    // only come from the server.
    workgroup.addUser(QStringLiteral("Boss"), QStringLiteral("not the server's"));
    // Replaces the server name given in SetUp; this has to happen before the first workspace is
    // made.
    dbEngine.setSystemDB(workgroupPath);

    const auto clerk = openAs(QStringLiteral("clerk"), clerkPassword);
    EXPECT_TRUE(clerk->readOnly());
    EXPECT_EQ(rowsOf(*clerk, QStringLiteral("SELECT Customer FROM Shipments")), QStringList{QStringLiteral("Acme")});
    EXPECT_EQ(outcomeOf([&] { openAs(QStringLiteral("Boss"), QStringLiteral("not the server's")); }),
              QStringLiteral("3029 Not a valid account name or password."));
}

TEST_F(ServerAccountsTest, AnAccountThatOnlyReadsGetsAReadOnlyDatabaseAndTheServersRefusalsInTheFilesWords)
{
    const auto db = openAs(QStringLiteral("Clerk"), clerkPassword);
    EXPECT_TRUE(db->readOnly());
    // The question is answered without trying a write, so a caller can ask beforehand.
    EXPECT_FALSE(db->mayWrite(QStringLiteral("Shipments"), Change::Insert));
    // Each statement is paired with the exact text of its refusal. SELECT INTO reads one table but
    // makes another, so it counts as a design change and not as adding rows.
    const struct {
        const char* statement;
        const char* refused;
    } writes[] = {
        {"INSERT INTO Shipments (Customer) VALUES ('New')", "No permission to add rows to 'Shipments'."},
        {"UPDATE Shipments SET Quantity = 1", "No permission to change rows of 'Shipments'."},
        {"DELETE FROM Shipments", "No permission to delete rows of 'Shipments'."},
        {"CREATE TABLE Carriers (Name TEXT(50))", "No permission to change the design of this database."},
        {"SELECT Customer INTO Copy FROM Shipments", "No permission to change the design of this database."},
        {"DROP TABLE Shipments", "No permission to change the design of this database."},
    };
    for (const auto& write : writes)
        EXPECT_EQ(outcomeOf([&] { db->Execute(QString::fromUtf8(write.statement)); }), refusal(write.refused)) << write.statement;
    // Saving a query and granting a right are refused as design changes too, though neither
    // touches a table.
    EXPECT_EQ(outcomeOf([&] { db->CreateQueryDef(QStringLiteral("Mine"), QStringLiteral("SELECT * FROM Shipments")); }),
              refusal("No permission to change the design of this database."));
    EXPECT_EQ(outcomeOf([&] { db->Grant(QStringLiteral("Clerk"), QStringLiteral("*"), R::Insert); }),
              refusal("No permission to change the design of this database."));
    // After all the refusals the one row is as SetUp left it.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Customer, Quantity FROM Shipments")), QStringList{QStringLiteral("Acme|40")});

    // The boss gives the clerk the right to add and change rows; the clerk's next sign-in
    // may write, and still not delete.
    const auto boss = openAs(QStringLiteral("Boss"), bossPassword);
    EXPECT_FALSE(boss->readOnly());
    // Given on Shipments alone; the clerk's Read on '*' stays beside it.
    boss->Grant(QStringLiteral("Clerk"), QStringLiteral("Shipments"), R::Insert | R::Update);
    // The database opened earlier was read-only from its sign-in, so the new rights are tried on a
    // new one.
    const auto writer = openAs(QStringLiteral("Clerk"), clerkPassword);
    EXPECT_FALSE(writer->readOnly());
    writer->Execute(QStringLiteral("INSERT INTO Shipments (Customer, Quantity) VALUES ('New', 5)"));
    EXPECT_EQ(writer->RecordsAffected(), 1);
    writer->Execute(QStringLiteral("UPDATE Shipments SET Quantity = Quantity + 1"));
    // Two rows, Acme and New, become 41 and 6.
    EXPECT_EQ(writer->RecordsAffected(), 2);
    EXPECT_EQ(outcomeOf([&] { writer->Execute(QStringLiteral("DELETE FROM Shipments")); }),
              refusal("No permission to delete rows of 'Shipments'."));
    // Revoking reaches the session already open: writer is not signed in again, and its next
    // INSERT is refused.
    boss->Revoke(QStringLiteral("Clerk"), QStringLiteral("Shipments"), R::Insert);
    EXPECT_EQ(outcomeOf([&] { writer->Execute(QStringLiteral("INSERT INTO Shipments (Customer) VALUES ('Late')")); }),
              refusal("No permission to add rows to 'Shipments'."));
}

// A record set follows the account's grants: read-only for an account that only reads,
// written once it may; the server's refusals, also of a right taken back since the account
// signed in, read as the file's.
TEST_F(ServerAccountsTest, RecordSetsFollowTheGrantsAndTheServersRefusalsReadAsTheFiles)
{
    // With 0 for rows, Outsider can open the database, so the refusals below are about reading the
    // table.
    const auto outsider = openAs(QStringLiteral("Outsider"), addUser(QStringLiteral("Outsider"), R::Open, 0));
    for (const RecordsetType type : {dbOpenDynaset, dbOpenSnapshot, dbOpenForwardOnly})
        EXPECT_EQ(outcomeOf([&] { outsider->OpenRecordset(QStringLiteral("Shipments"), type); }),
                  refusal("No permission to read 'Shipments'.")) << type;

    const auto clerk = openAs(QStringLiteral("Clerk"), clerkPassword);
    auto reading = clerk->OpenRecordset(QStringLiteral("Shipments"));
    // It stays a dynaset and only loses the right to change rows; it is not turned into a
    // snapshot.
    EXPECT_EQ(reading->Type(), dbOpenDynaset);
    EXPECT_FALSE(reading->Updatable());
    EXPECT_EQ(engineErrorOf([&] { reading->Edit(); }), err::ReadOnly);

    const auto boss = openAs(QStringLiteral("Boss"), bossPassword);
    boss->Grant(QStringLiteral("Clerk"), QStringLiteral("Shipments"), R::Update);
    // Only the record set is kept here, not the database it came from; its workspace lives on in
    // workspaces.
    auto writing = openAs(QStringLiteral("Clerk"), clerkPassword)->OpenRecordset(QStringLiteral("Shipments"));
    ASSERT_TRUE(writing->Updatable());
    writing->Edit();
    writing->Fields(QStringLiteral("Quantity")).setValue(41);
    writing->Update();
    // Update alone makes the record set updatable, but Delete needs its own right. The record set
    // refuses this itself with ReadOnly.
    EXPECT_EQ(engineErrorOf([&] { writing->Delete(); }), err::ReadOnly);
    // Taken back while the record set is open: Edit still passes on what was known at opening, and
    // only Update meets the server's refusal, which therefore reads as a permission message and
    // not as ReadOnly.
    boss->Revoke(QStringLiteral("Clerk"), QStringLiteral("Shipments"), R::Update);
    writing->Edit();
    writing->Fields(QStringLiteral("Quantity")).setValue(42);
    EXPECT_EQ(outcomeOf([&] { writing->Update(); }), refusal("No permission to change rows of 'Shipments'."));
    // The 41 written under the grant is kept and the refused 42 never arrives.
    EXPECT_EQ(rowsOf(*boss, QStringLiteral("SELECT Quantity FROM Shipments")), QStringList{QStringLiteral("41")});
}

// A plain saved query is a view of the owner's, which its rights are given on; they stay
// when its text changes.
TEST_F(ServerAccountsTest, ASavedQueryIsAViewThatKeepsItsRightsWhenItsTextChanges)
{
    const QString outsiderPassword = addUser(QStringLiteral("Outsider"), R::Open, 0);
    const auto boss = openAs(QStringLiteral("Boss"), bossPassword);
    boss->CreateQueryDef(QStringLiteral("Late Ones"), QStringLiteral("SELECT Customer FROM Shipments WHERE Quantity > 30"));
    // The parameter [Who] keeps this one from being a view, since a PostgreSQL view takes no
    // parameters; it must be missing from the list below.
    boss->CreateQueryDef(QStringLiteral("By Customer"), QStringLiteral("SELECT Quantity FROM Shipments WHERE Customer = [Who]"));
    // Lists the views of the public schema as name/owner, straight from the server's catalog and
    // not through the engine.
    const auto views = [&] {
        QStringList names;
        for (const QVariantList& row : server->run(QStringLiteral(
                 "SELECT c.relname::text, r.rolname::text FROM pg_class c JOIN pg_roles r ON r.oid = c.relowner "
                 "WHERE c.relkind = 'v' AND c.relnamespace = 'public'::regnamespace ORDER BY 1")))
            names << row[0].toString() + u'/' + row[1].toString();
        return names;
    };
    const QString owner = postgres::ownerRole(database);
    // Big Orders was made in SetUp before the accounts were prepared, yet it belongs to the owner
    // role just like the view the boss made.
    EXPECT_EQ(views(), (QStringList{QStringLiteral("Big Orders/") + owner, QStringLiteral("Late Ones/") + owner}));

    const auto outsider = openAs(QStringLiteral("Outsider"), outsiderPassword);
    // Checked before the grant, so the later success can only come from it.
    EXPECT_EQ(outcomeOf([&] { outsider->QueryDefs(QStringLiteral("Late Ones")); }), refusal("No permission to run the query 'Late Ones'."));
    boss->Grant(QStringLiteral("Outsider"), QStringLiteral("Late Ones"), R::Read);
    // The new text adds a column and lowers the limit, after the grant and under another spelling
    // of the name.
    boss->QueryDefs(QStringLiteral("late ones"))->setSQL(QStringLiteral("SELECT Customer, Quantity FROM Shipments WHERE Quantity > 20"));
    // Exactly Read: the change of text neither dropped the right nor widened it.
    EXPECT_EQ(security->rightsOf(QStringLiteral("Outsider"), QStringLiteral("Late Ones")), unsigned(R::Read));
    EXPECT_EQ(openAs(QStringLiteral("Outsider"), outsiderPassword)->QueryDefs(QStringLiteral("Late Ones"))->SQL(),
              QStringLiteral("SELECT Customer, Quantity FROM Shipments WHERE Quantity > 20"));

    // Deleting takes the view along with the saved text. By Customer has no view to drop and must
    // still go without an error.
    boss->DeleteQueryDef(QStringLiteral("LATE ONES"));
    boss->DeleteQueryDef(QStringLiteral("By Customer"));
    EXPECT_EQ(views(), QStringList{QStringLiteral("Big Orders/") + owner});
    EXPECT_EQ(boss->QueryDefNames(), QStringList{QStringLiteral("Big Orders")});
}

// The file-only operations say so instead of failing on the way.
TEST_F(ServerAccountsTest, WhatOnlyAFileCanDoIsRefusedWithItsNumber)
{
    // The boss administers the database, so the refusals below are about what a server can do and
    // not about rights.
    const auto signedIn = dbEngine.CreateWorkspace(QStringLiteral("W"), QStringLiteral("Boss"), bossPassword);
    Workspace& workspace = *signedIn;
    EXPECT_EQ(engineErrorOf([&] { workspace.OpenDatabase(serverName, true); }), err::OperationNotSupported);
    EXPECT_EQ(engineErrorOf([&] { workspace.CreateDatabase(serverName); }), err::OperationNotSupported);
    const auto db = workspace.OpenDatabase(serverName);
    EXPECT_EQ(engineErrorOf([&] { db->connection(); }), err::OperationNotSupported);
    // The IN clause names another database file as the target, which a server database cannot
    // write to.
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("INSERT INTO Copies IN 'reports.db' SELECT * FROM Shipments")); }),
              err::OperationNotSupported);
}

// Without a workgroup the engine connects as the server name says (the server's
// superuser here).
class ServerSessionTest : public testing::Test {
protected:
    // No system database is set, so opening needs no account and workspace 0 serves the tests.
    void SetUp() override
    {
        static int made = 0;
        const QString database = QStringLiteral("session_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        server = std::make_unique<ServerDatabase>(database);
        db = dbEngine.OpenDatabase(test_pg::conninfoFor(database));
        db->Execute(QStringLiteral("CREATE TABLE Shipments (ShipmentID COUNTER PRIMARY KEY, Customer TEXT(50), Quantity LONG)"));
    }

    // The database and the engine let go of their sessions before the server database is released.
    void TearDown() override
    {
        db.reset();
        dbEngine.Close();
        server.reset();
    }

    std::unique_ptr<ServerDatabase> server;
    DBEngine dbEngine;
    std::shared_ptr<Database> db;
};

// A statement that failed without a savepoint (a read) makes the server give up the whole
// transaction: its commit is a failure, and nothing of it is kept.
TEST_F(ServerSessionTest, ACommitOfATransactionTheServerGaveUpIsAFailure)
{
    Workspace& workspace = dbEngine.Workspaces(0);
    workspace.BeginTrans();
    db->Execute(QStringLiteral("INSERT INTO Shipments (Customer) VALUES ('Kept?')"));
    // Sent straight to the backend and not through Execute, so no savepoint is set around it and
    // the division by zero spoils the whole transaction.
    EXPECT_NE(engineErrorOf([&] { db->backend().exec(QStringLiteral("SELECT 1 / 0")); }), 0);
    // PostgreSQL answers COMMIT of a failed transaction with a rollback and no error of its own,
    // so the engine has to notice that and report it.
    EXPECT_EQ(engineErrorOf([&] { workspace.CommitTrans(); }), err::Unexpected);
    // The failed commit still ends the level; no Rollback is owed, and the INSERT below runs on
    // its own.
    EXPECT_EQ(workspace.transactionLevel(), 0);
    EXPECT_TRUE(rowsOf(*db, QStringLiteral("SELECT Customer FROM Shipments")).isEmpty());
    db->Execute(QStringLiteral("INSERT INTO Shipments (Customer) VALUES ('After')"));
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Customer FROM Shipments")), QStringList{QStringLiteral("After")});
}

// The server ended the session (as a restart does): the next statement reports it once,
// and the one after connects again, a saved query's kept statement too.
TEST_F(ServerSessionTest, ALostSessionIsReportedOnceAndTheNextStatementConnectsAgain)
{
    // Executed once before the session is lost, so that its kept statement belongs to the old
    // session and has to be made again in the new one.
    const auto add = db->CreateQueryDef(QString(), QStringLiteral("INSERT INTO Shipments (Customer, Quantity) VALUES ([Who], 1)"));
    add->Parameters(QStringLiteral("Who")).setValue(QStringLiteral("Before"));
    add->Execute();
    // The fixture's own connection ends the engine's session, whose process id is asked for first.
    server->run(QStringLiteral("SELECT pg_terminate_backend($1::integer)"), {db->server()->serverProcessId()});
    // This statement is lost with the session and is not repeated by the engine; the caller has to
    // send it again.
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("UPDATE Shipments SET Quantity = 2")); }), err::ConnectionFailed);
    db->Execute(QStringLiteral("UPDATE Shipments SET Quantity = 3"));
    EXPECT_EQ(db->RecordsAffected(), 1);
    add->Parameters(QStringLiteral("Who")).setValue(QStringLiteral("After"));
    add->Execute();
    // Before has 3 from the repeated UPDATE, and After was added later with 1, so sorting
    // downwards puts Before first.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Customer, Quantity FROM Shipments ORDER BY Quantity DESC")),
              (QStringList{QStringLiteral("Before|3"), QStringLiteral("After|1")}));
}
