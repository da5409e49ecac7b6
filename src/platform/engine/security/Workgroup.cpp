/*
 * Stores user and group accounts, and who belongs to which group, in an SQLite file and answers
 * sign-in and membership questions from it. A connection comes either from create, which builds
 * and fills a new file and then closes it, or from open, which checks the file's mark before
 * handing out a Workgroup that owns the connection. Single accounts are looked up by folded name
 * through find, and the existing* helpers turn a missing account or one of the wrong kind into an
 * EngineError. Changes run those checks and their write inside one WriteTransaction, so an error
 * on the way rolls the change back.
 */
#include "platform/engine/security/Workgroup.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/security/Names.h"
#include "platform/engine/security/PasswordHash.h"
#include "platform/engine/security/SqliteStatement.h"
#include "platform/engine/security/WriteTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>

namespace engine::security {

namespace {

// What marks a file as ours ("TVWG") and which layout of the tables it has.
constexpr int ApplicationId = 0x54565747;
// Compared for equality in carriesMark, so a file with any other number, older or newer, is
// refused by open.
constexpr int FormatVersion = 1;

// Other programs may be writing the file; wait this long for them.
constexpr int BusyTimeoutMs = 5000;

// account_key is the case-folded name, so that names differing only in case are one account.
const char* const SchemaSql = R"sql(
CREATE TABLE tv_accounts(
  account_key TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  is_group INTEGER NOT NULL CHECK (is_group IN (0, 1)),
  password_hash TEXT,
  CHECK ((is_group = 1) = (password_hash IS NULL))
);
CREATE TABLE tv_members(
  user_key TEXT NOT NULL REFERENCES tv_accounts(account_key) ON DELETE CASCADE,
  group_key TEXT NOT NULL REFERENCES tv_accounts(account_key) ON DELETE CASCADE,
  PRIMARY KEY (user_key, group_key)
);
)sql";

const QString AdminUser = QStringLiteral("Admin");
const QString AdminsGroup = QStringLiteral("Admins");
const QString UsersGroup = QStringLiteral("Users");

EngineError notAWorkgroup(const QString& path)
{
    return EngineError(err::UnrecognizedFormat, QStringLiteral("The file '%1' is not a workgroup file.").arg(path));
}

EngineError noSuchAccount(const QString& name)
{
    return EngineError(err::ItemNotFound, QStringLiteral("There is no account '%1'.").arg(name));
}

void markAsWorkgroup(sqlite3* db)
{
    const QByteArray mark = "PRAGMA application_id = " + QByteArray::number(ApplicationId)
        + "; PRAGMA user_version = " + QByteArray::number(FormatVersion);
    execute(db, mark.constData());
}

// Whether an open file carries our mark. A busy file is reported as such; anything that
// cannot be read as an SQLite file is simply not ours.
bool carriesMark(sqlite3* db)
{
    // SQLite does not read a file when opening it, so these statements are where one that is not a
    // database first fails.
    try {
        Statement id(db, "PRAGMA application_id");
        Statement version(db, "PRAGMA user_version");
        // Each next() must come before its integer(0), as it fetches the row. An ordinary SQLite
        // file has 0 as its application_id and fails at the first comparison.
        return id.next() && id.integer(0) == ApplicationId && version.next() && version.integer(0) == FormatVersion;
    } catch (const EngineError& error) {
        if (error.number() == err::FileInUse)
            throw;
        return false;
    }
}

void checkName(const QString& name)
{
    // Catches names of nothing but whitespace, so the next test only meets names with some text: "
    // Bob" is refused there, while "Bob Smith" passes because inner spaces are kept.
    if (name.trimmed().isEmpty())
        throw EngineError(err::InvalidArgument, QStringLiteral("An account needs a name."));
    if (name != name.trimmed())
        throw EngineError(err::InvalidArgument,
                          QStringLiteral("The account name '%1' begins or ends with a space.").arg(name));
}

// The file being made, removed when it is no longer needed; once it has been moved to its
// final name there is nothing left to remove.
class PartialFile {
public:
    explicit PartialFile(const QString& path) : path_(path) {}
    ~PartialFile()
    {
        // SQLite keeps its rollback journal beside the database under this suffix, and a creation
        // broken off midway may leave one. Removing a file that is not there merely returns false.
        QFile::remove(path_);
        QFile::remove(path_ + QStringLiteral("-journal"));
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    QString path() const { return path_; }

private:
    QString path_;
};

} // namespace

void Workgroup::CloseConnection::operator()(sqlite3* db) const
{
    // sqlite3_close leaves the connection open while a prepared statement on it is unfinalized, so
    // no statement may outlive the Workgroup; the methods here keep theirs as locals.
    sqlite3_close(db);
}

// Takes ownership of the connection. The path is only remembered, never opened here: in create it
// is already the final name while the connection is on the partial file.
Workgroup::Workgroup(sqlite3* db, const QString& path) : db_(db), path_(path) {}

Workgroup::~Workgroup() = default;

void Workgroup::create(const QString& path)
{
    const QFileInfo target(path);
    if (target.exists())
        throw EngineError(err::DatabaseExists, QStringLiteral("The workgroup file '%1' already exists.").arg(path));
    if (!target.absoluteDir().exists())
        throw EngineError(err::InvalidPath,
                          QStringLiteral("The folder '%1' does not exist.").arg(target.absolutePath()));

    // Built under a temporary name and moved into place whole, so no reader ever sees half a
    // file and an existing file is never replaced.
    const PartialFile partial(path + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128));
    {
        // This inner scope ends the connection before the rename below, and also before the
        // partial file is removed if something throws. Some platforms refuse to move or delete an
        // open file.
        sqlite3* raw = nullptr;
        const int code = sqlite3_open_v2(partial.path().toUtf8().constData(), &raw,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Owns the handle before the result is checked, because SQLite usually returns one even
        // when opening fails, and that one must be closed too.
        Workgroup made(raw, path);
        if (code != SQLITE_OK)
            throwSqliteError(raw, code);
        // Has no effect inside a transaction, so it must come before the one begun next.
        execute(raw, "PRAGMA foreign_keys = ON");
        // The add calls below begin their own WriteTransaction, which becomes a savepoint inside
        // this one. Nothing is kept until the commit at the end of the block.
        WriteTransaction change(raw);
        markAsWorkgroup(raw);
        execute(raw, SchemaSql);
        made.addUser(AdminUser, QString());
        made.addGroup(AdminsGroup);
        made.addGroup(UsersGroup);
        made.addMember(AdminUser, AdminsGroup);
        made.addMember(AdminUser, UsersGroup);
        change.commit();
    }
    QFile file(partial.path());
    // QFile::rename does not overwrite, so a file that appeared at the path since the first check
    // makes it fail; looking again tells that case from a disk error.
    if (!file.rename(path)) {
        if (QFileInfo::exists(path))
            throw EngineError(err::DatabaseExists, QStringLiteral("The workgroup file '%1' already exists.").arg(path));
        throw EngineError(err::DiskOrIo,
                          QStringLiteral("The workgroup file '%1' could not be written: %2.").arg(path, file.errorString()));
    }
}

Workgroup Workgroup::open(const QString& path)
{
    // Without this test a missing file would fail to open below and be reported as not being a
    // workgroup file.
    if (!QFileInfo::exists(path))
        throw EngineError(err::FileNotFound, QStringLiteral("The workgroup file '%1' was not found.").arg(path));
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Workgroup workgroup(raw, path);
    if (code != SQLITE_OK) {
        // Read from the handle while it is still open; it tells a refusal by the operating system
        // from other failures.
        const int systemError = sqlite3_system_errno(raw);
        if (systemError == EACCES || systemError == EPERM)
            throw EngineError(err::FileAccessDenied,
                              QStringLiteral("The workgroup file '%1' cannot be opened: this account has no permission to read it.")
                                  .arg(path));
        throw notAWorkgroup(path);
    }
    // Must precede carriesMark, whose reads are the first that can meet another program's lock.
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    if (!carriesMark(raw))
        throw notAWorkgroup(path);
    // Belongs to the connection, not the file, so it is set at each open. The cascades that
    // removeAccount relies on need it.
    execute(raw, "PRAGMA foreign_keys = ON");
    return workgroup;
}

std::optional<Workgroup::Account> Workgroup::find(const QString& name) const
{
    Statement query(db_.get(), "SELECT name, is_group, password_hash FROM tv_accounts WHERE account_key = ?");
    query.bind(1, foldName(name));
    if (!query.next())
        return std::nullopt;
    // The name is the stored spelling, so looking up "ADMIN" gives back "Admin".
    return Account{query.text(0), query.integer(1) != 0, query.text(2)};
}

Workgroup::Account Workgroup::existing(const QString& name) const
{
    // Checked first, so a blank or padded name raises InvalidArgument instead of ItemNotFound.
    checkName(name);
    const std::optional<Account> account = find(name);
    if (!account)
        throw noSuchAccount(name);
    return *account;
}

Workgroup::Account Workgroup::existingUser(const QString& name) const
{
    const Account account = existing(name);
    if (account.isGroup)
        throw EngineError(err::InvalidArgument, QStringLiteral("'%1' is a group, not a user.").arg(account.name));
    return account;
}

Workgroup::Account Workgroup::existingGroup(const QString& name) const
{
    const Account account = existing(name);
    if (!account.isGroup)
        throw EngineError(err::InvalidArgument, QStringLiteral("'%1' is a user, not a group.").arg(account.name));
    return account;
}

bool Workgroup::authenticate(const QString& user, const QString& password) const
{
    // Uses find instead of existingUser, so an unknown name or a group gives false and not an
    // error. The tests run left to right: a group has no password hash, and verifyPassword is not
    // reached for one.
    const std::optional<Account> account = find(user);
    return account && !account->isGroup && verifyPassword(account->passwordHash, password);
}

QStringList Workgroup::accountsFor(const QString& user) const
{
    // Raises an error for an unknown name or a group. For Admin in a new file the result is Admin,
    // Admins, Users.
    QStringList accounts{existingUser(user).name};
    Statement query(db_.get(), "SELECT g.name FROM tv_members m JOIN tv_accounts g ON g.account_key = m.group_key "
                               "WHERE m.user_key = ? ORDER BY g.account_key");
    query.bind(1, foldName(user));
    while (query.next())
        accounts << query.text(0);
    return accounts;
}

bool Workgroup::hasAccount(const QString& name) const
{
    return find(name).has_value();
}

QStringList Workgroup::users() const
{
    QStringList names;
    // Sorting by the folded key ignores case: "adam" comes before "Bob", where sorting by name
    // would put capitals first.
    Statement query(db_.get(), "SELECT name FROM tv_accounts WHERE is_group = 0 ORDER BY account_key");
    while (query.next())
        names << query.text(0);
    return names;
}

QStringList Workgroup::groups() const
{
    QStringList names;
    Statement query(db_.get(), "SELECT name FROM tv_accounts WHERE is_group = 1 ORDER BY account_key");
    while (query.next())
        names << query.text(0);
    return names;
}

void Workgroup::addAccount(const QString& name, bool isGroup, const QString& password)
{
    checkName(name);
    // Hashing takes a moment; do it before the file is locked for writing.
    const QString passwordHash = isGroup ? QString() : hashPassword(password);
    // The name is looked up under the write lock, so no other connection can add the same key
    // between the test and the insert.
    WriteTransaction change(db_.get());
    if (const std::optional<Account> taken = find(name))
        throw EngineError(err::DatabaseExists, QStringLiteral("The account '%1' already exists.").arg(taken->name));
    Statement insert(db_.get(),
                     "INSERT INTO tv_accounts(account_key, name, is_group, password_hash) VALUES (?, ?, ?, ?)");
    insert.bind(1, foldName(name)).bind(2, name).bind(3, qint64(isGroup ? 1 : 0));
    // For a group the fourth parameter stays unbound, which SQLite stores as NULL, as the table's
    // CHECK demands of groups.
    if (!isGroup)
        insert.bind(4, passwordHash);
    insert.run();
    change.commit();
}

void Workgroup::addUser(const QString& name, const QString& password)
{
    addAccount(name, false, password);
}

void Workgroup::addGroup(const QString& name)
{
    addAccount(name, true, QString());
}

void Workgroup::addMember(const QString& user, const QString& group)
{
    WriteTransaction change(db_.get());
    // Called for their errors alone. The foreign keys would accept a group as user_key or a user
    // as group_key, so these two calls keep the kinds apart.
    existingUser(user);
    existingGroup(group);
    // An existing membership meets the primary key and is skipped, so adding a member twice
    // succeeds and changes nothing.
    Statement insert(db_.get(), "INSERT OR IGNORE INTO tv_members(user_key, group_key) VALUES (?, ?)");
    insert.bind(1, foldName(user)).bind(2, foldName(group)).run();
    change.commit();
}

void Workgroup::removeMember(const QString& user, const QString& group)
{
    WriteTransaction change(db_.get());
    existingUser(user);
    existingGroup(group);
    // Matches no row when the user is not in the group, and that is not treated as an error.
    Statement remove(db_.get(), "DELETE FROM tv_members WHERE user_key = ? AND group_key = ?");
    remove.bind(1, foldName(user)).bind(2, foldName(group)).run();
    change.commit();
}

void Workgroup::setPassword(const QString& user, const QString& password)
{
    // Hashed before the transaction begins, as in addAccount, to keep the write lock short.
    const QString passwordHash = hashPassword(password);
    WriteTransaction change(db_.get());
    // Without this an unknown name would update no row and pass unnoticed.
    existingUser(user);
    Statement update(db_.get(), "UPDATE tv_accounts SET password_hash = ? WHERE account_key = ?");
    update.bind(1, passwordHash).bind(2, foldName(user)).run();
    change.commit();
}

void Workgroup::removeAccount(const QString& name)
{
    WriteTransaction change(db_.get());
    existing(name);
    // Memberships go by ON DELETE CASCADE, whether the account stands in them as user or as group;
    // members of a removed group keep their accounts.
    Statement remove(db_.get(), "DELETE FROM tv_accounts WHERE account_key = ?");
    remove.bind(1, foldName(name)).run();
    change.commit();
}

} // namespace engine::security
