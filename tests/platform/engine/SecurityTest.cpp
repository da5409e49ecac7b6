/*
 * Runs the same sign-in and rights checks against a database file and a database on the server.
 * The fixture fills the database, creates the accounts and grants the rights while the base
 * fixture's connection is still open, then closes it and points dbEngine at the workgroup. From
 * there tests sign in through a workspace, mostly with openAs, and open the database under that
 * account. Refusals are told apart by error number: BadAccount when sign-in fails, NoPermission
 * when the account is known but lacks a right, and 0 when nothing was raised.
 */
#include "EngineErrors.h"
#include "ShipmentFixture.h"

#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/ServerSecurity.h"
#include "platform/engine/security/Rights.h"
#include "platform/engine/security/Workgroup.h"

using namespace engine;
namespace R = security::Rights;

// A workgroup with three accounts and a database that grants them different rights. The
// workgroup of a database file is a workgroup file; a database on the server carries its
// accounts itself, and the server is the workgroup.
class SecurityTest : public ShipmentCase {
protected:
    void SetUp() override
    {
        ShipmentCase::SetUp();
        db->Execute(QStringLiteral("INSERT INTO Shipments (Customer, JobNum, Quantity) VALUES ('Acme', 'J-100', 5)"));
        db->CreateQueryDef(QStringLiteral("All Shipments"), QStringLiteral("SELECT * FROM Shipments"));
        if (GetParam() == Backend::File) {
            workgroupPath = folder.file(QStringLiteral("workgroup.db"));
            security::Workgroup::create(workgroupPath);
            auto workgroup = security::Workgroup::open(workgroupPath);
            addAccounts(workgroup);
        } else {
            // The accounts live in the database itself here, so the workgroup path is the database
            // path.
            workgroupPath = path;
            // Works over the connection db already holds, so this has to happen before db is
            // closed below.
            postgres::ServerSecurity accounts(*db->server());
            accounts.prepare();
            addAccounts(accounts);
        }
        // With no object name the grant concerns the database as a whole: opening it and
        // administering it. Rights on records are granted separately under the star, which covers
        // saved queries as well as tables.
        db->Grant(QStringLiteral("shipping"), QString(), R::Open | R::Administer);
        db->Grant(QStringLiteral("shipping"), QStringLiteral("*"), R::Read | R::Update | R::Insert | R::Delete);
        // Granted to the group, not to an account: sales gets these rights through its membership
        // alone. visitor is in no group and is granted nothing, so it can sign in but not open the
        // database.
        db->Grant(QStringLiteral("Readers"), QString(), R::Open);
        db->Grant(QStringLiteral("Readers"), QStringLiteral("*"), R::Read);
        db->Close();
        dbEngine.setSystemDB(workgroupPath);
    }

    // The same accounts in either workgroup.
    template <typename Workgroup>
    static void addAccounts(Workgroup& workgroup)
    {
        workgroup.addUser(QStringLiteral("shipping"), QStringLiteral("ship-pw"));
        workgroup.addUser(QStringLiteral("sales"), QStringLiteral("sales-pw"));
        workgroup.addUser(QStringLiteral("visitor"), QStringLiteral("visitor-pw"));
        workgroup.addGroup(QStringLiteral("Readers"));
        workgroup.addMember(QStringLiteral("sales"), QStringLiteral("Readers"));
    }

    // Another program changes an account's password in the workgroup.
    void changePassword(const QString& user, const QString& password)
    {
        if (GetParam() == Backend::File) {
            security::Workgroup::open(workgroupPath).setPassword(user, password);
            return;
        }
        // A connection of its own, apart from the engine under test, so that engine is not told of
        // the change.
        postgres::Connection administrator(path, {}, {});
        postgres::ServerSecurity(administrator).setPassword(user, password);
    }

    // Signing in and opening are separate steps that fail differently: a bad name or password is
    // raised by CreateWorkspace, a missing Open right by OpenDatabase.
    std::shared_ptr<Database> openAs(const QString& user, const QString& password)
    {
        auto workspace = dbEngine.CreateWorkspace(QStringLiteral("Test"), user, password);
        // Kept before the database is opened, so the workspace outlives this call and the returned
        // database can be used after the local pointer is gone.
        workspaces.push_back(workspace);
        return workspace->OpenDatabase(path);
    }

    QString workgroupPath;
    std::vector<std::shared_ptr<Workspace>> workspaces;
};

TEST_P(SecurityTest, WrongNameOrPasswordIsRefused)
{
    EXPECT_EQ(engineErrorOf([&] { dbEngine.CreateWorkspace(QStringLiteral("W"), QStringLiteral("shipping"), QStringLiteral("nope")); }),
              err::BadAccount);
    EXPECT_EQ(engineErrorOf([&] { dbEngine.CreateWorkspace(QStringLiteral("W"), QStringLiteral("nobody"), QString()); }),
              err::BadAccount);
    // Readers exists, but as a group, and a group's name is refused just like an unknown one.
    EXPECT_EQ(engineErrorOf([&] { dbEngine.CreateWorkspace(QStringLiteral("W"), QStringLiteral("Readers"), QString()); }),
              err::BadAccount);
    // Account names match whatever their case; the password is given exactly as it was set.
    EXPECT_EQ(engineErrorOf([&] { dbEngine.CreateWorkspace(QStringLiteral("W"), QStringLiteral("SHIPPING"), QStringLiteral("ship-pw")); }), 0);
    // A workgroup file has an Admin account of its own, without a password; the server none.
    EXPECT_EQ(engineErrorOf([&] { dbEngine.CreateWorkspace(QStringLiteral("W"), QStringLiteral("Admin"), QString()); }),
              GetParam() == Backend::File ? 0 : err::BadAccount);
}

TEST_P(SecurityTest, TheDefaultAccountSignedInAtOnceIsProvedOnce)
{
    struct Case {
        const char* name;
        QString user;
        QString password;
        int error;
    };
    const Case cases[] = {
        {"right password", QStringLiteral("shipping"), QStringLiteral("ship-pw"), 0},
        {"wrong password", QStringLiteral("shipping"), QStringLiteral("nope"), err::BadAccount},
        {"no name", QString(), QString(), err::BadAccount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each row, so the successful sign-in of the first row cannot carry over
        // into the rows that must fail.
        DBEngine fresh;
        fresh.setSystemDB(workgroupPath);
        fresh.setDefaultUser(c.user);
        fresh.setDefaultPassword(c.password);
        EXPECT_EQ(engineErrorOf([&] { fresh.signInDefault(); }), c.error);
        // Only the row that signed in has an account to go on with.
        if (c.error != 0)
            continue;
        // Another program changes the password now: the account signed in goes on without
        // being proved again, as it would have to be with the password it was given.
        changePassword(c.user, QStringLiteral("changed-pw"));
        EXPECT_EQ(engineErrorOf([&] { fresh.OpenDatabase(path)->Close(); }), 0);
        EXPECT_EQ(fresh.Workspaces(0).UserName(), c.user);
        // Puts the old password back, so the rows that follow meet the accounts as SetUp made
        // them.
        changePassword(c.user, c.password);
    }
}

TEST_P(SecurityTest, AccountWithFullRightsReadsAndWrites)
{
    auto shipping = openAs(QStringLiteral("shipping"), QStringLiteral("ship-pw"));
    EXPECT_FALSE(shipping->readOnly());
    auto rs = shipping->OpenRecordset(ShipmentView);
    EXPECT_TRUE(rs->Updatable());
    rs->Edit();
    rs->Fields(QStringLiteral("Quantity")).setValue(6);
    rs->Update();
    // The single record has Quantity 6 by now, so nothing matches 999. The statement exercises the
    // right to delete without removing a record, and an error raised here would fail the test.
    shipping->Execute(QStringLiteral("DELETE * FROM Shipments WHERE Quantity = 999"));
}

TEST_P(SecurityTest, ReaderOpensReadOnlyAndEveryWriteIsRefused)
{
    auto sales = openAs(QStringLiteral("sales"), QStringLiteral("sales-pw"));
    EXPECT_TRUE(sales->readOnly());
    auto rs = sales->OpenRecordset(ShipmentView);
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_FALSE(rs->Updatable());
    EXPECT_FALSE(rs->Fields(QStringLiteral("Quantity")).DataUpdatable());
    EXPECT_EQ(sales->OpenRecordset(QStringLiteral("All Shipments"))->RecordCount(), 1);
    // The recordset refuses because it is not updatable, hence ReadOnly; the statements below are
    // refused for the account's rights, hence NoPermission.
    EXPECT_EQ(engineErrorOf([&] { rs->Edit(); }), err::ReadOnly);
    EXPECT_EQ(engineErrorOf([&] { sales->Execute(QStringLiteral("UPDATE Shipments SET Quantity = 1")); }), err::NoPermission);
    EXPECT_EQ(engineErrorOf([&] { sales->Execute(QStringLiteral("INSERT INTO Shipments (Customer) VALUES ('x')")); }), err::NoPermission);
    EXPECT_EQ(engineErrorOf([&] { sales->Execute(QStringLiteral("DELETE * FROM Shipments")); }), err::NoPermission);
    EXPECT_EQ(engineErrorOf([&] { sales->Execute(QStringLiteral("DROP TABLE Shipments")); }), err::NoPermission);
    EXPECT_EQ(engineErrorOf([&] { sales->CreateQueryDef(QStringLiteral("Mine"), QStringLiteral("SELECT 1")); }), err::NoPermission);
    // Shows that the refused statements left the record alone: had the UPDATE run, Quantity would
    // be 1 and the count 0, and a DELETE would also leave 0.
    EXPECT_EQ(sales->OpenRecordset(QStringLiteral("SELECT * FROM Shipments WHERE Quantity = 5"))->RecordCount(), 1);
}

TEST_P(SecurityTest, AccountWithoutOpenRightIsRefusedAtOpen)
{
    // NoPermission and not BadAccount: the name and password were accepted, and the refusal comes
    // from the missing Open right.
    EXPECT_EQ(engineErrorOf([&] { openAs(QStringLiteral("visitor"), QStringLiteral("visitor-pw")); }), err::NoPermission);
    // The workgroup file's own Admin account signs in, but the database is not open to it.
    if (GetParam() == Backend::File) {
        EXPECT_EQ(engineErrorOf([&] { openAs(QStringLiteral("Admin"), QString()); }), err::NoPermission);
    }
}

TEST_P(SecurityTest, EngineTablesAreHiddenFromStatements)
{
    // This account holds every right the fixture grants, Administer included, so the refusals
    // below are not due to a lack of grants.
    auto shipping = openAs(QStringLiteral("shipping"), QStringLiteral("ship-pw"));
    for (const char* statement : {"SELECT * FROM tv_rights", "SELECT name FROM tv_querydefs", "SELECT * FROM tv_accounts"})
        EXPECT_EQ(engineErrorOf([&] { shipping->OpenRecordset(QString::fromLatin1(statement)); }), err::InputNotFound) << statement;
    // Any error will do here, since the three kinds of statement need not fail with the same
    // number.
    for (const char* statement : {"DELETE * FROM tv_querydefs", "UPDATE tv_rights SET rights = 63", "DROP TABLE tv_rights"})
        EXPECT_NE(engineErrorOf([&] { shipping->Execute(QString::fromLatin1(statement)); }), 0) << statement;
    EXPECT_EQ(shipping->QueryDefNames(), QStringList{QStringLiteral("All Shipments")});
    EXPECT_FALSE(shipping->TableDefNames().contains(QStringLiteral("tv_rights")));
}

TEST_P(SecurityTest, TableByTableGrants)
{
    {
        auto admin = openAs(QStringLiteral("shipping"), QStringLiteral("ship-pw"));
        admin->Grant(QStringLiteral("visitor"), QString(), R::Open);
        admin->Grant(QStringLiteral("visitor"), QStringLiteral("Job Lookup Table"), R::Read | R::Update);
        // A right on a saved query does not reach past the rights on its tables.
        admin->Grant(QStringLiteral("visitor"), QStringLiteral("All Shipments"), R::Read);
    }
    auto visitor = openAs(QStringLiteral("visitor"), QStringLiteral("visitor-pw"));
    // visitor may open the database but has no Administer right, so it cannot widen its own
    // rights.
    EXPECT_EQ(engineErrorOf([&] { visitor->Grant(QStringLiteral("visitor"), QStringLiteral("*"), R::All); }), err::NoPermission);
    // Read and Update are enough for an updatable recordset; Insert and Delete were not granted.
    EXPECT_TRUE(visitor->OpenRecordset(QStringLiteral("Job Lookup Table"))->Updatable());
    // No grant names this table for visitor and it has none under the star, so the grant on the
    // other table does not help.
    EXPECT_EQ(engineErrorOf([&] { visitor->OpenRecordset(QStringLiteral("Shipments")); }), err::NoPermission);
    EXPECT_EQ(engineErrorOf([&] { visitor->OpenRecordset(QStringLiteral("All Shipments")); }), err::NoPermission);
}

// Each test runs once per backend, and GetParam tells the fixture which one it is.
INSTANTIATE_BOTH_BACKENDS(SecurityTest);
