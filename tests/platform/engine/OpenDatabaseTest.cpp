/*
 * Opens and creates database files through DBEngine and checks the error number, the files left on
 * disk and the rights that result. The tests work in a folder of their own, except the one on
 * Windows paths, which goes through MapPath. Where the bytes of a file matter, the engine that
 * made it is let go first, plain SQLite then folds its journal away, and only after that is the
 * file read, damaged or opened again. That order keeps a change made by the test itself from being
 * taken for one made by the open.
 */
#include "Backends.h"
#include "EngineErrors.h"
#include "StatementRows.h"
#include "TempFolder.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/security/RightBits.h"
#include "platform/runtime/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace engine;

TEST(OpenDatabaseTest, MissingFileMissingFolderAndForeignFileHaveTheirNumbers)
{
    TempFolder folder;
    DBEngine dbEngine;
    // Has content but no SQLite header. The second file has no bytes at all, which SQLite alone
    // would accept as a new database, so its refusal has to come from the engine.
    QFile foreign(folder.file(QStringLiteral("notes.mdb")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("Standard Jet DB, or so it says");
    foreign.close();
    QFile empty(folder.file(QStringLiteral("empty.mdb")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    // A missing file in a folder that exists differs from a missing folder, and a path that is
    // itself a folder counts as a bad path, not as a bad format.
    struct Case { QString path; int number; };
    const Case cases[] = {
        {folder.file(QStringLiteral("missing.db")), err::FileNotFound},
        {folder.file(QStringLiteral("no/such/folder/x.db")), err::InvalidPath},
        {folder.file(QStringLiteral("notes.mdb")), err::UnrecognizedFormat},
        {folder.file(QStringLiteral("empty.mdb")), err::UnrecognizedFormat},
        {folder.path(), err::InvalidPath},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engineErrorOf([&] { dbEngine.OpenDatabase(c.path); }), c.number) << c.path.toStdString();
    // x.db does not exist either, yet the answer is not FileNotFound: the connect string decides
    // before the file is looked for.
    EXPECT_EQ(engineErrorOf([&] { dbEngine.OpenDatabase(folder.file(QStringLiteral("x.db")), false, false, QStringLiteral("ODBC;DSN=x")); }),
              err::ConnectionFailed);
}

TEST(OpenDatabaseTest, CreateDatabaseMakesAFileThatOpensAgainAndIsNeverOverwritten)
{
    TempFolder folder;
    DBEngine dbEngine;
    const QString path = folder.file(QStringLiteral("new.db"));
    dbEngine.CreateDatabase(path)->Close();
    EXPECT_GT(QFileInfo(path).size(), 0);
    // The file of the first call is closed but still there, so creating it again must fail rather
    // than empty it.
    EXPECT_EQ(engineErrorOf([&] { dbEngine.CreateDatabase(path); }), err::DatabaseExists);
    EXPECT_EQ(engineErrorOf([&] { dbEngine.CreateDatabase(folder.file(QStringLiteral("none/new.db"))); }), err::InvalidPath);
    auto db = dbEngine.OpenDatabase(path);
    EXPECT_TRUE(db->TableDefNames().isEmpty());
}

TEST(OpenDatabaseTest, WindowsPathsOfEitherCaseNameOneFile)
{
    DBEngine dbEngine;
    // CreateDatabase makes no folders, as the test above shows with none/new.db, so the mapped
    // folder has to exist first.
    QDir().mkpath(runtime::MapPath(QStringLiteral("C:\\TEMP\\CASE")));
    auto created = dbEngine.CreateDatabase(QStringLiteral("C:\\TEMP\\CASE\\Mixed.MDB"));
    created->Execute(QStringLiteral("CREATE TABLE Report (A LONG)"));
    created->Close();
    // A missing file is an error and is not created here, so the table found below proves that
    // both spellings reach one file.
    auto reopened = dbEngine.OpenDatabase(QStringLiteral("c:\\temp\\case\\mixed.mdb"));
    EXPECT_EQ(reopened->TableDefNames(), QStringList{QStringLiteral("Report")});
}

TEST(OpenDatabaseTest, JournalFollowsTheFileSystem)
{
    TempFolder folder;
    for (const bool network : {false, true}) {
        // A new engine for each round, with its probe and notice handler set before the first
        // open, so the notices counted are those of this round.
        DBEngine dbEngine;
        QStringList notices;
        dbEngine.setNetworkFileSystemProbe([network](const QString&) { return network; });
        dbEngine.setNoticeHandler([&](const QString& text) { notices << text; });
        const QString path = folder.file(network ? QStringLiteral("remote.db") : QStringLiteral("local.db"));
        dbEngine.CreateDatabase(path)->Close();
        auto first = dbEngine.OpenDatabase(path);
        auto second = dbEngine.OpenDatabase(path);
        // The read makes SQLite create the -wal file, and the open databases keep it there: SQLite
        // removes it when the last connection closes.
        auto mode = first->OpenRecordset(QStringLiteral("SELECT 1 AS One"), dbOpenSnapshot);
        EXPECT_EQ(QFileInfo::exists(path + QStringLiteral("-wal")), !network);
        // One create and two opens went through this engine, so a notice for each would give 3.
        EXPECT_EQ(notices.size(), network ? 1 : 0) << "said once, not per open";
    }
}

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Goes around the engine with a connection of its own, closed again before the engine next opens
// the file. A failed ASSERT leaves this helper only, not the test that called it.
void runSqlite(const QString& path, const char* sql)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

} // namespace

class ReadOnlyTest : public ::testing::TestWithParam<Backend> {};

// A database only read changes in nothing: its rows, and a file not in one byte (no
// journal beside it either). An account that may only read is the workgroup file's here;
// the server's are ServerAccountsTest's.
TEST_P(ReadOnlyTest, ADatabaseThatIsOnlyReadIsNeverChanged)
{
    const bool file = GetParam() == Backend::File;
    TempFolder folder;
    const EmptyDatabase made(GetParam(), folder, QStringLiteral("kept.db"));
    const QString path = made.name();
    {
        // The block ends the maker's connection. SQLite cannot leave WAL mode while another
        // connection has the file open.
        DBEngine maker;
        auto db = made.open(maker);
        db->Execute(QStringLiteral("CREATE TABLE Notes (ID LONG PRIMARY KEY, Body TEXT(255))"));
        db->Execute(QStringLiteral("INSERT INTO Notes VALUES (1, 'one')"));
        // From now on the default account may only read.
        if (file) {
            db->Grant(QStringLiteral("Admins"), QString(), security::Rights::Open);
            db->Grant(QStringLiteral("Admins"), QStringLiteral("*"), security::Rights::Read);
        }
    }
    QByteArray kept;
    if (file) {
        runSqlite(path, "PRAGMA journal_mode = DELETE");
        kept = bytesOf(path);
        // Byte 18 of an SQLite header is the write version, 1 for a rollback journal and 2 for
        // WAL. A reader that switched the file to WAL would change it and fail the comparison
        // below.
        ASSERT_EQ(kept[18], 1) << "a rollback-journal file";
    }

    struct Case {
        const char* what;
        bool readOnly;
        int refusal;   // of a change to its rows
    };
    std::vector<Case> cases{{"opened read-only", true, err::ReadOnly}};
    if (file)
        cases.push_back({"by an account that may only read", false, err::NoPermission});
    for (const Case& c : cases) {
        DBEngine reader;
        auto db = reader.OpenDatabase(path, false, c.readOnly);
        // Also true in the second case, which did not ask for read-only: there it follows from the
        // account's rights.
        EXPECT_TRUE(db->readOnly()) << c.what;
        auto notes = db->OpenRecordset(QStringLiteral("Notes"));
        EXPECT_EQ(notes->RecordCount(), 1) << c.what;
        EXPECT_FALSE(notes->Updatable()) << c.what;
        EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("DELETE * FROM Notes")); }), c.refusal) << c.what;
        // Saving a query writes to the database as well. Only the refusal counts here, not its
        // number.
        EXPECT_NE(engineErrorOf([&] { db->CreateQueryDef(QStringLiteral("Mine"), QStringLiteral("SELECT 1")); }), 0) << c.what;
        EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT ID, Body FROM Notes")), QStringList{QStringLiteral("1|one")}) << c.what;
        EXPECT_TRUE(db->QueryDefNames().isEmpty()) << c.what;
        // Set and database are closed before the bytes are compared, so a write made on closing
        // would show too.
        notes->Close();
        db->Close();
        if (file) {
            EXPECT_EQ(bytesOf(path), kept) << c.what;
            EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << c.what;
        }
    }
}

INSTANTIATE_BOTH_BACKENDS(ReadOnlyTest);

// A damaged file whose rights cannot be read: the open fails and the file is as it was.
TEST(OpenDatabaseTest, ADamagedFileWhoseRightsCannotBeReadIsRefusedAndKept)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("kept.db"));
    {
        DBEngine maker;
        auto db = maker.CreateDatabase(path);
        db->Execute(QStringLiteral("CREATE TABLE Notes (ID LONG PRIMARY KEY, Body TEXT(255))"));
        // Gives the open some rights to read. They lie in the table tv_rights, whose page is
        // looked up below.
        db->Grant(QStringLiteral("Admins"), QString(), security::Rights::Open);
    }
    // Leaves the whole database in the one file, so that the copy misses nothing.
    runSqlite(path, "PRAGMA journal_mode = DELETE");
    const QString damagedPath = folder.file(QStringLiteral("damaged.db"));
    ASSERT_TRUE(QFile::copy(path, damagedPath));
    QByteArray damaged = bytesOf(damagedPath);
    int rightsPage = 0;
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(damagedPath.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt* find = nullptr;
        // The schema stays whole, so the damaged copy still has a valid header and table list;
        // only the page holding the rights will be unreadable.
        sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_master WHERE name = 'tv_rights'", -1, &find, nullptr);
        ASSERT_EQ(sqlite3_step(find), SQLITE_ROW);
        rightsPage = sqlite3_column_int(find, 0);
        sqlite3_finalize(find);
        sqlite3_close(raw);
    }
    // The header holds the page size in bytes 16 and 17, high byte first: 0x10 0x00 is 4096. Pages
    // count from 1, so page 5 would start at 4 * 4096 = 16384.
    const int pageSize = (uchar(damaged[16]) << 8) | uchar(damaged[17]);
    // No SQLite page starts with the byte 0xff, so reading this one reports a corrupt database.
    damaged.replace(qsizetype(rightsPage - 1) * pageSize, pageSize, QByteArray(pageSize, '\xff'));
    {
        QFile file(damagedPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
    }
    // The bytes are compared after both ways of opening, since an open for writing could otherwise
    // repair or recreate the rights before it fails.
    for (const bool readOnly : {false, true}) {
        DBEngine reader;
        EXPECT_EQ(engineErrorOf([&] { reader.OpenDatabase(damagedPath, false, readOnly); }), err::UnrecognizedFormat);
        EXPECT_EQ(bytesOf(damagedPath), damaged) << "read-only " << readOnly;
    }
}
