/*
 * Checks that an Authorizer attached to an open SQLite connection refuses statements when they are
 * prepared, according to a RightsMap. The fixture fills a file while it is still unguarded; a test
 * then calls guard() with some rights and looks at the prepare code or at the text of the refusal.
 * Tables whose names begin with tv_ stay closed whatever the rights, until a TrustedScope is
 * alive. The last test takes the whole path, from accounts in a workgroup through rights stored in
 * the file to the statements they allow.
 */
#include "platform/engine/security/Authorizer.h"

#include "SqliteFile.h"
#include "TempFolder.h"
#include "platform/engine/security/Rights.h"
#include "platform/engine/security/Workgroup.h"

#include <gtest/gtest.h>

#include <optional>

using engine::EngineError;
using engine::security::Authorizer;
using engine::security::RightsMap;
using engine::security::TrustedScope;
using engine::security::Workgroup;
namespace Rights = engine::security::Rights;

namespace {

// A shipments file with two tables and one of the engine's own, guarded as the test says.
class GuardedDatabase : public testing::Test {
protected:
    // Runs before any guard is in place, which it must, as creating a tv_ table is refused under a
    // guard without trust. Shipments starts with ids 1 and 2 and quantities that sum to 30; later
    // checks count on these numbers.
    GuardedDatabase()
    {
        file.run("CREATE TABLE Shipments(id INTEGER PRIMARY KEY AUTOINCREMENT, qty INTEGER);"
                 "CREATE TABLE Trucks(name TEXT);"
                 "CREATE TABLE [Lieferung Ärger](x);"
                 "CREATE TABLE tv_queries(name TEXT, sql TEXT);"
                 "INSERT INTO Shipments(qty) VALUES (10), (20);"
                 "INSERT INTO Trucks VALUES ('Blue Line')");
    }

    // emplace() destroys the earlier Authorizer before it builds the next on the same connection,
    // so a test may call this again to change the rights. The order matters, because the end of an
    // Authorizer lifts the guard.
    void guard(const RightsMap& rights) { authorizer.emplace(file.handle(), rights); }

    // The refusal text when the statement is refused at prepare, "" when it prepares.
    QString refusalOf(const char* sql) const
    {
        const int code = file.prepareCode(sql);
        // A null QString equals an empty one, so the tables of cases can write "" for a statement
        // that is allowed.
        if (code == SQLITE_OK)
            return QString();
        // Does not stop the test, since gtest's fatal assertions cannot be used in a function that
        // returns a value. The refusal is read right after the failed prepare, as it describes the
        // latest one; guard() must have been called before.
        EXPECT_EQ(code, SQLITE_AUTH) << sql;
        const EngineError error = authorizer->refusal();
        EXPECT_EQ(error.number(), engine::err::NoPermission);
        return error.text();
    }

    // The order of these members matters, as they are destroyed from last to first: the authorizer
    // goes before the connection it guards, and the file before the folder it lies in.
    TempFolder folder;
    SqliteFile file{folder.file(QStringLiteral("shipments.db"))};
    std::optional<Authorizer> authorizer;
};

RightsMap granted(const QHash<QString, unsigned>& bitsByObject)
{
    return RightsMap(bitsByObject);
}

const QString Database;
const QString Shipments = QStringLiteral("Shipments");
const QString EveryObject = QStringLiteral("*");

} // namespace

TEST_F(GuardedDatabase, WithoutRightsEveryStatementOnTheDataRuns)
{
    // An empty map means that no rights are in force, not that nothing is allowed. As soon as a
    // map holds any grant, as in the tests below, a table it does not cover is refused.
    guard(RightsMap());
    // The statements are really run, and in this order: Extra has to exist before it is altered
    // and dropped.
    for (const char* sql : {"SELECT * FROM Shipments", "SELECT count(*) FROM Trucks", "UPDATE Shipments SET qty = 5",
                            "INSERT INTO Trucks VALUES ('Red')", "DELETE FROM Trucks", "CREATE TABLE Extra(x)",
                            "CREATE INDEX TrucksByName ON Trucks(name)", "ALTER TABLE Extra ADD COLUMN y",
                            "DROP TABLE Extra"})
        EXPECT_NO_THROW(file.run(sql)) << sql;
}

TEST_F(GuardedDatabase, ReadOnlyAccountSelectsButCannotPrepareWrites)
{
    guard(granted({{Database, Rights::Open}, {Shipments, Rights::Read}}));
    // The lower-case name shows that tables are matched without regard to case, and count(*) that
    // a read is noticed though no column is named. In the last case reading Shipments is allowed,
    // so the refusal has to be about Trucks.
    const struct {
        const char* sql;
        const char* refusal;
    } cases[] = {
        {"SELECT * FROM Shipments WHERE qty > 5", ""},
        {"SELECT count(*) FROM shipments", ""},
        {"INSERT INTO Shipments(qty) VALUES (1)", "No permission to add rows to 'Shipments'."},
        {"UPDATE Shipments SET qty = 1", "No permission to change rows of 'Shipments'."},
        {"DELETE FROM Shipments", "No permission to delete rows of 'Shipments'."},
        {"INSERT INTO Trucks SELECT qty FROM Shipments", "No permission to add rows to 'Trucks'."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusalOf(c.sql), QString::fromUtf8(c.refusal)) << c.sql;
    // Still 10 + 20: no refused write touched the rows.
    EXPECT_EQ(file.number("SELECT sum(qty) FROM Shipments"), 30);
}

TEST_F(GuardedDatabase, RightsAreGrantedTableByTable)
{
    // The grant spells the name in capitals, while the refusal below gives it as the file and the
    // statement do.
    guard(granted({{Database, Rights::Open},
           {Shipments, Rights::Read | Rights::Insert},
           {QStringLiteral("LIEFERUNG ÄRGER"), Rights::Read}}));
    // Trucks is reached directly, through a join, in a subquery of the condition and in a derived
    // table, and each way gives the same refusal. The alias tv_filtered is allowed, because the
    // prefix counts for real tables and not for names a query makes up.
    const struct {
        const char* sql;
        const char* refusal;
    } cases[] = {
        {"SELECT qty FROM Shipments", ""},
        {"SELECT * FROM [Lieferung Ärger]", ""},
        {"SELECT * FROM Trucks", "No permission to read 'Trucks'."},
        {"SELECT count(*) FROM Trucks", "No permission to read 'Trucks'."},
        {"SELECT s.qty FROM Shipments s JOIN Trucks t ON t.name = s.qty", "No permission to read 'Trucks'."},
        {"SELECT qty FROM Shipments WHERE qty IN (SELECT name FROM Trucks)", "No permission to read 'Trucks'."},
        {"SELECT * FROM (SELECT name FROM Trucks) AS t", "No permission to read 'Trucks'."},
        {"SELECT count(*) FROM (SELECT qty FROM Shipments) AS tv_filtered", ""},
        {"INSERT INTO [Lieferung Ärger] VALUES (1)", "No permission to add rows to 'Lieferung Ärger'."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusalOf(c.sql), QString::fromUtf8(c.refusal)) << c.sql;

    // Counter columns keep their own bookkeeping; adding a row needs Insert only.
    file.run("INSERT INTO Shipments(qty) VALUES (30)");
    // SQLite keeps the last id of an AUTOINCREMENT table in sqlite_sequence, a table the account
    // has no grant for. The insert must get through that update and give the next id, 3.
    EXPECT_EQ(file.number("SELECT max(id) FROM Shipments"), 3);
}

TEST_F(GuardedDatabase, RightsOnEveryObjectCoverEveryTable)
{
    // Rights on a table add to those on every object. The update of Shipments below reads qty as
    // well as changing it, so it needs Read from the one entry and Update from the other.
    guard(granted({{Database, Rights::Open}, {EveryObject, Rights::Read}, {Shipments, Rights::Update}}));
    EXPECT_EQ(refusalOf("SELECT * FROM Trucks"), QString());
    EXPECT_EQ(refusalOf("UPDATE Shipments SET qty = qty + 1"), QString());
    EXPECT_EQ(refusalOf("UPDATE Trucks SET name = 'x'"), QStringLiteral("No permission to change rows of 'Trucks'."));
}

TEST_F(GuardedDatabase, DesignChangesNeedAdministerOnTheDatabase)
{
    // These are only prepared, not run, so each one meets the tables as the fixture made them.
    // That is why the index on Trucks can follow the statement that drops Trucks.
    const char* const changes[] = {
        "CREATE TABLE Extra(x)",
        "DROP TABLE Trucks",
        "CREATE INDEX TrucksByName ON Trucks(name)",
        "ALTER TABLE Trucks ADD COLUMN driver TEXT",
        "ALTER TABLE Trucks RENAME TO Lorries",
        "CREATE VIEW BigShipments AS SELECT * FROM Shipments WHERE qty > 10",
        "CREATE TRIGGER Stamp AFTER INSERT ON Trucks BEGIN SELECT 1; END",
    };
    // Full rights on every object do not include the design, which depends on Administer for the
    // database.
    guard(granted({{Database, Rights::Open}, {EveryObject, Rights::All}}));
    for (const char* sql : changes)
        EXPECT_EQ(file.prepareCode(sql), SQLITE_AUTH) << sql;
    // Tells of the last statement in the list. Only the start is compared, as the rest depends on
    // what that statement changes.
    EXPECT_TRUE(authorizer->refusal().text().startsWith(QStringLiteral("No permission to change the design of")));

    guard(granted({{Database, Rights::Open | Rights::Administer}, {EveryObject, Rights::All}}));
    for (const char* sql : changes)
        EXPECT_EQ(file.prepareCode(sql), SQLITE_OK) << sql;
    EXPECT_NO_THROW(file.run("CREATE TABLE Extra(x); CREATE INDEX ExtraByX ON Extra(x); DROP TABLE Extra"));
}

TEST_F(GuardedDatabase, EngineTablesAreHiddenUnlessTrusted)
{
    const char* const statements[] = {
        "SELECT * FROM tv_queries",
        "SELECT count(*) FROM TV_QUERIES",
        "INSERT INTO tv_queries VALUES ('q', 'SELECT 1')",
        "DELETE FROM tv_queries",
        "DROP TABLE tv_queries",
        "CREATE INDEX QueriesByName ON tv_queries(name)",
        "ALTER TABLE tv_queries RENAME TO queries",
        "CREATE TABLE tv_more(x)",
        "PRAGMA writable_schema = ON",
    };
    // The two extremes, no rights in force and full rights on everything, must both leave the
    // engine's tables closed.
    for (const RightsMap& rights : {RightsMap(), granted({{Database, Rights::All}, {EveryObject, Rights::All}})}) {
        guard(rights);
        for (const char* sql : statements)
            EXPECT_EQ(file.prepareCode(sql), SQLITE_AUTH) << sql;
        // Lasts until the end of this pass through the loop, so it is gone before guard() replaces
        // the authorizer it refers to.
        const TrustedScope trusted(*authorizer);
        for (const char* sql : statements)
            EXPECT_EQ(file.prepareCode(sql), SQLITE_OK) << sql;
    }
    // The last scope has ended while the guard with full rights remains, so the same statement is
    // refused again.
    EXPECT_EQ(file.prepareCode("SELECT * FROM tv_queries"), SQLITE_AUTH);
}

TEST_F(GuardedDatabase, RightsAreReadAndWrittenOnlyInTrust)
{
    guard(granted({{Database, Rights::All}, {EveryObject, Rights::All}}));
    const QStringList accounts{QStringLiteral("Clerk")};
    EXPECT_THROW(Rights::grant(file.handle(), accounts.first(), Shipments, Rights::Read), EngineError);
    {
        // The braces end the trust right after the grant, so that the load below is tried without
        // it.
        const TrustedScope trusted(*authorizer);
        Rights::grant(file.handle(), accounts.first(), Shipments, Rights::Read);
    }
    try {
        Rights::load(file.handle(), accounts);
        ADD_FAILURE() << "rights were read untrusted";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.number(), engine::err::NoPermission);
    }
    const TrustedScope trusted(*authorizer);
    // Trust is needed again to read the rights back. They come from the file and not from the map
    // guarding the connection, so the result is exactly Read although that map grants everything.
    EXPECT_EQ(Rights::load(file.handle(), accounts).on(Shipments), unsigned(Rights::Read));
}

TEST_F(GuardedDatabase, TheTempSchemaIsAlwaysAllowed)
{
    // Grants nothing on any table and no design rights, so whatever succeeds below does so only
    // because it concerns the temp schema.
    guard(granted({{Database, Rights::Open}}));
    EXPECT_NO_THROW(file.run("CREATE TEMP TABLE Picked(id INTEGER);"
                             "INSERT INTO Picked VALUES (1), (2);"
                             "UPDATE Picked SET id = id + 1;"
                             "CREATE INDEX temp.PickedById ON Picked(id);"
                             "DELETE FROM temp.Picked WHERE id = 3"));
    // The rows 1 and 2 become 2 and 3, and deleting 3 leaves one.
    EXPECT_EQ(file.number("SELECT count(*) FROM Picked"), 1);
    EXPECT_NO_THROW(file.run("DROP TABLE Picked"));
    EXPECT_EQ(refusalOf("SELECT count(*) FROM Trucks"), QStringLiteral("No permission to read 'Trucks'."));
}

TEST_F(GuardedDatabase, NewRightsTakeEffectOnTheOpenConnection)
{
    guard(granted({{Database, Rights::Open}}));
    EXPECT_EQ(file.prepareCode("SELECT * FROM Trucks"), SQLITE_AUTH);
    // Changes the rights of the existing authorizer in place, where guard() would build a new one.
    // The statement is prepared afresh afterwards, so this says nothing about statements prepared
    // earlier.
    authorizer->setRights(granted({{Database, Rights::Open}, {QStringLiteral("trucks"), Rights::Read}}));
    EXPECT_EQ(file.prepareCode("SELECT * FROM Trucks"), SQLITE_OK);
}

TEST_F(GuardedDatabase, TheGuardEndsWithTheAuthorizer)
{
    guard(granted({{Database, Rights::Open}}));
    EXPECT_EQ(file.prepareCode("SELECT * FROM Trucks"), SQLITE_AUTH);
    // Destroys only the authorizer; the connection stays open and goes on without a guard.
    authorizer.reset();
    EXPECT_EQ(file.prepareCode("SELECT * FROM Trucks"), SQLITE_OK);
}

TEST_F(GuardedDatabase, GroupsGiveTheirMembersRights)
{
    const QString workgroupPath = folder.file(QStringLiteral("system.tvw"));
    Workgroup::create(workgroupPath);
    Workgroup workgroup = Workgroup::open(workgroupPath);
    workgroup.addGroup(QStringLiteral("Shipping"));
    workgroup.addUser(QStringLiteral("Clerk"), QStringLiteral("pw"));
    workgroup.addUser(QStringLiteral("Visitor"), QStringLiteral("pw"));
    workgroup.addMember(QStringLiteral("Clerk"), QStringLiteral("Shipping"));
    // No authorizer is attached yet, so the grants need no TrustedScope. They go to the group
    // alone, so Clerk can have them only through membership.
    Rights::grant(file.handle(), QStringLiteral("Shipping"), Database, Rights::Open);
    Rights::grant(file.handle(), QStringLiteral("shipping"), Shipments, Rights::Read | Rights::Update);

    // Both maps are loaded before the first guard(), because loading under a guard needs trust.
    // The lower-case account name here and the lower-case group name above show that case does not
    // matter for either.
    const RightsMap clerk = Rights::load(file.handle(), workgroup.accountsFor(QStringLiteral("clerk")));
    const RightsMap visitor = Rights::load(file.handle(), workgroup.accountsFor(QStringLiteral("Visitor")));
    EXPECT_TRUE(clerk.mayOpen());
    EXPECT_TRUE(clerk.mayWriteAnything());
    EXPECT_FALSE(visitor.mayOpen());
    EXPECT_FALSE(visitor.mayWriteAnything());

    guard(clerk);
    EXPECT_EQ(refusalOf("UPDATE Shipments SET qty = 0 WHERE id = 1"), QString());
    // Visitor has no grants, yet is refused, unlike the account with a default RightsMap() in the
    // first test. A map loaded from a file that holds rights for others therefore restricts an
    // account that has none.
    guard(visitor);
    EXPECT_EQ(refusalOf("SELECT qty FROM Shipments"), QStringLiteral("No permission to read 'Shipments'."));
}
