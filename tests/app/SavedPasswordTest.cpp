// A saved password whose key file cannot be trusted (others may read it, or it holds no
// key) does not stop the program: start-up and the login tell the user what is wrong with
// which file and how to mend it, and go on as with no saved password.

#include "ProgramRun.h"
#include "ProgramTest.h"
#include "app/basGlobals.h"
#include "app/frmLoginForm.h"
#include "app/frmMain.h"
#include "platform/engine/DBEngine.h"
#include "settings/CKelvaneOptions.h"
#include "settings/KeyFile.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>

#include <functional>

#include <sys/stat.h>

using shell_test::onLoginDialog;
using shell_test::typeLogin;

namespace {

// One way to spoil a good key file, with the message it must lead to. Both members are functions
// of the path, because the path is only asked for when the test runs.
struct BadKeyFile {
    const char* name;
    std::function<void(const QString& path)> spoil;
    std::function<QString(const QString& path)> message;
};

// The text for a key file whose permissions are too wide. It is compared to the letter, so the
// double spaces between its sentences count.
QString othersMayReach(const QString& path)
{
    return QStringLiteral("The key file %1 can be read or changed by other users, so it is not used.  "
                          "Make it private (chmod 600) or delete it; passwords saved with it must then "
                          "be entered again.")
        .arg(path);
}

// The text for a key file of the wrong length: holds(path, 16) says that the file "holds 16 bytes
// where a key has 32".
QString holds(const QString& path, int bytes)
{
    return QStringLiteral("The key file %1 is damaged: it holds %2 bytes where a key has 32.  Delete it; "
                          "passwords saved with it must then be entered again.")
        .arg(path)
        .arg(bytes);
}

// ASSERT macros return from the function they stand in and need it to be void. A failed chmod is
// recorded as a failure but ends only this helper, not the test that called it.
void setMode(const QString& path, mode_t mode) { ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0); }

// Cuts the file off or lengthens it in place. Its permissions stay as they were, so the length is
// the only thing wrong with it.
void resize(const QString& path, qint64 size) { ASSERT_TRUE(QFile::resize(path, size)); }

// Modes 0644 and 0640 differ in the read right of others, so the second shows that access by the
// group alone is enough for the message. Lengths 16 and 33 lie on either side of the 32 bytes of a
// key.
const BadKeyFile BadKeyFiles[] = {
    {"readable by everyone", [](const QString& path) { setMode(path, 0644); }, othersMayReach},
    {"readable by the group", [](const QString& path) { setMode(path, 0640); }, othersMayReach},
    {"a key too short", [](const QString& path) { resize(path, 16); },
     [](const QString& path) { return holds(path, 16); }},
    {"a key too long", [](const QString& path) { resize(path, 33); },
     [](const QString& path) { return holds(path, 33); }},
};

// What a file is, to show that telling about it changed nothing.
struct FileState {
    QByteArray bytes;
    int mode = 0;
    // Compares the bytes and the mode, so a rewritten key and a mended permission both count as a
    // change.
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const QString& path)
{
    QFile file(path);
    // Zeroed first, so that a file that does not exist gives mode 0 and no bytes instead of
    // leftover values. The state of a deleted file thus differs from that of a file with content.
    struct stat status {};
    stat(QFile::encodeName(path).constData(), &status);
    // The mask keeps the permission bits and drops the file type: 0100640 becomes 0640.
    return {file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), int(status.st_mode & 0777)};
}

// Both endings are appended straight to a key file message, hence the two spaces they start with.
const QString WithoutPassword = QStringLiteral("  Tarvelo goes on without the saved password.");
const QString NotSaved = QStringLiteral("  The password was not saved.");

} // namespace

using SavedPasswordTest = ProgramTest;

TEST_F(SavedPasswordTest, ADefaultPasswordWithABadKeyFileIsToldAtStartUpAndLeftOut)
{
    const QString keyFile = settings::DefaultKeyFilePath();
    for (const BadKeyFile& bad : BadKeyFiles) {
        SCOPED_TRACE(bad.name);
        // The file spoiled by the previous case must go before the options are set. Setting the
        // password has to leave a new key file behind, since spoil needs one to change.
        QFile::remove(keyFile);
        CKelvaneOptions options;
        options.setAdminUserName(QStringLiteral("shipping"));
        options.setAdminUserPwd(QStringLiteral("shipping"));
        bad.spoil(keyFile);
        // Taken after the spoiling and before the start, so the later comparison is with the
        // spoiled file, not with the good one.
        const FileState key = stateOf(keyFile);
        const QString stored = settings::ReadSetting("Kelvane", "Options", "DefaultPW");

        // The prompter keeps the messages of earlier cases, so each case counts from where the
        // last one ended.
        const std::size_t earlier = prompter.prompts().size();
        // The answer and the dialog handler must be in place before load(), which shows the
        // message and the login dialog before it returns.
        prompter.answer(forms::Answer::OK);
        onLoginDialog([&](frmLoginForm& dialog) {
            // Only the password is left out: the default user name still reaches the engine.
            EXPECT_EQ(basGlobals::Engine().DefaultUser(), "shipping");
            typeLogin(dialog, QStringLiteral("shipping"), QStringLiteral("shipping"));
        });
        basGlobals::MainForm().load();

        // This has to hold before back() is used, and it also shows that the file is told about
        // once, not again at the login.
        ASSERT_EQ(prompter.prompts().size(), earlier + 1) << prompter.texts().join(u'|').toStdString();
        const ScriptedPrompter::Prompt& shown = prompter.prompts().back();
        EXPECT_EQ(shown.text, bad.message(keyFile) + WithoutPassword);
        EXPECT_EQ(shown.title, "Tarvelo");
        EXPECT_EQ(shown.icon, forms::Icon::Exclamation);
        EXPECT_TRUE(basGlobals::MainForm().isVisible());
        EXPECT_EQ(basGlobals::LoginUserName, "shipping");
        // Key file and stored password are both as before the start: the program neither mends nor
        // replaces them by itself.
        EXPECT_TRUE(stateOf(keyFile) == key);
        EXPECT_EQ(settings::ReadSetting("Kelvane", "Options", "DefaultPW"), stored);

        // The next case calls load() again and needs a program that is not running.
        shell_test::closeProgram();
    }
}

TEST_F(SavedPasswordTest, ASavedLoginWithABadKeyFileIsToldLeftOutAndNotSavedAgain)
{
    const QString keyFile = settings::DefaultKeyFilePath();
    for (const BadKeyFile& bad : BadKeyFiles) {
        SCOPED_TRACE(bad.name);
        QFile::remove(keyFile);
        CKelvaneOptions saved;
        saved.setUserName(QStringLiteral("shipping"));
        saved.setUserPwd(QStringLiteral("shipping"));
        // Saved while the key file is still good, so that the start has a stored password to find.
        saved.SaveLoginCredentials();
        bad.spoil(keyFile);
        const FileState key = stateOf(keyFile);
        const QString stored = settings::ReadSetting("Kelvane", "Options", "UserPW");

        const std::size_t earlier = prompter.prompts().size();
        // Two answers for two messages: one comes before the login dialog opens, the other after
        // the login, when the password would be saved.
        prompter.answer(forms::Answer::OK);
        prompter.answer(forms::Answer::OK);
        onLoginDialog([&](frmLoginForm& dialog) {
            // At this point the first message has been shown and the second has not.
            EXPECT_EQ(prompter.prompts().size(), earlier + 1);
            EXPECT_EQ(dialog.txtUserName->text(), "shipping");
            EXPECT_EQ(dialog.txtPassword->text(), "");
            // The box stays ticked though the password is empty. It asks for the password to be
            // saved again, which leads to the second message.
            EXPECT_TRUE(dialog.chkSavePwd->isChecked());
            typeLogin(dialog, QStringLiteral("shipping"), QStringLiteral("shipping"));
        });
        basGlobals::MainForm().load();

        const QString message = bad.message(keyFile);
        // Skips the messages of earlier cases: with two for each case, the second case starts at
        // index 2. Comparing the lists checks order and number together.
        EXPECT_EQ(prompter.texts().mid(qsizetype(earlier)), QStringList({message + WithoutPassword, message + NotSaved}))
            << prompter.texts().join(u'|').toStdString();
        for (std::size_t i = earlier; i < prompter.prompts().size(); ++i)
            EXPECT_EQ(prompter.prompts()[i].icon, forms::Icon::Exclamation);
        EXPECT_TRUE(basGlobals::MainForm().isVisible());
        EXPECT_EQ(basGlobals::LoginUserName, "shipping");
        // The typed password serves for this session even though it was not saved.
        EXPECT_EQ(basGlobals::LoginPassword, "shipping");
        EXPECT_TRUE(stateOf(keyFile) == key);
        EXPECT_EQ(settings::ReadSetting("Kelvane", "Options", "UserPW"), stored);

        shell_test::closeProgram();
    }
}
