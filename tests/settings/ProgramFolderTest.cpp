/*
 * Checks how the program finds its folder of definition files and the files in it. ProgramFolder
 * gives the folder named by the shared option, or the source's resources when none is set, and
 * ProgramFile resolves a name inside that folder. The tests go from the default folder to a site's
 * own one, and then to folders and names that are refused with a SettingsError.
 */
#include "WithApplication.h"

#include "platform/runtime/Paths.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace settings;

namespace {

const QString SourceResources = QStringLiteral(SOURCE_RESOURCES_FOLDER);

class ProgramFolderTest : public WithApplication {
protected:
    // A site's own folder of definitions, with one label layout in a subfolder.
    QString siteFolder() const { return site_.path(); }
    void SetUp() override
    {
        WithApplication::SetUp();
        ASSERT_TRUE(QDir(site_.path()).mkpath(QStringLiteral("Labels")));
        QFile layout(site_.filePath(QStringLiteral("Labels/box label.rpt")));
        // Opening for writing creates an empty file, which is enough because only its path is
        // resolved.
        ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    }

private:
    QTemporaryDir site_;
};

TEST_F(ProgramFolderTest, ProgramOfTheBuildTreeReadsTheSourcesResources)
{
    EXPECT_EQ(ProgramFolder(), SourceResources);
    const QString image = ProgramFile(QStringLiteral("toolbar/truck.png"));
    EXPECT_EQ(image, SourceResources + QStringLiteral("/toolbar/truck.png"));
    EXPECT_TRUE(QFile::exists(image));
}

TEST_F(ProgramFolderTest, NamesAreMatchedWithoutRegardToCaseWithEitherSeparator)
{
    // A file that exists comes back in the spelling it has on disk, so "TOOLBAR\\Truck.PNG" ends
    // in /toolbar/truck.png. A "./" step is dropped, and a single leading backslash still means a
    // name inside the folder.
    const QList<std::pair<QString, QString>> cases = {
        {"TOOLBAR\\Truck.PNG", "/toolbar/truck.png"},
        {"toolbar/./SEARCH.png", "/toolbar/search.png"},
        {"\\toolbar\\print.png", "/toolbar/print.png"},
        // A file that is not there keeps the spelling it was asked for, for the message.
        {"Labels\\Pallet Label.rpt", "/Labels/Pallet Label.rpt"},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ProgramFile(name), SourceResources + path);
    }
}

TEST_F(ProgramFolderTest, SharedOptionPointsTheProgramAtASitesOwnFolder)
{
    SetProgramFolder(siteFolder());
    EXPECT_EQ(ReadSetting("Kelvane", "Options", ProgramFolderOption), siteFolder());
    EXPECT_EQ(ProgramFolder(), siteFolder());
    EXPECT_EQ(ProgramFile(QStringLiteral("labels\\BOX LABEL.rpt")), siteFolder() + "/Labels/box label.rpt");
    // Not the installed or source definitions: a site's folder stands alone.
    EXPECT_EQ(ProgramFile(QStringLiteral("toolbar/truck.png")), siteFolder() + "/toolbar/truck.png");

    // An empty folder ends the use of the site's folder, and the default applies again.
    SetProgramFolder({});
    EXPECT_EQ(ProgramFolder(), SourceResources);
}

TEST_F(ProgramFolderTest, SharedOptionMayGiveAWindowsFolder)
{
    WriteSetting("Kelvane", "Options", ProgramFolderOption, R"(C:\Kelvane\Labels)");
    EXPECT_EQ(ProgramFolder(), runtime::MapPath(R"(C:\Kelvane\Labels)"));
}

TEST_F(ProgramFolderTest, FolderThatCannotBeUsedIsRefusedWithAMessage)
{
    try {
        SetProgramFolder(siteFolder() + QStringLiteral("/missing"));
        FAIL() << "a missing folder was stored";
    } catch (const SettingsError& error) {
        EXPECT_TRUE(error.text().contains(siteFolder() + QStringLiteral("/missing"))) << error.text().toStdString();
    }
    // The folder is checked before anything is stored, so a refused call does not even create the
    // file. This has to be tested before the WriteSetting below, which does create it.
    EXPECT_FALSE(QFile::exists(SettingsFilePath("Kelvane")));

    // Hand-written into the file: a relative folder would depend on where the program starts.
    WriteSetting("Kelvane", "Options", ProgramFolderOption, "labels");
    try {
        // WriteSetting bypasses the check in SetProgramFolder, so the relative folder is only
        // refused on use. The message must name both the option and the value found.
        ProgramFile(QStringLiteral("box label.rpt"));
        FAIL() << "a relative program folder was used";
    } catch (const SettingsError& error) {
        EXPECT_TRUE(error.text().contains("ProgramFolder")) << error.text().toStdString();
        EXPECT_TRUE(error.text().contains("\"labels\"")) << error.text().toStdString();
    }
}

TEST_F(ProgramFolderTest, NamesThatLeaveTheFolderAreRefused)
{
    SetProgramFolder(siteFolder());
    // The first two names denote no file, and the others climb out of the folder or are absolute.
    // "Labels/../../x.rpt" goes down one level and up two, so it ends above the folder.
    for (const QString name : {"", "\\", "../box label.rpt", "Labels/../../x.rpt", "Labels\\..\\..\\x.rpt",
                               "/etc/passwd", "C:\\Kelvane\\box.rpt", "\\\\server\\share\\box.rpt"}) {
        SCOPED_TRACE(name.toStdString());
        try {
            const QString path = ProgramFile(name);
            ADD_FAILURE() << "resolved to " << path.toStdString();
        } catch (const SettingsError& error) {
            // Every text contains the empty one and a lone backslash tells the user little, so
            // only the other names must appear in the message.
            if (!name.isEmpty() && name != "\\") {
                EXPECT_TRUE(error.text().contains(name)) << error.text().toStdString();
            }
        }
    }
}

} // namespace
