/*
 * Tests how the options object reads, holds and writes its settings, with the settings file as the
 * witness. Options are listed in tables of key, getter and setter, so one test body runs over a
 * whole group; the groups differ in whether a getter reads the store again or keeps what it holds.
 * Values are planted with StoreBehindTheBack or a setter, then checked through the same object, a
 * second object or the file's raw bytes. A second fixture passes in a lookup that records its
 * calls, to show when the database is asked for the company name and with which path.
 */
#include "FreshSettings.h"
#include "TempFolder.h"

#include "settings/CKelvaneOptions.h"
#include "settings/ProtectedValue.h"

#include <functional>
#include <stdexcept>

using namespace settings;

namespace {

const QString Kelvane = QStringLiteral("Kelvane");
const QString Options = QStringLiteral("Options");

using Getter = std::function<QString(CKelvaneOptions&)>;
using Setter = std::function<void(CKelvaneOptions&, const QString&)>;

// The key is the name in the Options section and also labels a failing pass. The getter and setter
// are member pointers held in std::function, so they are called with the options object as first
// argument.
struct Option {
    const char* key;
    Getter get;
    Setter set;
};

// The options whose getters read the store on every call.
const QList<Option> ReReadOptions = {
    {"DBName", &CKelvaneOptions::DatabaseName, &CKelvaneOptions::setDatabaseName},
    {"SystemDB", &CKelvaneOptions::SystemDatabase, &CKelvaneOptions::setSystemDatabase},
    {"DefaultUser", &CKelvaneOptions::AdminUserName, &CKelvaneOptions::setAdminUserName},
    {"DefaultPW", &CKelvaneOptions::AdminUserPwd, &CKelvaneOptions::setAdminUserPwd},
    {"SchedulePath", &CKelvaneOptions::SchedulePath, &CKelvaneOptions::setSchedulePath},
};

// The saved login, read only while nothing is held.
const QList<Option> LoginOptions = {
    {"UserName", &CKelvaneOptions::UserName, &CKelvaneOptions::setUserName},
    {"UserPW", &CKelvaneOptions::UserPwd, &CKelvaneOptions::setUserPwd},
};

// Picked by position: index 3 is DefaultPW and index 1 is UserPW. Reordering either list changes
// what the test of stored passwords covers, and this line must stay below both lists because they
// are initialised in order.
const QList<Option> PasswordOptions = {ReReadOptions[3], LoginOptions[1]};

// What another program writes into the shared options.
void StoreBehindTheBack(const QString& key, const QString& text)
{
    WriteSetting(Kelvane, Options, key, text);
}

class CKelvaneOptionsTest : public FreshSettings {};

TEST_F(CKelvaneOptionsTest, EveryOptionIsEmptyInAnEmptyStore)
{
    // This lookup would give a name, so the empty company name below comes from the missing
    // DBName.
    CKelvaneOptions options([](const QString&) { return QStringLiteral("Orvanta"); });
    for (const Option& option : ReReadOptions + LoginOptions) {
        SCOPED_TRACE(option.key);
        EXPECT_EQ(option.get(options), "");
    }
    EXPECT_EQ(options.CompanyName(), "");
}

TEST_F(CKelvaneOptionsTest, ReReadOptionsSeeEveryChangeOfTheStore)
{
    for (const Option& option : ReReadOptions) {
        SCOPED_TRACE(option.key);
        // One object serves both reads, so a getter that kept its first answer would return
        // "first" again.
        CKelvaneOptions options;
        StoreBehindTheBack(option.key, "first");
        EXPECT_EQ(option.get(options), "first");
        StoreBehindTheBack(option.key, "second");
        EXPECT_EQ(option.get(options), "second");
    }
}

TEST_F(CKelvaneOptionsTest, ReReadOptionSettersWriteTheStore)
{
    for (const Option& option : ReReadOptions) {
        SCOPED_TRACE(option.key);
        CKelvaneOptions options;
        option.set(options, "/srv/orvanta/value");
        // Nothing is held in a second object, so what it returns must have come from the store.
        CKelvaneOptions later;
        EXPECT_EQ(option.get(later), "/srv/orvanta/value");
    }
}

TEST_F(CKelvaneOptionsTest, SavedLoginIsReadOnlyWhileNothingIsHeld)
{
    for (const Option& option : LoginOptions) {
        SCOPED_TRACE(option.key);
        ClearSettings();
        CKelvaneOptions options;
        // An empty result does not count as held: the next call goes to the store again and finds
        // "first". From then on that text is held and "second" goes unseen.
        EXPECT_EQ(option.get(options), "");
        StoreBehindTheBack(option.key, "first");
        EXPECT_EQ(option.get(options), "first");
        StoreBehindTheBack(option.key, "second");
        EXPECT_EQ(option.get(options), "first");
    }
}

TEST_F(CKelvaneOptionsTest, SettingTheLoginHoldsItWithoutWriting)
{
    for (const Option& option : LoginOptions) {
        SCOPED_TRACE(option.key);
        CKelvaneOptions options;
        StoreBehindTheBack(option.key, "stored");
        // Taken after the planting and before the set, so equal bytes show that the setter touched
        // nothing in the file.
        const QByteArray before = RawSettingsFile(Kelvane);

        option.set(options, "typed");

        EXPECT_EQ(option.get(options), "typed");
        EXPECT_EQ(RawSettingsFile(Kelvane), before);
    }
}

TEST_F(CKelvaneOptionsTest, SaveLoginCredentialsWritesTheUserAndTheSealedPassword)
{
    CKelvaneOptions options;
    options.setUserName("jdoe");
    options.setUserPwd("Tr0ub4dor&3");

    options.SaveLoginCredentials();

    EXPECT_EQ(ReadSetting(Kelvane, Options, "UserName"), "jdoe");
    // Only the marker is compared, since sealing the same text twice gives different results.
    EXPECT_TRUE(ReadSetting(Kelvane, Options, "UserPW").startsWith("sealed1:"));
    EXPECT_FALSE(RawSettingsFile(Kelvane).contains("Tr0ub4dor"));
    CKelvaneOptions nextRun;
    EXPECT_EQ(nextRun.UserName(), "jdoe");
    EXPECT_EQ(nextRun.UserPwd(), "Tr0ub4dor&3");
}

TEST_F(CKelvaneOptionsTest, SaveLoginCredentialsWritesEmptyTextsForAnEmptyLogin)
{
    CKelvaneOptions options;
    options.SaveLoginCredentials();

    // A missing key would give "absent", so an empty result proves that the key was written with
    // an empty text.
    EXPECT_EQ(ReadSetting(Kelvane, Options, "UserName", "absent"), "");
    EXPECT_EQ(ReadSetting(Kelvane, Options, "UserPW", "absent"), "");
}

TEST_F(CKelvaneOptionsTest, DefaultPasswordIsStoredSealed)
{
    CKelvaneOptions options;
    options.setAdminUserPwd("Tr0ub4dor&3");

    EXPECT_TRUE(ReadSetting(Kelvane, Options, "DefaultPW").startsWith("sealed1:"));
    EXPECT_FALSE(RawSettingsFile(Kelvane).contains("Tr0ub4dor"));
    EXPECT_EQ(options.AdminUserPwd(), "Tr0ub4dor&3");
}

TEST_F(CKelvaneOptionsTest, StoredPasswordsAreOpenedOrTakenAsTheyAre)
{
    const TempFolder otherUser;
    const QString foreign = ProtectedValue(otherUser.file("protection.key")).seal("Lockbox");
    // Cutting six characters off the end leaves the marker in place, so the text still counts as
    // sealed and reads as empty instead of being taken as it is.
    const QString damaged = ProtectedValue().seal("Lockbox").chopped(6);
    const QList<std::pair<QString, QString>> cases = {
        {"stored in the clear", "stored in the clear"},
        {ProtectedValue().seal("Lockbox"), "Lockbox"},
        {foreign, ""},
        {damaged, ""},
    };
    for (const Option& option : PasswordOptions) {
        for (const auto& [stored, expected] : cases) {
            SCOPED_TRACE(qPrintable(QString(option.key) + ": " + stored));
            StoreBehindTheBack(option.key, stored);
            // Each case needs a new object: UserPwd would otherwise still hold the password of the
            // case before.
            CKelvaneOptions options;
            EXPECT_EQ(option.get(options), expected);
        }
    }
}

class CompanyNameTest : public FreshSettings {
protected:
    // The lookup reaches lookedUp through this, and lookedUp is built after options, so the lookup
    // must not run before the fixture is complete.
    CKelvaneOptions options{[this](const QString& databasePath) {
        lookedUp.append(databasePath);
        return QStringLiteral("Orvanta Precision Parts");
    }};
    QStringList lookedUp;
};

TEST_F(CompanyNameTest, WithoutADatabaseNameTheDatabaseIsNotAsked)
{
    EXPECT_EQ(options.CompanyName(), "");
    // The key is first missing and then present but empty; both count as having no database name.
    StoreBehindTheBack("DBName", "");
    EXPECT_EQ(options.CompanyName(), "");
    EXPECT_TRUE(lookedUp.isEmpty());
}

TEST_F(CompanyNameTest, IsLookedUpInTheNamedDatabaseOnEveryCall)
{
    StoreBehindTheBack("DBName", "/srv/orvanta/shipments.db");

    EXPECT_EQ(options.CompanyName(), "Orvanta Precision Parts");
    EXPECT_EQ(options.CompanyName(), "Orvanta Precision Parts");
    EXPECT_EQ(lookedUp, QStringList({"/srv/orvanta/shipments.db", "/srv/orvanta/shipments.db"}));
}

TEST_F(CompanyNameTest, UsesTheDatabaseNameHeldSinceItWasLastRead)
{
    StoreBehindTheBack("DBName", "/srv/first.db");
    // This read makes the object hold /srv/first.db, which CompanyName then uses although the
    // store already names the second file. Only the next DatabaseName call picks up
    // /srv/second.db.
    options.DatabaseName();
    StoreBehindTheBack("DBName", "/srv/second.db");

    options.CompanyName();
    options.DatabaseName();
    options.CompanyName();

    EXPECT_EQ(lookedUp, QStringList({"/srv/first.db", "/srv/second.db"}));
}

TEST_F(CompanyNameTest, LookupErrorsReachTheCaller)
{
    StoreBehindTheBack("DBName", "/srv/missing.db");
    CKelvaneOptions failing(
        [](const QString&) -> QString { throw std::runtime_error("table CompanyInfo missing"); });

    EXPECT_THROW(failing.CompanyName(), std::runtime_error);
}

TEST_F(CompanyNameTest, WithoutALookupIsEmpty)
{
    StoreBehindTheBack("DBName", "/srv/orvanta/shipments.db");
    // A database name is stored, so the empty result is due to the missing lookup alone.
    EXPECT_EQ(CKelvaneOptions().CompanyName(), "");
}

} // namespace
