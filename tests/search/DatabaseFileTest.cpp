/*
 * Runs OpenDatabaseFile and MakeTableFromRecordset against real files and checks both what they
 * return and what is left on disk. Windows paths are turned into local ones by runtime::MapPath,
 * under a root folder that is removed before each test, while the source databases live in the
 * fixture's temporary folder. Tests about unusable files first write foreign or damaged bytes,
 * then make the call, then compare the raw content to tell a replaced file from one left alone.
 * Recordsets for the table tests come from one small source database, which stays open while its
 * rows are in use.
 */
#include "TempFolder.h"
#include "session/basGlobals.h"
#include "forms/ScriptedPrompter.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/runtime/Paths.h"
#include "search/basDAOUtilityFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace basDAOUtilityFunctions;

namespace {

const QByteArray foreignContent("A spreadsheet, say; not a database.");

// Every test starts with an empty mapped C: drive.
class DatabaseFileTest : public testing::Test {
protected:
    void SetUp() override { QDir(runtime::MappedDrivesRoot()).removeRecursively(); }

    static void writeForeignFile(const QString& path)
    {
        // The mapped tree was removed in SetUp and QFile creates no folders, so the parent folder
        // has to be made before the file can be opened for writing.
        const QString filePath = runtime::MapPath(path);
        QDir().mkpath(QFileInfo(filePath).path());
        QFile file(filePath);
        // A failed ASSERT leaves this helper but not the calling test, which then carries on and
        // fails at its own checks.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(foreignContent);
    }

    static QByteArray contentOf(const QString& path)
    {
        QFile file(runtime::MapPath(path));
        // A file that is missing or cannot be opened gives an empty array, which never equals
        // foreignContent.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A database with one table of every kind of field and two rows.
    std::shared_ptr<engine::Database> sourceDatabase()
    {
        auto database = basGlobals::Engine().CreateDatabase(folder.file("source.db"));
        // Customer is 50 characters wide on purpose: the copied table is later checked for 255,
        // which shows that field sizes are not carried over.
        database->Execute("CREATE TABLE Source (ID COUNTER, Customer TEXT(50), Quantity LONG, "
                          "Shipped DATETIME, Late YESNO, Comments MEMO, Weight DOUBLE)");
        // Both rows name just Customer and Quantity; ID is a counter and numbers itself.
        database->Execute("INSERT INTO Source (Customer, Quantity) VALUES ('Virirezuzo', 12)");
        database->Execute("INSERT INTO Source (Customer, Quantity) VALUES ('Acme', 40)");
        return database;
    }

    TempFolder folder;
};

TEST_F(DatabaseFileTest, MissingFoldersAreMadeAndAnEmptyDatabaseIsReturned)
{
    const QString path = R"(C:\NETDATA\KELVANE\REPORTS.MDB)";
    const auto database = OpenDatabaseFile(path);

    ASSERT_NE(database, nullptr);
    EXPECT_TRUE(database->IsOpen());
    EXPECT_TRUE(database->TableDefNames().isEmpty());
    // Two folder levels are missing at the start, NETDATA and KELVANE, so this also proves that
    // nested folders are made.
    EXPECT_TRUE(QFileInfo(runtime::MapPath(R"(C:\NETDATA\KELVANE)")).isDir());
    EXPECT_TRUE(QFileInfo(runtime::MapPath(path)).isFile());
    database->Close();
}

TEST_F(DatabaseFileTest, AMissingFileInAnExistingFolderIsCreated)
{
    const auto database = OpenDatabaseFile(folder.file("new.db"));

    ASSERT_NE(database, nullptr);
    EXPECT_TRUE(QFileInfo(folder.file("new.db")).isFile());
    database->Close();
}

TEST_F(DatabaseFileTest, AnExistingDatabaseOpensWithItsTables)
{
    // The handle is closed first, so the next open works on a finished file and has to read the
    // table list from disk.
    sourceDatabase()->Close();

    const auto database = OpenDatabaseFile(folder.file("source.db"));

    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->TableDefNames(), QStringList{"Source"});
    database->Close();
}

TEST_F(DatabaseFileTest, AForeignFileOnDriveCIsReplacedByAnEmptyDatabase)
{
    writeForeignFile(R"(C:\TEMP\X.MDB)");

    const auto database = OpenDatabaseFile(R"(C:\TEMP\X.MDB)");

    ASSERT_NE(database, nullptr);
    EXPECT_TRUE(database->TableDefNames().isEmpty());
    // An empty table list alone would not show that the file was rewritten; the changed bytes do.
    EXPECT_NE(contentOf(R"(C:\TEMP\X.MDB)"), foreignContent);
    database->Close();
}

TEST_F(DatabaseFileTest, AForeignFileIsLeftAloneUnlessThePathStartsWithUpperCaseC)
{
    writeForeignFile(R"(C:\TEMP\X.MDB)");
    // A path in the temporary folder does not begin with a drive letter, so it covers the second
    // way of not starting with an upper-case C.
    const QString foreignOnPosixPath = folder.file("x.mdb");
    QFile::copy(runtime::MapPath(R"(C:\TEMP\X.MDB)"), foreignOnPosixPath);

    // The lower-case path maps to the file written above as C:\TEMP\X.MDB, so the same file that
    // is replaced under one spelling is kept under the other.
    for (const QString& path : {QStringLiteral(R"(c:\temp\x.mdb)"), foreignOnPosixPath}) {
        EXPECT_EQ(OpenDatabaseFile(path), nullptr) << path.toStdString();
        EXPECT_EQ(contentOf(path), foreignContent) << path.toStdString();
    }
}

TEST_F(DatabaseFileTest, ATableShapedLikeTheRecordsetIsAddedWithoutRows)
{
    const auto source = sourceDatabase();
    const auto rows = source->OpenRecordset("SELECT * FROM Source ORDER BY ID", engine::dbOpenSnapshot);

    // REPORTS.MDB does not exist yet, nor do its folders, so this one call has to create folders,
    // database and table.
    EXPECT_EQ(MakeTableFromRecordset(R"(C:\NETDATA\KELVANE\REPORTS.MDB)", "Report", *rows), TableMade);

    // The result is read back through a separately opened database, so the checks see what was
    // stored.
    const auto made = basGlobals::Engine().OpenDatabase(R"(C:\NETDATA\KELVANE\REPORTS.MDB)");
    const engine::TableDef table = made->TableDefs("Report");
    ASSERT_EQ(table.FieldCount(), rows->FieldCount());
    for (int i = 0; i < table.FieldCount(); ++i) {
        EXPECT_EQ(table.Fields(i).Name(), rows->Fields(i).Name());
        EXPECT_EQ(table.Fields(i).Type(), rows->Fields(i).Type()) << table.Fields(i).Name().toStdString();
    }
    EXPECT_EQ(table.Fields("Customer").Size(), 255);   // the default size, not the source's 50
    // Attributes is a set of bit flags, so the counter flag is tested with a mask; other flags may
    // be set beside it.
    EXPECT_TRUE(table.Fields("ID").Attributes() & engine::dbAutoIncrField);
    EXPECT_EQ(made->OpenRecordset("Report")->RecordCount(), 0);
    made->Close();
    source->Close();
}

TEST_F(DatabaseFileTest, ATableNameInUseIsRefusedAndTheTableKept)
{
    const auto source = sourceDatabase();
    // The recordset has one field while the stored table has seven, so a table that was wrongly
    // replaced would be recognised by its field count.
    const auto rows = source->OpenRecordset("SELECT Customer FROM Source", engine::dbOpenSnapshot);

    EXPECT_EQ(MakeTableFromRecordset(folder.file("source.db"), "Source", *rows), TableRefused);

    // Opened after the refused call, so it shows the table as it is now: the seven fields of
    // sourceDatabase() and its two rows.
    const auto kept = source->OpenRecordset("Source", engine::dbOpenSnapshot);
    EXPECT_EQ(kept->FieldCount(), 7);
    EXPECT_EQ(kept->RecordCount(), 2);
    source->Close();
}

TEST_F(DatabaseFileTest, ADatabaseThatCannotBeOpenedIsReportedOnce)
{
    writeForeignFile(R"(C:\TEMP\X.MDB)");
    const auto source = sourceDatabase();
    const auto rows = source->OpenRecordset("Source", engine::dbOpenSnapshot);
    ScriptedPrompter prompts;
    // The answer is queued before the call because the message is shown, and has to be answered,
    // while the call runs.
    prompts.answer(forms::Answer::OK);

    // The lower-case drive letter keeps the foreign file from being replaced, which is what makes
    // the opening fail here.
    EXPECT_EQ(MakeTableFromRecordset(R"(c:\temp\x.mdb)", "Report", *rows), DatabaseNotOpened);

    // Stops the test unless there is exactly one prompt, since front() on an empty container is
    // undefined.
    ASSERT_EQ(prompts.prompts().size(), 1u);
    const ScriptedPrompter::Prompt& shown = prompts.prompts().front();
    EXPECT_EQ(shown.text, "Error Opening Database");
    EXPECT_EQ(shown.title, "Tarvelo");
    EXPECT_EQ(shown.buttons, forms::Buttons::OK);
    EXPECT_EQ(shown.icon, forms::Icon::None);
    EXPECT_EQ(contentOf(R"(C:\TEMP\X.MDB)"), foreignContent);
    source->Close();
}

} // namespace

TEST_F(DatabaseFileTest, ADamagedDatabaseIsReplacedOnlyWhenNoProgramHasItOpen)
{
    // A database on drive C: whose rights table is damaged: it opens in SQLite, but not as ours.
    const QString path = R"(C:\TEMP\DAMAGED.MDB)";
    const QString filePath = runtime::MapPath(path);
    QDir().mkpath(QFileInfo(filePath).path());
    {
        // The block ends the life of the engine and the database before the file's bytes are read
        // and rewritten below.
        engine::DBEngine maker;
        auto database = maker.CreateDatabase(filePath);
        database->Execute("CREATE TABLE Kept (ID LONG)");
        database->Grant("Admins", QString(), 63);
    }
    QByteArray damaged = contentOf(path);
    // The SQLite header keeps the page size big-endian in bytes 16 and 17: 0x10 and 0x00 give
    // 4096.
    const int pageSize = (uchar(damaged[16]) << 8) | uchar(damaged[17]);
    // Pages are counted from 0 here: a file of 20480 bytes with pages of 4096 gives 20480 / 4096 -
    // 1 = 4, at offset 16384.
    const qsizetype lastPage = damaged.size() / pageSize - 1;   // the rights table, made last
    // The page is overwritten in place, so the file keeps its length and its first page, with the
    // header, stays intact.
    damaged.replace(lastPage * pageSize, pageSize, QByteArray(pageSize, '\xff'));
    {
        // The file object closes at the end of the block, which flushes the bytes before the other
        // program reads them.
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
    }

    // Another program reading it: the file stays.
    QProcess other;
    other.start("sqlite3", {filePath});
    ASSERT_TRUE(other.waitForStarted());
    // BEGIN by itself takes no lock in SQLite; the SELECT takes a shared lock, and the open
    // transaction holds it after the count is printed.
    other.write("BEGIN; SELECT count(*) FROM sqlite_master;\n");
    // The printed count proves that the lock is held. Without this wait OpenDatabaseFile could run
    // first and find the file free.
    ASSERT_TRUE(other.waitForReadyRead(30000));
    EXPECT_EQ(OpenDatabaseFile(path), nullptr);
    EXPECT_EQ(contentOf(path), damaged);

    // Quitting ends the transaction and its lock; the test waits for the process to end before it
    // tries the same path again.
    other.write(".quit\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(30000));
    const auto replaced = OpenDatabaseFile(path);
    ASSERT_NE(replaced, nullptr);
    // The table Kept is gone, so this is a new database and not a repaired one.
    EXPECT_TRUE(replaced->TableDefNames().isEmpty());
    replaced->Close();
}
