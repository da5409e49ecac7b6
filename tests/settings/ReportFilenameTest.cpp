/*
 * Checks the file names kept for the reports, which are numbered 0 to 10. A report has a default
 * file in the program's folder until another name is set, and that name is then stored in the
 * ReportFiles section.
 */
#include "WithApplication.h"

#include "settings/CKelvaneOptions.h"

#include <QFileInfo>

using namespace settings;

namespace {

// The default report files lie in the program's folder, which needs the application object.
class ReportFilenameTest : public WithApplication {
protected:
    CKelvaneOptions options;
};

// A program of the build tree reads the source's resources.
QString ProgramFolder() { return QStringLiteral(SOURCE_RESOURCES_FOLDER); }

TEST_F(ReportFilenameTest, DefaultsToAFileInTheProgramsFolder)
{
    const QList<std::pair<int, QString>> cases = {
        {0, "job setup sheet.rpt"},
        {1, "mold maintenance report.rpt"},
        {2, "mold report by job.rpt"},
        {10, "packaging standards.rpt"},
    };
    for (const auto& [index, fileName] : cases) {
        SCOPED_TRACE(index);
        EXPECT_EQ(options.ReportFilename(index), ProgramFolder() + "/" + fileName);
    }
}

TEST_F(ReportFilenameTest, EachOfTheElevenReportsKeepsItsOwnFile)
{
    // All names are set before any is read, so two indexes sharing one key would show up as a
    // wrong name.
    for (int index = 0; index <= 10; ++index)
        options.setReportFilename(index, QStringLiteral("/srv/reports/%1.rpt").arg(index));

    for (int index = 0; index <= 10; ++index)
        EXPECT_EQ(options.ReportFilename(index), QStringLiteral("/srv/reports/%1.rpt").arg(index));
    // The file is keyed by a report's title, not its index, so index 2 is also checked under its
    // key.
    EXPECT_EQ(ReadSetting("Kelvane", "ReportFiles", "Mold Report-Job #"), "/srv/reports/2.rpt");
}

TEST_F(ReportFilenameTest, IndexesOutsideTheListGiveNothingAndStoreNothing)
{
    for (const int index : {-1, 11, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(options.ReportFilename(index), "");
        options.setReportFilename(index, "/srv/reports/other.rpt");
        // A rejected index must not even create the settings file.
        EXPECT_FALSE(QFileInfo::exists(SettingsFilePath("Kelvane")));
    }
}

} // namespace
