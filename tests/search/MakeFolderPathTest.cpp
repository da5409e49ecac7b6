/*
 * Checks which folders MakeFolderPath creates for a Windows path and which it leaves out. Drive
 * paths are looked up through runtime::MapPath after the mapped drives have been removed, so a
 * folder that is found was made by the test. Relative paths are tried in a temporary folder set as
 * the current directory.
 */
#include "TempFolder.h"
#include "platform/runtime/Paths.h"
#include "search/basUtilityFunctions.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using basUtilityFunctions::MakeFolderPath;

namespace {

bool isFolder(const QString& windowsPath) { return QFileInfo(runtime::MapPath(windowsPath)).isDir(); }
bool exists(const QString& windowsPath) { return QFileInfo::exists(runtime::MapPath(windowsPath)); }

// One path with its expected outcome. pathIsFile says that the last part is a file name, for which
// no folder may be made.
struct FolderCase {
    const char* path;
    bool pathIsFile;
    QStringList made;
    QStringList notMade;
};

class MakeFolderPathTest : public testing::TestWithParam<FolderCase> {
protected:
    // Without this, folders left by an earlier case would hide one that was not made.
    void SetUp() override { QDir(runtime::MappedDrivesRoot()).removeRecursively(); }
};

TEST_P(MakeFolderPathTest, MakesTheFoldersOfThePath)
{
    const FolderCase& c = GetParam();
    // Twice: folders that exist already are no error.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(MakeFolderPath(c.path, c.pathIsFile), 0);
    for (const QString& folder : c.made)
        EXPECT_TRUE(isFolder(folder)) << folder.toStdString();
    for (const QString& path : c.notMade)
        EXPECT_FALSE(exists(path)) << path.toStdString();
}

// Both settings of pathIsFile make NETDATA and KELVANE here. A file directly in the drive's root
// needs no folder. A network path and a path with a doubled backslash still return 0 but make
// nothing, not even C:\NETDATA.
INSTANTIATE_TEST_SUITE_P(
    Paths, MakeFolderPathTest,
    testing::Values(
        FolderCase{R"(C:\NETDATA\KELVANE\REPORTS.MDB)", true,
                   {R"(C:\NETDATA)", R"(C:\NETDATA\KELVANE)"}, {R"(C:\NETDATA\KELVANE\REPORTS.MDB)"}},
        FolderCase{R"(C:\NETDATA\KELVANE)", false, {R"(C:\NETDATA)", R"(C:\NETDATA\KELVANE)"}, {}},
        FolderCase{R"(d:\Orders\2026\week.mdb)", true, {R"(D:\ORDERS\2026)"}, {R"(D:\ORDERS\2026\WEEK.MDB)"}},
        FolderCase{R"(C:\REPORTS.MDB)", true, {}, {R"(C:\REPORTS.MDB)"}},
        FolderCase{R"(\\SERVER\SHARE\DATA\FILE.MDB)", true, {}, {R"(\\SERVER\SHARE)"}},
        FolderCase{R"(C:\NETDATA\\KELVANE\REPORTS.MDB)", true, {}, {R"(C:\NETDATA)"}}));

TEST(MakeFolderPathRelative, TheFirstFolderOfARelativePathIsNeverMade)
{
    TempFolder folder;
    // The current directory belongs to the whole process, so it is put back before the checks.
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    EXPECT_EQ(MakeFolderPath(R"(DATA\FILE.MDB)"), 0);
    EXPECT_EQ(MakeFolderPath(R"(DATA\SUB\FILE.MDB)"), 0);
    QDir::setCurrent(before);

    // Neither DATA nor SUB below it was made, although both calls returned 0.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(MakeFolderPathRelative, APathWithoutABackslashIsLeftAlone)
{
    TempFolder folder;
    // Forward slashes do not count as separators, so the folder "new" is not made with either
    // setting of pathIsFile.
    const QString path = folder.file("new/file.db");
    EXPECT_EQ(MakeFolderPath(path), 0);
    EXPECT_EQ(MakeFolderPath(path, false), 0);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

} // namespace
