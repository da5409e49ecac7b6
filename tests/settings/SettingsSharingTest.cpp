// Settings files shared with other programs: what another program wrote shows at the next
// call, even a change of the same size within the same instant, and programs writing at the
// same time lose nothing.

#include "FreshSettings.h"

#include "settings/CKelvaneOptions.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QProcess>

#include <functional>

#include <sys/stat.h>

using namespace settings;

namespace {

const QString Tarvelo = QStringLiteral("Tarvelo");
const QString Kelvane = QStringLiteral("Kelvane");
// The build must define SETTINGS_HELPER_PATH as a string literal, since QStringLiteral takes
// nothing else; both tests start this program.
const QString Helper = QStringLiteral(SETTINGS_HELPER_PATH);

// Uses EXPECT and not ASSERT because a fatal gtest assertion returns without a value, which a
// function with a result cannot do. When stat fails, the failure is recorded with the path and the
// caller gets a zeroed status.
struct stat Status(const QString& path)
{
    // The struct keyword is needed here, because stat is also the name of the function called
    // below.
    struct stat status {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &status), 0) << qPrintable(path);
    return status;
}

class SettingsSharingTest : public FreshSettings {
protected:
    // Another program writes the contents over the file in place and leaves it with the
    // size, the modification time (to the nanosecond) and the inode it had.
    static void ReplaceAsAnotherProgram(const QString& application, const QByteArray& contents)
    {
        const QString path = SettingsFilePath(application);
        const struct stat before = Status(path);
        // Only contents of equal length fit: "True" and "a, b" are both four characters, so the
        // View file has 20 bytes before and after.
        ASSERT_EQ(qint64(before.st_size), contents.size()) << "the change must keep the size";

        QProcess helper;
        helper.start(Helper, {QStringLiteral("replace"), path, QString::number(before.st_mtim.tv_sec),
                              QString::number(before.st_mtim.tv_nsec)});
        ASSERT_TRUE(helper.waitForStarted(-1));
        helper.write(contents);
        // The helper reads its input to the end before it writes the contents, so without this
        // close both programs would wait for each other for ever.
        helper.closeWriteChannel();
        ASSERT_TRUE(helper.waitForFinished(-1));
        ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();

        const struct stat after = Status(path);
        // With inode, size and modification time all equal, a reader that compares just these
        // would take the file for unchanged. The checks prove that the case really sets this up.
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        ASSERT_EQ(RawSettingsFile(application), contents);
    }
};

TEST_F(SettingsSharingTest, EveryOperationSeesWhatAnotherProgramJustWrote)
{
    // In a row of the table, arrange writes through the store, changed then replaces the file, and
    // act runs the operation and gives the text compared with expected.
    struct Case {
        const char* operation;
        QString application;
        std::function<void()> arrange;
        QByteArray changed; // what the other program writes, of the same size
        std::function<QString()> act;
        QString expected;
    };
    // One object serves both setDatabaseName and DatabaseName, so a value it kept from the set
    // would show as ship-a instead of ship-b.
    CKelvaneOptions options;
    const QList<Case> cases = {
        {"ReadSetting of a changed value", Tarvelo,
         [] { WriteSetting(Tarvelo, "View", "ToolBar", "True"); },
         "[View]\nToolBar=a, b\n",
         [] { return ReadSetting(Tarvelo, "View", "ToolBar", "default"); }, "a, b"},
        {"ReadSetting of a removed key", Tarvelo,
         [] { WriteSetting(Tarvelo, "View", "ToolBar", "True"); },
         "[View]\nToolBaz=True\n",
         [] { return ReadSetting(Tarvelo, "View", "ToolBar", "default"); }, "default"},
        {"WriteSetting of another key", Kelvane,
         [] { WriteSetting(Kelvane, "Options", "UserName", "ann"); },
         "[Options]\nUserName=bob\n",
         [] {
             // A write that started from contents kept from before the change would put "ann"
             // back; the expected "bob" requires the file to be read again first.
             WriteSetting(Kelvane, "Options", "SchedulePath", "/srv/sched");
             return ReadSetting(Kelvane, "Options", "UserName") + u'|'
                 + ReadSetting(Kelvane, "Options", "SchedulePath");
         },
         "bob|/srv/sched"},
        {"WriteSettings of other keys", Kelvane,
         [] { WriteSetting(Kelvane, "Options", "UserName", "ann"); },
         "[Options]\nUserName=bob\n",
         [] {
             WriteSettings(Kelvane, "Options", {{"DBName", "/srv/a.db"}, {"SystemDB", "/srv/w.db"}});
             return ReadSetting(Kelvane, "Options", "UserName") + u'|'
                 + ReadSetting(Kelvane, "Options", "DBName") + u'|'
                 + ReadSetting(Kelvane, "Options", "SystemDB");
         },
         "bob|/srv/a.db|/srv/w.db"},
        {"DeleteSection of another section", Tarvelo,
         [] {
             WriteSetting(Tarvelo, "Row Height", "Height", "300");
             WriteSetting(Tarvelo, "Refresh", "Interval", "5");
         },
         "[Row Height]\nHeight=300\n\n[Refresh]\nInterval=9\n",
         [] {
             // Comparing the raw bytes shows both that Interval is the other program's 9 and that
             // no blank line stays behind from the deleted section.
             DeleteSection(Tarvelo, "Row Height");
             return QString::fromUtf8(RawSettingsFile(Tarvelo));
         },
         "[Refresh]\nInterval=9\n"},
        {"DatabaseName of the shared options", Kelvane,
         [&] { options.setDatabaseName("/srv/ship-a.db"); },
         "[Options]\nDBName=/srv/ship-b.db\n",
         [&] { return options.DatabaseName(); },
         "/srv/ship-b.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        ClearSettings();
        c.arrange();
        // Read through the store as it was, so that anything the store might keep is filled.
        ReadSetting(c.application, "Any", "Key");
        // A fatal assertion in there ends only that function, so act still runs and is compared.
        ReplaceAsAnotherProgram(c.application, c.changed);
        EXPECT_EQ(c.act(), c.expected);
    }
}

TEST_F(SettingsSharingTest, TwoProgramsWritingDifferentKeysAtOnceLoseNothing)
{
    // Each helper makes this many separate WriteSetting calls, so 2000 writes compete for one
    // file, which must end with 2001 keys including the sentinel.
    constexpr int Count = 1000;
    // Written before either helper starts, so a later read that misses it did not see the whole
    // file.
    WriteSetting(Kelvane, "Options", "Sentinel", "kept");

    QProcess first;
    QProcess second;
    first.start(Helper, {"write", Kelvane, "Options", "First", QString::number(Count)});
    second.start(Helper, {"write", Kelvane, "Options", "Second", QString::number(Count)});
    // Both programs must be up before the go line is sent, or one could be done before the other
    // has begun.
    ASSERT_TRUE(first.waitForStarted(-1));
    ASSERT_TRUE(second.waitForStarted(-1));
    // Both start writing together.
    first.write("go\n");
    second.write("go\n");
    // No event loop runs here, so QProcess could hold the line in its buffer; these waits push it
    // out to the helpers.
    first.waitForBytesWritten(-1);
    second.waitForBytesWritten(-1);

    // Meanwhile every read finds a whole file.
    int reads = 0;
    int incomplete = 0;
    while (first.state() != QProcess::NotRunning || second.state() != QProcess::NotRunning) {
        ++reads;
        if (ReadSetting(Kelvane, "Options", "Sentinel") != "kept")
            ++incomplete;
        // A timeout of 0 does not block but lets QProcess notice an exit. Without an event loop,
        // state() would otherwise stay at Running and the loop would not end.
        first.waitForFinished(0);
        second.waitForFinished(0);
    }
    // The exit code means something only after a normal exit, so the status is checked first.
    ASSERT_EQ(first.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    ASSERT_EQ(second.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(incomplete, 0) << "of " << reads << " reads";

    // Parsing the bytes once checks the file itself and spares 2000 calls of ReadSetting.
    const IniDocument written = IniDocument::parse(RawSettingsFile(Kelvane));
    EXPECT_EQ(written.damagedLine(), 0);
    int lost = 0;
    // First7 must hold "7", and so on for each number below Count under both prefixes; a write
    // lost to the other program leaves its key absent.
    for (const char* prefix : {"First", "Second"})
        for (int i = 0; i < Count; ++i)
            if (written.value("Options", prefix + QString::number(i)) != QString::number(i))
                ++lost;
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(written.value("Options", "Sentinel"), "kept");
}

} // namespace
