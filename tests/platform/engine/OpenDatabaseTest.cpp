#include "EngineErrors.h"
#include "TempFolder.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace engine;

TEST(OpenDatabaseTest, MissingFileMissingFolderAndForeignFileHaveTheirNumbers)
{
    TempFolder folder;
    DBEngine dbEngine;
    QFile foreign(folder.file(QStringLiteral("notes.mdb")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("Standard Jet DB, or so it says");
    foreign.close();
    QFile empty(folder.file(QStringLiteral("empty.mdb")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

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
    EXPECT_EQ(engineErrorOf([&] { dbEngine.CreateDatabase(path); }), err::DatabaseExists);
    EXPECT_EQ(engineErrorOf([&] { dbEngine.CreateDatabase(folder.file(QStringLiteral("none/new.db"))); }), err::InvalidPath);
    auto db = dbEngine.OpenDatabase(path);
    EXPECT_TRUE(db->TableDefNames().isEmpty());
}

TEST(OpenDatabaseTest, WindowsPathsOfEitherCaseNameOneFile)
{
    DBEngine dbEngine;
    QDir().mkpath(runtime::MapPath(QStringLiteral("C:\\TEMP\\CASE")));
    auto created = dbEngine.CreateDatabase(QStringLiteral("C:\\TEMP\\CASE\\Mixed.MDB"));
    created->Execute(QStringLiteral("CREATE TABLE Report (A LONG)"));
    created->Close();
    auto reopened = dbEngine.OpenDatabase(QStringLiteral("c:\\temp\\case\\mixed.mdb"));
    EXPECT_EQ(reopened->TableDefNames(), QStringList{QStringLiteral("Report")});
}

TEST(OpenDatabaseTest, JournalFollowsTheFileSystem)
{
    TempFolder folder;
    for (const bool network : {false, true}) {
        DBEngine dbEngine;
        QStringList notices;
        dbEngine.setNetworkFileSystemProbe([network](const QString&) { return network; });
        dbEngine.setNoticeHandler([&](const QString& text) { notices << text; });
        const QString path = folder.file(network ? QStringLiteral("remote.db") : QStringLiteral("local.db"));
        dbEngine.CreateDatabase(path)->Close();
        auto first = dbEngine.OpenDatabase(path);
        auto second = dbEngine.OpenDatabase(path);
        auto mode = first->OpenRecordset(QStringLiteral("SELECT 1 AS One"), dbOpenSnapshot);
        EXPECT_EQ(QFileInfo::exists(path + QStringLiteral("-wal")), !network);
        EXPECT_EQ(notices.size(), network ? 1 : 0) << "said once, not per open";
    }
}
