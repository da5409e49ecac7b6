/*
 * Checks how Windows paths are mapped into a per-user data folder: a drive letter becomes a folder
 * under drives, a UNC server and share become folders under unc. The mapping looks at the disk to
 * choose a spelling, so tests that depend on existing names first make them with createFile. The
 * fixture wipes the folder around each test, or names left by one would change the result of the
 * next. Paths of other kinds are covered by separate tests that don't use the fixture.
 */
#include "platform/runtime/Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The test program's data folder is private to it; each test starts without mapped files.
class MapPath : public testing::Test {
protected:
    // Wiping here as well as in TearDown also clears what an aborted run left behind.
    void SetUp() override { QDir(tarvelo()).removeRecursively(); }
    void TearDown() override { QDir(tarvelo()).removeRecursively(); }

    static QString tarvelo()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/tarvelo";
    }

    // ASSERT macros return from the function they are in, so this has to return void, and a
    // failure here ends the helper but not the calling test. The file is closed, and its content
    // flushed, when the QFile goes out of scope.
    static void createFile(const QString& path, const QByteArray& content)
    {
        // Takes everything before the last slash, which is the folder; opening a file for writing
        // doesn't create its folders.
        ASSERT_TRUE(QDir().mkpath(path.section(u'/', 0, -2)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

TEST_F(MapPath, DrivesLiveUnderThePerUserDataFolder)
{
    EXPECT_EQ(runtime::MappedDrivesRoot(), tarvelo() + "/drives");
}

TEST_F(MapPath, BothSpellingsReachOneFileWithoutCreatingIt)
{
    const QString expected = runtime::MappedDrivesRoot() + "/c/netdata/kelvane/reports.mdb";
    EXPECT_EQ(runtime::MapPath(R"(C:\NETDATA\KELVANE\REPORTS.MDB)"), expected);
    EXPECT_EQ(runtime::MapPath("c:/netdata/Kelvane/reports.mdb"), expected);
    // Has to stay ahead of createFile, which makes this folder: it shows that mapping by itself
    // leaves the disk untouched.
    EXPECT_FALSE(QDir(tarvelo()).exists());

    createFile(runtime::MapPath(R"(C:\NETDATA\KELVANE\REPORTS.MDB)"), "shipments");
    QFile other(runtime::MapPath("c:/netdata/kelvane/Reports.mdb"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "shipments");
}

TEST_F(MapPath, ReusesAnExistingMixedCaseSpelling)
{
    const QString existing = runtime::MappedDrivesRoot() + "/d/NetData/Kelvane/Reports.mdb";
    createFile(existing, "labels");
    EXPECT_EQ(runtime::MapPath(R"(D:\NETDATA\KELVANE\REPORTS.MDB)"), existing);
    // Folders found on disk keep their spelling, NetData/Kelvane, and only the part that doesn't
    // exist yet is put in lower case, new/x.mdb.
    EXPECT_EQ(runtime::MapPath(R"(d:\netdata\KELVANE\NEW\X.MDB)"),
              runtime::MappedDrivesRoot() + "/d/NetData/Kelvane/new/x.mdb");
}

TEST_F(MapPath, PrefersTheExactSpellingAmongSeveral)
{
    const QString folder = runtime::MappedDrivesRoot() + "/e";
    // Needs a file system that tells upper from lower case; elsewhere both calls would write the
    // same file.
    createFile(folder + "/DATA.MDB", "upper");
    createFile(folder + "/data.mdb", "lower");
    EXPECT_EQ(runtime::MapPath(R"(E:\data.mdb)"), folder + "/data.mdb");
    EXPECT_EQ(runtime::MapPath(R"(E:\DATA.MDB)"), folder + "/DATA.MDB");
}

TEST_F(MapPath, UncPathsMapUnderServerAndShare)
{
    EXPECT_EQ(runtime::MapPath(R"(\\Server\Share\Dir\F.MDB)"), tarvelo() + "/unc/server/share/dir/f.mdb");

    const QString existing = tarvelo() + "/unc/Server/Share/Dir/F.mdb";
    createFile(existing, "unc");
    EXPECT_EQ(runtime::MapPath(R"(\\SERVER\share\dir\f.MDB)"), existing);
}

TEST_F(MapPath, ParentFoldersNeverLeaveTheDrive)
{
    // A parent step at the drive root is dropped, so both .. vanish and etc stays below /c. In the
    // next path a and .. cancel out, and the trailing backslash leaves no slash behind.
    EXPECT_EQ(runtime::MapPath(R"(C:\..\..\etc\.\passwd)"), runtime::MappedDrivesRoot() + "/c/etc/passwd");
    EXPECT_EQ(runtime::MapPath(R"(C:\a\..\b\)"), runtime::MappedDrivesRoot() + "/c/b");
}

struct PassCase {
    const char* path;
    const char* mapped;
};

class MapPathOfOtherPaths : public testing::TestWithParam<PassCase> {};

TEST_P(MapPathOfOtherPaths, KeepsThemOnThisMachine)
{
    EXPECT_EQ(runtime::MapPath(GetParam().path), GetParam().mapped);
    EXPECT_FALSE(runtime::IsWindowsPath(GetParam().path));
}

// These keep their case, and only backslashes change, as in DATA/FILE.MDB. C:REL has no slash
// after the colon, so it doesn't count as a drive path and passes through as it is.
INSTANTIATE_TEST_SUITE_P(Cases, MapPathOfOtherPaths, testing::Values(
    PassCase{"/tmp/x.db", "/tmp/x.db"},
    PassCase{"/Tmp/X.DB", "/Tmp/X.DB"},
    PassCase{"x.db", "x.db"},
    PassCase{"Data/X.db", "Data/X.db"},
    PassCase{R"(DATA\FILE.MDB)", "DATA/FILE.MDB"},
    PassCase{"C:REL", "C:REL"},
    PassCase{"", ""}));

TEST(IsWindowsPath, KnowsDrivesAndUncPaths)
{
    for (const char* path : {R"(C:\NETDATA\REPORTS.MDB)", "c:/temp/x.mdb", R"(Z:\)", R"(\\server\share)",
                             R"(\\server\share\dir\f.mdb)"})
        EXPECT_TRUE(runtime::IsWindowsPath(path)) << path;
    // A UNC path needs a share as well as a server, and a drive has to be a letter, which rules
    // out 1:/x.
    for (const char* path : {"C:REL", R"(\\server)", "/tmp/x.db", R"(DATA\FILE.MDB)", "1:/x"})
        EXPECT_FALSE(runtime::IsWindowsPath(path)) << path;
}

} // namespace
