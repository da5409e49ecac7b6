/*
 * Drives Workgroup through its public calls on real files in a temporary folder. The fixture
 * creates a new workgroup file before each test; the tests open it, change accounts and check the
 * outcome with authenticate, users, groups and accountsFor. Where the stored form matters, they
 * look at the same file through SqliteFile or compare its bytes. Expected failures go through
 * errorOf, which turns an EngineError into its number so that tables of cases can be compared.
 */
#include "platform/engine/security/Workgroup.h"

#include "SqliteFile.h"
#include "TempFolder.h"
#include "platform/engine/EngineError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using engine::EngineError;
using engine::security::Workgroup;
namespace err = engine::err;

namespace {

// The error number a call raises, or 0 when it raises none.
int errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EngineError& error) {
        // Checked here so that each case passing through errorOf also requires a message text.
        EXPECT_FALSE(error.text().isEmpty());
        return error.number();
    }
    return 0;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // On failure ASSERT_TRUE returns from this function only, which is why the return type must be
    // void; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // A path that can't be opened reads as empty. This lets the missing file and the folder in the
    // open test go through the same before-and-after comparison as real files.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class WorkgroupFile : public testing::Test {
protected:
    void SetUp() override { Workgroup::create(path); }

    // Must stay before path, whose initializer uses it. SetUp runs after both are built.
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("system.tvw"));
};

} // namespace

TEST_F(WorkgroupFile, NewFileHoldsAdminWithTheEmptyPasswordInAdminsAndUsers)
{
    const Workgroup workgroup = Workgroup::open(path);
    EXPECT_TRUE(workgroup.authenticate(QStringLiteral("Admin"), QString()));
    EXPECT_EQ(workgroup.users(), QStringList{QStringLiteral("Admin")});
    EXPECT_EQ(workgroup.groups(), (QStringList{QStringLiteral("Admins"), QStringLiteral("Users")}));
    EXPECT_EQ(workgroup.accountsFor(QStringLiteral("Admin")),
              (QStringList{QStringLiteral("Admin"), QStringLiteral("Admins"), QStringLiteral("Users")}));
    // Nothing but the finished file is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("system.tvw")});
}

TEST_F(WorkgroupFile, CreateNeverOverwritesAFile)
{
    // The added user tells this file from a new one: had create replaced it, Clerk could no longer
    // sign in.
    Workgroup::open(path).addUser(QStringLiteral("Clerk"), QStringLiteral("pw"));
    EXPECT_EQ(errorOf([&] { Workgroup::create(path); }), err::DatabaseExists);
    EXPECT_TRUE(Workgroup::open(path).authenticate(QStringLiteral("Clerk"), QStringLiteral("pw")));

    const QString other = folder.file(QStringLiteral("notes.txt"));
    writeFile(other, "keep me");
    // Any existing file blocks create, not just a workgroup, so a text file gives DatabaseExists
    // as well.
    EXPECT_EQ(errorOf([&] { Workgroup::create(other); }), err::DatabaseExists);
    EXPECT_EQ(contentsOf(other), QByteArray("keep me"));
}

TEST(Workgroup, CreateInAMissingFolderIsRefused)
{
    TempFolder folder;
    EXPECT_EQ(errorOf([&] { Workgroup::create(folder.file(QStringLiteral("missing/system.tvw"))); }), err::InvalidPath);
    // The refusal must not create the missing folder or leave a partial file.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(Workgroup, OpenRefusesMissingAndForeignFiles)
{
    TempFolder folder;
    const QString text = folder.file(QStringLiteral("notes.txt"));
    writeFile(text, "User=Admin\nPassword=\n");
    const QString empty = folder.file(QStringLiteral("empty.tvw"));
    // SQLite takes a zero-byte file for a new, empty database, so merely opening it there raises
    // no error. It has to be recognized as foreign and must still be empty afterwards.
    writeFile(empty, {});
    const QString database = folder.file(QStringLiteral("shipments.db"));
    // A valid database with a table called tv_accounts is still refused, so that name alone
    // doesn't make a workgroup. The temporary SqliteFile closes at the end of this statement,
    // before the file is opened again.
    SqliteFile(database).run("CREATE TABLE tv_accounts(name TEXT)");
    QDir(folder.path()).mkdir(QStringLiteral("folder.tvw"));

    const struct {
        QString path;
        int error;
    } cases[] = {
        {folder.file(QStringLiteral("missing.tvw")), err::FileNotFound},
        {text, err::UnrecognizedFormat},
        {empty, err::UnrecognizedFormat},
        {database, err::UnrecognizedFormat},
        {folder.file(QStringLiteral("folder.tvw")), err::UnrecognizedFormat},
    };
    for (const auto& c : cases) {
        const QByteArray before = contentsOf(c.path);
        EXPECT_EQ(errorOf([&] { Workgroup::open(c.path); }), c.error) << c.path.toStdString();
        EXPECT_EQ(contentsOf(c.path), before) << c.path.toStdString();
    }
}

TEST_F(WorkgroupFile, WrongPasswordsNamesAndGroupsDoNotSignIn)
{
    Workgroup workgroup = Workgroup::open(path);
    workgroup.addUser(QStringLiteral("Clerk"), QStringLiteral("Secret"));
    // User names ignore case but passwords don't, and a trailing blank counts in both. Group names
    // and the empty name are refused even with the empty password, which would be right for Admin.
    const struct {
        const char* user;
        const char* password;
        bool accepted;
    } cases[] = {
        {"Clerk", "Secret", true},   {"CLERK", "Secret", true},  {"clerk", "Secret", true},
        {"Clerk", "secret", false},  {"Clerk", "SECRET", false}, {"Clerk", "", false},
        {"Clerk", "Secret ", false}, {"Admin", "Secret", false}, {"Nobody", "", false},
        {"Clerk ", "Secret", false}, {"Admins", "", false},      {"Users", "", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(workgroup.authenticate(QString::fromUtf8(c.user), QString::fromUtf8(c.password)), c.accepted)
            << c.user << " / " << c.password;
}

TEST_F(WorkgroupFile, NamesMatchWithoutCaseInAnyLanguageAndKeepTheirSpelling)
{
    Workgroup workgroup = Workgroup::open(path);
    // The umlauts matter: SQLite's built-in NOCASE folds ASCII letters only, so it would not match
    // "Ü" with "ü".
    workgroup.addUser(QStringLiteral("Jürgen Öztürk"), QStringLiteral("pw"));
    EXPECT_TRUE(workgroup.authenticate(QStringLiteral("JÜRGEN ÖZTÜRK"), QStringLiteral("pw")));
    EXPECT_TRUE(workgroup.hasAccount(QStringLiteral("jürgen öztürk")));
    // The lookup returns the spelling given to addUser, not the one asked for.
    EXPECT_EQ(workgroup.accountsFor(QStringLiteral("JÜRGEN ÖZTÜRK")).first(), QStringLiteral("Jürgen Öztürk"));
    EXPECT_EQ(workgroup.users(), (QStringList{QStringLiteral("Admin"), QStringLiteral("Jürgen Öztürk")}));
}

TEST_F(WorkgroupFile, PasswordsAreStoredOnlyAsArgon2idHashes)
{
    Workgroup::open(path).addUser(QStringLiteral("Clerk"), QStringLiteral("Tr0ub4dor-and-3"));
    {
        // The block closes this connection before the file's bytes are read below. Both counts are
        // 2, for Admin and Clerk, so the empty password of Admin is stored as a hash too.
        SqliteFile raw(path);
        EXPECT_EQ(raw.number("SELECT count(*) FROM tv_accounts WHERE is_group = 0"), 2);
        EXPECT_EQ(raw.number("SELECT count(*) FROM tv_accounts WHERE is_group = 0 AND "
                             "password_hash LIKE '$argon2id$%'"),
                  2);
    }
    // Searching for the first part of the password only would also reveal a fragment of it in the
    // file.
    EXPECT_FALSE(contentsOf(path).contains("Tr0ub4dor"));
}

TEST_F(WorkgroupFile, AccountsAndMembershipsChangeAndSurviveReopening)
{
    {
        // This object is gone before the file is opened again, so the checks below see what
        // reached the file and not what was held in memory.
        Workgroup workgroup = Workgroup::open(path);
        workgroup.addGroup(QStringLiteral("Shipping"));
        workgroup.addGroup(QStringLiteral("Sales"));
        workgroup.addUser(QStringLiteral("Clerk"), QStringLiteral("old"));
        workgroup.addMember(QStringLiteral("clerk"), QStringLiteral("SHIPPING"));
        workgroup.addMember(QStringLiteral("Clerk"), QStringLiteral("Sales"));
        workgroup.addMember(QStringLiteral("Clerk"), QStringLiteral("Sales")); // once is enough
        workgroup.setPassword(QStringLiteral("CLERK"), QStringLiteral("new"));
    }
    Workgroup workgroup = Workgroup::open(path);
    // The user comes first, then its groups by name: Sales precedes Shipping although it was
    // joined later.
    EXPECT_EQ(workgroup.accountsFor(QStringLiteral("Clerk")),
              (QStringList{QStringLiteral("Clerk"), QStringLiteral("Sales"), QStringLiteral("Shipping")}));
    EXPECT_FALSE(workgroup.authenticate(QStringLiteral("Clerk"), QStringLiteral("old")));
    EXPECT_TRUE(workgroup.authenticate(QStringLiteral("Clerk"), QStringLiteral("new")));

    workgroup.removeMember(QStringLiteral("Clerk"), QStringLiteral("Sales"));
    // Removing a group has to delete its membership rows as well. If the one linking Clerk to
    // Shipping stayed, the count at the end would be 3 instead of 2.
    workgroup.removeAccount(QStringLiteral("shipping"));
    EXPECT_EQ(workgroup.accountsFor(QStringLiteral("Clerk")), QStringList{QStringLiteral("Clerk")});
    EXPECT_EQ(workgroup.groups(), (QStringList{QStringLiteral("Admins"), QStringLiteral("Sales"), QStringLiteral("Users")}));

    workgroup.removeAccount(QStringLiteral("Clerk"));
    EXPECT_FALSE(workgroup.hasAccount(QStringLiteral("Clerk")));
    EXPECT_FALSE(workgroup.authenticate(QStringLiteral("Clerk"), QStringLiteral("new")));
    EXPECT_EQ(SqliteFile(path).number("SELECT count(*) FROM tv_members"), 2); // Admin's two
}

TEST_F(WorkgroupFile, BadChangesRaiseClearErrorsAndChangeNothing)
{
    Workgroup workgroup = Workgroup::open(path);
    const QString admin = QStringLiteral("Admin");
    const QString users = QStringLiteral("Users");
    const QString nobody = QStringLiteral("Nobody");
    // Users and groups share one set of names compared without case, so "users" collides with the
    // group Users. An unknown name gives ItemNotFound, while a known name of the wrong kind, such
    // as a group given as a member, gives InvalidArgument. An empty name is an invalid argument
    // even for removal, not an unknown account.
    const struct {
        const char* what;
        std::function<void()> change;
        int error;
    } cases[] = {
        {"empty user name", [&] { workgroup.addUser(QString(), QString()); }, err::InvalidArgument},
        {"blank group name", [&] { workgroup.addGroup(QStringLiteral("   ")); }, err::InvalidArgument},
        {"name with spaces around", [&] { workgroup.addUser(QStringLiteral(" Clerk"), QString()); }, err::InvalidArgument},
        {"user taken in another case", [&] { workgroup.addUser(QStringLiteral("ADMIN"), QString()); }, err::DatabaseExists},
        {"group named like a user", [&] { workgroup.addGroup(admin); }, err::DatabaseExists},
        {"user named like a group", [&] { workgroup.addUser(QStringLiteral("users"), QString()); }, err::DatabaseExists},
        {"unknown member", [&] { workgroup.addMember(nobody, users); }, err::ItemNotFound},
        {"unknown group", [&] { workgroup.addMember(admin, nobody); }, err::ItemNotFound},
        {"group as member", [&] { workgroup.addMember(QStringLiteral("Admins"), users); }, err::InvalidArgument},
        {"user as group", [&] { workgroup.addMember(admin, admin); }, err::InvalidArgument},
        {"remove unknown membership", [&] { workgroup.removeMember(admin, nobody); }, err::ItemNotFound},
        {"password of unknown user", [&] { workgroup.setPassword(nobody, QString()); }, err::ItemNotFound},
        {"password of a group", [&] { workgroup.setPassword(users, QString()); }, err::InvalidArgument},
        {"remove unknown account", [&] { workgroup.removeAccount(nobody); }, err::ItemNotFound},
        {"remove empty name", [&] { workgroup.removeAccount(QString()); }, err::InvalidArgument},
        {"accounts of unknown user", [&] { workgroup.accountsFor(nobody); }, err::ItemNotFound},
        {"accounts of a group", [&] { workgroup.accountsFor(users); }, err::InvalidArgument},
    };
    const QByteArray before = contentsOf(path);
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.change), c.error) << c.what;
    // Comparing the whole file catches a stray write to any table without naming the tables.
    EXPECT_EQ(contentsOf(path), before);
    // The same object must still work after all those errors.
    EXPECT_TRUE(workgroup.authenticate(admin, QString()));
}
