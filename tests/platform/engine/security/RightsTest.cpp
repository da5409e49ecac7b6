/*
 * Exercises how rights are stored in a real SQLite file and read back, and how right names convert
 * to bit masks. The fixture opens a new database for each test and hands its connection to Rights
 * in load, grant and revoke. Tests write rows with grant, build a RightsMap with load and ask it
 * for the mask of an object, where the empty name means the database itself. The table tv_rights
 * is absent at first and comes with the first accepted grant; from then on the database counts as
 * guarded, even if no row is left.
 */
#include "platform/engine/security/Rights.h"

#include "SqliteFile.h"
#include "TempFolder.h"
#include "platform/engine/EngineError.h"

#include <gtest/gtest.h>

#include <functional>

using engine::EngineError;
using engine::security::RightsMap;
namespace Rights = engine::security::Rights;
namespace err = engine::err;

namespace {

class RightsInDatabase : public testing::Test {
protected:
    RightsMap load(const QStringList& accounts) const { return Rights::load(file.handle(), accounts); }
    void grant(const char* account, const char* object, unsigned bits) const
    {
        Rights::grant(file.handle(), QString::fromUtf8(account), QString::fromUtf8(object), bits);
    }
    void revoke(const char* account, const char* object, unsigned bits) const
    {
        Rights::revoke(file.handle(), QString::fromUtf8(account), QString::fromUtf8(object), bits);
    }
    bool hasRightsTable() const
    {
        return file.number("SELECT count(*) FROM sqlite_master WHERE name = 'tv_rights'") == 1;
    }

    // Must stay before file: members are built in this order and destroyed in reverse, so the
    // folder is there when the database opens and the connection is closed before the folder
    // object is destroyed.
    TempFolder folder;
    SqliteFile file{folder.file(QStringLiteral("shipments.db"))};
};

// The user and its group, as load expects them. Sales and Admins are left out, so rows granted to
// those must not count for this list.
const QStringList Clerk{QStringLiteral("Clerk"), QStringLiteral("Shipping")};

} // namespace

TEST_F(RightsInDatabase, DatabaseWithoutRightsAllowsEverything)
{
    const RightsMap rights = load(Clerk);
    EXPECT_FALSE(rights.defined());
    EXPECT_TRUE(rights.mayOpen());
    EXPECT_TRUE(rights.mayWriteAnything());
    EXPECT_EQ(rights.on(QStringLiteral("Shipments")), Rights::All);
    EXPECT_EQ(rights.on(QString()), Rights::All);
}

TEST_F(RightsInDatabase, AccountGetsTheRightsOfItselfAndItsGroups)
{
    grant("Clerk", "", Rights::Open);
    grant("Shipping", "Shipments", Rights::Read | Rights::Update);
    grant("Sales", "Shipments", Rights::Delete);
    grant("Shipping", "*", Rights::Read);

    const RightsMap rights = load(Clerk);
    EXPECT_TRUE(rights.defined());
    EXPECT_TRUE(rights.mayOpen());
    EXPECT_EQ(rights.on(QStringLiteral("Shipments")), Rights::Read | Rights::Update);
    // "Truck Lines" has no row of its own, so its Read comes from the "*" row of Shipping.
    EXPECT_EQ(rights.on(QStringLiteral("Truck Lines")), unsigned(Rights::Read));
    // "*" covers tables and saved queries, not the database itself.
    EXPECT_EQ(rights.on(QString()), unsigned(Rights::Open));
}

TEST_F(RightsInDatabase, AccountWithoutRowsMayNotEvenOpen)
{
    // One row for an account outside Clerk's list is enough to guard the database for everybody.
    grant("Admins", "", Rights::All);
    const RightsMap rights = load(Clerk);
    EXPECT_TRUE(rights.defined());
    EXPECT_FALSE(rights.mayOpen());
    EXPECT_EQ(rights.on(QStringLiteral("Shipments")), 0u);
    EXPECT_FALSE(rights.mayWriteAnything());
}

TEST_F(RightsInDatabase, OnlyRowWritesMakeAnAccountAWriter)
{
    const struct {
        const char* object;
        unsigned bits;
        bool writes;
    } cases[] = {
        {"", Rights::Open | Rights::Administer, false},
        {"*", Rights::Read, false},
        {"Shipments", Rights::Update, true},
        {"*", Rights::Insert, true},
        {"Trucks", Rights::Delete, true},
    };
    for (const auto& c : cases) {
        // Without the drop, the Update granted in the third case would remain and let the fourth
        // and fifth pass whatever their own bits do.
        file.run("DROP TABLE IF EXISTS tv_rights");
        grant("Clerk", "", Rights::Open);
        grant("Clerk", c.object, c.bits);
        EXPECT_EQ(load(Clerk).mayWriteAnything(), c.writes) << c.object << " " << c.bits;
    }
}

TEST_F(RightsInDatabase, NamesCompareWithoutCaseAndShareOneRow)
{
    // The first two grants differ only in case, so they merge into one row holding Read and
    // Update. With the third grant that makes two rows, not three.
    grant("clerk", "SHIPMENTS", Rights::Read);
    grant("CLERK", "shipments", Rights::Update);
    grant("Clerk", "Lieferungen Ärger", Rights::Read);
    EXPECT_EQ(file.number("SELECT count(*) FROM tv_rights"), 2);
    const RightsMap rights = load({QStringLiteral("Clerk")});
    EXPECT_EQ(rights.on(QStringLiteral("Shipments")), Rights::Read | Rights::Update);
    EXPECT_EQ(rights.on(QStringLiteral("LIEFERUNGEN ÄRGER")), unsigned(Rights::Read));
}

TEST_F(RightsInDatabase, RevokeTakesRightsAwayButKeepsTheDatabaseGuarded)
{
    grant("Clerk", "Shipments", Rights::All);
    revoke("clerk", "shipments", Rights::Update | Rights::Administer);
    // Taking two of the six rights away leaves open, read, insert and delete.
    EXPECT_EQ(load(Clerk).on(QStringLiteral("Shipments")), Rights::All & ~(Rights::Update | Rights::Administer));

    // Revoking the last bits deletes the row but keeps the table. If the table went too, defined()
    // would turn false and the account would suddenly be allowed everything.
    revoke("Clerk", "Shipments", Rights::All);
    EXPECT_EQ(file.number("SELECT count(*) FROM tv_rights"), 0);
    const RightsMap rights = load(Clerk);
    EXPECT_TRUE(rights.defined());
    EXPECT_EQ(rights.on(QStringLiteral("Shipments")), 0u);
}

TEST_F(RightsInDatabase, RevokeInAnUnguardedDatabaseLeavesItOpen)
{
    // A revoke must not create the table, since an empty tv_rights would guard the database and
    // leave the account without any right.
    revoke("Clerk", "Shipments", Rights::Read);
    EXPECT_FALSE(hasRightsTable());
    EXPECT_FALSE(load(Clerk).defined());
}

TEST_F(RightsInDatabase, BadChangesAreRefusedAndChangeNothing)
{
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"no account", [&] { grant("", "Shipments", Rights::Read); }},
        {"blank account", [&] { grant("  ", "Shipments", Rights::Read); }},
        {"no right", [&] { grant("Clerk", "Shipments", 0); }},
        {"unknown right", [&] { grant("Clerk", "Shipments", 1u << 12); }},
        {"revoke no right", [&] { revoke("Clerk", "Shipments", 0); }},
    };
    for (const auto& c : cases) {
        try {
            c.change();
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.number(), err::InvalidArgument) << c.what;
        }
    }
    // For the same reason a refused grant may not leave even an empty table behind.
    EXPECT_FALSE(hasRightsTable());
}

TEST_F(RightsInDatabase, AGrantInsideTheCallersTransactionRollsBackWithIt)
{
    // The grant has to work inside a transaction that is already open; SQLite refuses a second
    // BEGIN on the same connection. The rollback takes the new table along with the row, so
    // defined() is false again.
    file.run("BEGIN");
    grant("Clerk", "Shipments", Rights::Read);
    EXPECT_EQ(load(Clerk).on(QStringLiteral("Shipments")), unsigned(Rights::Read));
    file.run("ROLLBACK");
    EXPECT_FALSE(load(Clerk).defined());
}

TEST(RightNames, TextsParseToBitsAndBack)
{
    // Case and blanks around names are ignored when parsing. The way back uses a fixed order, so
    // "delete,insert,administer" returns as "insert,delete,administer", and the full set of six
    // shrinks to "all".
    const struct {
        const char* text;
        unsigned bits;
        const char* canonical;
    } cases[] = {
        {"read,update", Rights::Read | Rights::Update, "read,update"},
        {" UPDATE , Read ", Rights::Read | Rights::Update, "read,update"},
        {"open", Rights::Open, "open"},
        {"delete,insert,administer", Rights::Delete | Rights::Insert | Rights::Administer, "insert,delete,administer"},
        {"all", Rights::All, "all"},
        {"open,read,update,insert,delete,administer", Rights::All, "all"},
        {"read,All", Rights::All, "all"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rights::parse(QString::fromUtf8(c.text)), c.bits) << c.text;
        EXPECT_EQ(Rights::text(c.bits), QString::fromUtf8(c.canonical)) << c.text;
    }
    // Zero has a text but no way back, because parse refuses the empty string.
    EXPECT_EQ(Rights::text(0), QString());
}

TEST(RightNames, UnknownNamesAreRefusedWithTheListOfRights)
{
    for (const char* text : {"", "  ", "write", "read,,update", "read;update"}) {
        try {
            Rights::parse(QString::fromUtf8(text));
            ADD_FAILURE() << "'" << text << "' was accepted";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.number(), err::InvalidArgument) << text;
            EXPECT_TRUE(error.text().contains(QStringLiteral("open, read, update, insert, delete, administer and all")))
                << error.text().toStdString();
        }
    }
}
