/*
 * Checks the contract of the settings store: what is written under an application, section and key
 * reads back exactly, and a default appears only for what is absent. Most tests write through the
 * store and read through it again; those about damaged or refused input compare the raw bytes of
 * the file instead, to show that nothing was touched. Errors must arrive as SettingsError, and for
 * a file that cannot be parsed or read the text must name its path. The tables hold lambdas so
 * that a row can set up or call the store when its turn comes, not when the table is built.
 */
#include "FreshSettings.h"

#include "settings/SettingsError.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>

#include <functional>

using namespace settings;

namespace {

const QString Tarvelo = QStringLiteral("Tarvelo");
const QString Kelvane = QStringLiteral("Kelvane");

// Adds nothing to the fixture; TEST_F takes the suite's name from the class, so the tests here
// need one of their own.
class SettingsStoreTest : public FreshSettings {};

TEST_F(SettingsStoreTest, ReadGivesTheDefaultOnlyWhenTheKeyIsAbsent)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString expected;
    };
    // Each row ends in the same read of View/ToolBar with the default "default". Stored empty text
    // must come back as "", so an empty value is not the same as an absent key.
    const QList<Case> cases = {
        {"no settings file", [] {}, "default"},
        {"section absent", [] { WriteSetting(Tarvelo, "Refresh", "ToolBar", "False"); },
         "default"},
        {"key absent", [] { WriteSetting(Tarvelo, "View", "StatusBar", "False"); }, "default"},
        {"other application", [] { WriteSetting(Kelvane, "View", "ToolBar", "False"); },
         "default"},
        {"section deleted",
         [] {
             WriteSetting(Tarvelo, "View", "ToolBar", "False");
             DeleteSection(Tarvelo, "View");
         },
         "default"},
        {"stored text", [] { WriteSetting(Tarvelo, "View", "ToolBar", "False"); }, "False"},
        {"stored empty text", [] { WriteSetting(Tarvelo, "View", "ToolBar", ""); }, ""},
        {"text written over", [] {
             WriteSetting(Tarvelo, "View", "ToolBar", "False");
             WriteSetting(Tarvelo, "View", "ToolBar", "True");
         },
         "True"},
        {"unquoted list written by another program",
         [] { WriteRawSettingsFile(Tarvelo, "[View]\nToolBar=a, b\n"); }, "a, b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSettings();
        c.arrange();
        EXPECT_EQ(ReadSetting(Tarvelo, "View", "ToolBar", "default"), c.expected);
    }
}

TEST_F(SettingsStoreTest, ApplicationsAreFilesInTheSharedConfigurationFolder)
{
    WriteSetting(Kelvane, "Options", "DBName", "/srv/shipments.db");

    // The path is spelled out here rather than taken from the store, so a change of folder or file
    // extension fails the test instead of passing unseen.
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Orvanta/Kelvane.conf";
    EXPECT_EQ(SettingsFilePath(Kelvane), expected);
    EXPECT_TRUE(QFileInfo::exists(expected));
}

TEST_F(SettingsStoreTest, OddSectionAndKeyNamesReadBackExactlyAndApart)
{
    // Several pairs differ only in where a separator falls: "a/b" with "c" and "a" with "b/c" both
    // join to a/b/c. The names with a percent sign, backslash, brackets, quotes or outer blanks
    // would be altered by a store that wrote them without escaping.
    const QList<std::pair<QString, QString>> names = {
        {"Column Widths", "Column0"},
        {"Row Height", "Height"},
        {"ColWidths", "Mold Report-Job #"},
        {"ColWidths", "Shipments-Parts/Box"},
        {"a/b", "c"},
        {"a", "b/c"},
        {"a", "b\\c"},
        {"a%2Fb", "c"},
        {"a\\b", "c"},
        {"C:\\NETDATA\\KELVANE", "REPORTS.MDB"},
        {"General", "Key"},
        {" padded ", " key "},
        {"[Brackets]", "= ; # \"quoted\""},
        {"Ünïcödé ☃", "日本"},
    };
    // All names are written before any is read. If the pairs at 4 and 5 shared one entry, the
    // second write would win and reading pair 4 would give "5".
    for (int i = 0; i < names.size(); ++i)
        WriteSetting(Tarvelo, names[i].first, names[i].second, QString::number(i));

    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(qPrintable(names[i].first + " / " + names[i].second));
        EXPECT_EQ(ReadSetting(Tarvelo, names[i].first, names[i].second), QString::number(i));
    }
}

TEST_F(SettingsStoreTest, TextsReadBackExactly)
{
    // These texts hold characters that mean something in an INI file or would be trimmed from a
    // line: blanks at the ends, commas, semicolons, quotes, backslashes and line breaks.
    const QStringList texts = {
        "",
        "1154.835",
        "  leading and trailing blanks  ",
        "C:\\NETDATA\\KELVANE\\REPORTS.MDB",
        "a, b, c",
        "@Variant(0)",
        "key=value; # not a comment",
        "\"quoted\"",
        "two\nlines\tand a tab",
        "Ünïcödé ☃",
    };
    for (int i = 0; i < texts.size(); ++i)
        WriteSetting(Tarvelo, "Texts", QString::number(i), texts[i]);

    // The default "absent" tells a lost entry from the first text, which is empty itself.
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ReadSetting(Tarvelo, "Texts", QString::number(i), "absent"), texts[i]);
}

TEST_F(SettingsStoreTest, WriteSettingsStoresAllEntriesInOneSave)
{
    WriteSettings(Kelvane, "Options", {{"UserName", "jdoe"}, {"SchedulePath", "/srv/sched"}});

    EXPECT_EQ(ReadSetting(Kelvane, "Options", "UserName"), "jdoe");
    EXPECT_EQ(ReadSetting(Kelvane, "Options", "SchedulePath"), "/srv/sched");
}

TEST_F(SettingsStoreTest, DeleteSectionRemovesOnlyThatSection)
{
    WriteSetting(Tarvelo, "Column Widths", "Column0", "1154.835");
    WriteSetting(Tarvelo, "Column Widths", "Column19", "720");
    WriteSetting(Tarvelo, "Row Height", "Height", "300");
    WriteSetting(Kelvane, "Column Widths", "Column0", "999");
    // This pair and the next look alike when joined with a slash; deleting section "a/b" must take
    // only the second.
    WriteSetting(Tarvelo, "a", "b/c", "kept");
    WriteSetting(Tarvelo, "a/b", "c", "gone");

    DeleteSection(Tarvelo, "Column Widths");
    DeleteSection(Tarvelo, "a/b");

    // The default "0" differs from the stored widths 1154.835 and 720, so it can only come back if
    // the keys are gone.
    EXPECT_EQ(ReadSetting(Tarvelo, "Column Widths", "Column0", "0"), "0");
    EXPECT_EQ(ReadSetting(Tarvelo, "Column Widths", "Column19", "0"), "0");
    EXPECT_EQ(ReadSetting(Tarvelo, "a/b", "c", "absent"), "absent");
    EXPECT_EQ(ReadSetting(Tarvelo, "Row Height", "Height"), "300");
    EXPECT_EQ(ReadSetting(Kelvane, "Column Widths", "Column0"), "999");
    EXPECT_EQ(ReadSetting(Tarvelo, "a", "b/c"), "kept");
}

TEST_F(SettingsStoreTest, DeletingAnAbsentSectionIsNoError)
{
    // The first call comes before this test has written anything, the second when a file exists
    // but lacks the section.
    EXPECT_NO_THROW(DeleteSection(Tarvelo, "Highlight Line"));
    WriteSetting(Tarvelo, "View", "ToolBar", "False");
    EXPECT_NO_THROW(DeleteSection(Tarvelo, "Highlight Line"));
    EXPECT_EQ(ReadSetting(Tarvelo, "View", "ToolBar"), "False");
}

TEST_F(SettingsStoreTest, NamesThatCannotBeStoredAreRefusedAndChangeNothing)
{
    WriteSetting(Tarvelo, "View", "ToolBar", "False");
    const QByteArray before = RawSettingsFile(Tarvelo);

    // The row with several entries has a good one first: StatusBar must not be stored either, so
    // the names have to be checked before anything is saved. A name such as "../Tarvelo" would
    // lead out of the settings folder.
    const QList<std::pair<const char*, std::function<void()>>> calls = {
        {"empty application", [] { WriteSetting("", "View", "ToolBar", "True"); }},
        {"application with a path", [] { WriteSetting("../Tarvelo", "View", "ToolBar", "x"); }},
        {"empty section", [] { WriteSetting(Tarvelo, "", "ToolBar", "True"); }},
        {"empty key", [] { WriteSetting(Tarvelo, "View", "", "True"); }},
        {"one empty key among several",
         [] { WriteSettings(Tarvelo, "View", {{"StatusBar", "False"}, {"", "True"}}); }},
        {"reading an empty section", [] { ReadSetting(Tarvelo, "", "ToolBar"); }},
        {"deleting an empty section", [] { DeleteSection(Tarvelo, ""); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_THROW(call(), SettingsError);
        EXPECT_EQ(RawSettingsFile(Tarvelo), before);
    }
}

TEST_F(SettingsStoreTest, FileThatDoesNotParseIsNotWrittenOver)
{
    // The section line lacks its closing bracket, so the file cannot be parsed although the entry
    // below it is well formed.
    const QByteArray damaged = "[Options\nDBName=/srv/shipments.db\n";
    WriteRawSettingsFile(Kelvane, damaged);

    // Caught by hand instead of with EXPECT_THROW because the message is examined too. FAIL leaves
    // the test at once if nothing is thrown.
    try {
        WriteSetting(Kelvane, "Options", "SchedulePath", "/srv/sched");
        FAIL() << "the damaged file was written";
    } catch (const SettingsError& error) {
        EXPECT_TRUE(error.text().contains(SettingsFilePath(Kelvane))) << error.what();
    }
    EXPECT_EQ(RawSettingsFile(Kelvane), damaged);
}

TEST_F(SettingsStoreTest, FolderThatCannotBeMadeIsReported)
{
    // The parent folder has to exist before a plain file can take the settings folder's name; that
    // file then stops the store from making the folder.
    QDir().mkpath(QFileInfo(SettingsFolder()).path());
    QFile blocker(SettingsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_THROW(WriteSetting(Tarvelo, "View", "ToolBar", "False"), SettingsError);
    QFile::remove(SettingsFolder());
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsReportedNotTakenAsEmpty)
{
    // A folder where the file should be: it exists, and reading it fails for any user.
    ASSERT_TRUE(QDir().mkpath(SettingsFilePath(Kelvane)));

    // Reading is in the list as well: giving "default" here would hide the failure from the
    // caller.
    const QList<std::pair<const char*, std::function<void()>>> calls = {
        {"reading", [] { ReadSetting(Kelvane, "Options", "DBName", "default"); }},
        {"writing", [] { WriteSetting(Kelvane, "Options", "DBName", "/srv/shipments.db"); }},
        {"deleting", [] { DeleteSection(Kelvane, "Options"); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            // ADD_FAILURE records the miss and goes on to the next call, where FAIL would end the
            // test.
            ADD_FAILURE() << "no error";
        } catch (const SettingsError& error) {
            EXPECT_TRUE(error.text().contains(SettingsFilePath(Kelvane))) << error.what();
        }
        // The folder must still stand, so no call may replace or remove what it could not read.
        EXPECT_TRUE(QFileInfo(SettingsFilePath(Kelvane)).isDir());
    }
}

} // namespace
