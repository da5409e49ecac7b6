// The login dialog: its design, the saved login it opens with, OK with a wrong and a right
// account, and every way of cancelling it.

#include "ProgramRun.h"
#include "ProgramTest.h"
#include "app/basGlobals.h"
#include "app/frmLoginForm.h"
#include "app/frmMain.h"
#include "settings/CKelvaneOptions.h"
#include "settings/SettingsStore.h"
#include "platform/engine/DBEngine.h"
#include "platform/forms/Twips.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>

using forms::twipsToPixels;
using shell_test::onLoginDialog;
using shell_test::typeLogin;

namespace {

// Positions and lengths are converted separately, across and down each with its own scale. At 96
// dots per inch 15 twips make a pixel, so a left edge of 240 becomes 16.
QRect twipsRect(double left, double top, double width, double height)
{
    return {twipsToPixels(left, Qt::Horizontal), twipsToPixels(top, Qt::Vertical),
            twipsToPixels(width, Qt::Horizontal), twipsToPixels(height, Qt::Vertical)};
}

// Stores a login through an options object of its own, so a test sees it only in options that are
// read afterwards. SaveLoginCredentials is the step that writes it; the setters come first.
void saveLogin(const QString& userName, const QString& password)
{
    CKelvaneOptions options;
    options.setUserName(userName);
    options.setUserPwd(password);
    options.SaveLoginCredentials();
}

// Compared as a whole, including the two spaces between the sentences.
const QString WrongAccountMessage = QStringLiteral("Not a valid account name or password.  Please retry.");

} // namespace

using LoginDialogTest = ProgramTest;

TEST_F(LoginDialogTest, HasTheDesignedCaptionControlsAndPlaces)
{
    frmLoginForm dialog(&basGlobals::MainForm());
    EXPECT_EQ(dialog.windowTitle(), "Please Login");

    struct Control {
        const char* name;
        QString caption;
        QRect place;
    };
    const Control controls[] = {
        {"Label1", "User Name:", twipsRect(240, 120, 975, 255)},
        {"Label2", "Password:", twipsRect(240, 600, 975, 255)},
        {"txtUserName", "", twipsRect(1320, 120, 2655, 285)},
        {"txtPassword", "", twipsRect(1320, 600, 2655, 285)},
        {"cmdOK", "OK", twipsRect(4320, 120, 1215, 375)},
        {"cmdCancel", "Cancel", twipsRect(4320, 600, 1215, 375)},
        {"chkSavePwd", "Save password.", twipsRect(240, 1080, 3255, 255)},
    };
    for (const Control& control : controls) {
        SCOPED_TRACE(control.name);
        // The controls are found by object name, so a renamed control fails the check that follows
        // instead of being used as a null pointer.
        const QWidget* widget = dialog.findChild<QWidget*>(QString::fromLatin1(control.name));
        ASSERT_NE(widget, nullptr);
        // Labels, line edits, buttons and check boxes all have a text property, so one line can
        // check the four kinds.
        EXPECT_EQ(widget->property("text").toString(), control.caption);
        EXPECT_EQ(widget->geometry(), control.place);
    }
    EXPECT_TRUE(dialog.cmdOK->isDefault());
    // A label's size hint is the room its text needs; a hint wider than the label would mean a
    // caption cut off.
    for (const QWidget* caption : {static_cast<QWidget*>(dialog.Label1), static_cast<QWidget*>(dialog.Label2)})
        EXPECT_LE(caption->sizeHint().width(), caption->width()) << caption->objectName().toStdString();
}

TEST_F(LoginDialogTest, IsAFixedDialogWithoutMinimizeOrMaximizeCenteredOnTheScreen)
{
    frmLoginForm dialog(&basGlobals::MainForm());
    const QSize clientArea(twipsToPixels(5715, Qt::Horizontal), twipsToPixels(1425, Qt::Vertical));
    // Equal minimum and maximum sizes are what make the dialog fixed.
    EXPECT_EQ(dialog.minimumSize(), clientArea);
    EXPECT_EQ(dialog.maximumSize(), clientArea);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);

    // The position is checked after showing, when the dialog has its final place on the screen.
    dialog.show();
    const QPoint screenCenter = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Two pixels in all, across and down together, are allowed for halves lost when the centers
    // are rounded.
    EXPECT_LE((dialog.geometry().center() - screenCenter).manhattanLength(), 2);
    dialog.hide();
}

TEST_F(LoginDialogTest, TabsFromUserNameToPasswordOkCancelAndTheCheckBox)
{
    frmLoginForm dialog(&basGlobals::MainForm());
    QStringList order;
    QWidget* widget = dialog.txtUserName;
    // The focus chain is a ring, so the walk starts at the user name and ends when it comes round
    // again. The loop tests at its end because the starting widget would otherwise stop it at
    // once.
    do {
        // The chain also holds widgets the Tab key passes over, such as the labels; these are left
        // out of the list.
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != dialog.txtUserName);
    EXPECT_EQ(order, QStringList({"txtUserName", "txtPassword", "cmdOK", "cmdCancel", "chkSavePwd"}));
}

TEST_F(LoginDialogTest, ShowsAStarForEveryCharacterOfThePassword)
{
    frmLoginForm dialog(&basGlobals::MainForm());
    dialog.txtPassword->setText(QStringLiteral("shipping"));
    // Eight letters give eight stars; displayText returns what is drawn, while text would return
    // the password.
    EXPECT_EQ(dialog.txtPassword->displayText(), "********");
}

TEST_F(LoginDialogTest, OpensWithTheSavedLogin)
{
    struct Case {
        QString savedUserName;
        QString savedPassword;
        bool savePasswordChecked;
    };
    // The check box follows the saved user name, not the password: a name without a password
    // checks it, and a password without a name does not.
    const Case cases[] = {
        {"shipping", "shipping", true},
        {"", "", false},
        {"", "secret", false},   // a saved password alone
        {"sales", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedUserName.toStdString() + "/" + c.savedPassword.toStdString());
        saveLogin(c.savedUserName, c.savedPassword);
        // The shared options are replaced after the login is saved and before the dialog is made,
        // so the dialog opens with this round's values.
        basGlobals::SharedOptions = std::make_unique<CKelvaneOptions>();
        frmLoginForm dialog(&basGlobals::MainForm());
        EXPECT_EQ(dialog.txtUserName->text(), c.savedUserName);
        EXPECT_EQ(dialog.txtPassword->text(), c.savedPassword);
        EXPECT_EQ(dialog.chkSavePwd->isChecked(), c.savePasswordChecked);
    }
}

TEST_F(LoginDialogTest, AWrongPasswordIsRefusedWordForWordAndTheDialogStaysFilledIn)
{
    // One answer is enough for the whole test, since only the first of the two logins brings up a
    // message.
    prompter.answer(forms::Answer::OK);
    // The steps are handed over here and run later, while load below has the dialog open.
    onLoginDialog([this](frmLoginForm& dialog) {
        typeLogin(dialog, QStringLiteral("shipping"), QStringLiteral("wrong"));
        // Stops here when there is no prompt, because front on an empty list is undefined.
        ASSERT_EQ(prompter.prompts().size(), 1u);
        const ScriptedPrompter::Prompt& shown = prompter.prompts().front();
        EXPECT_EQ(shown.text, WrongAccountMessage);
        EXPECT_EQ(shown.title, "Tarvelo");
        EXPECT_EQ(shown.buttons, forms::Buttons::OK);
        EXPECT_EQ(shown.icon, forms::Icon::None);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.txtUserName->text(), "shipping");
        EXPECT_EQ(dialog.txtPassword->text(), "wrong");
        // The failed entries stay the engine's default account.
        EXPECT_EQ(basGlobals::Engine().DefaultUser(), "shipping");
        // The engine already holds the failed name, but the program's own login name stays empty
        // until a login succeeds.
        EXPECT_TRUE(basGlobals::LoginUserName.isEmpty());

        // The second attempt uses the same dialog, which shows that a refusal leaves it working;
        // its success lets load go on.
        typeLogin(dialog, QStringLiteral("shipping"), QStringLiteral("shipping"));
    });
    basGlobals::MainForm().load();

    // Still one prompt after load returns, so the right account was accepted without a message.
    EXPECT_EQ(prompter.prompts().size(), 1u);
    EXPECT_EQ(basGlobals::LoginUserName, "shipping");
    EXPECT_EQ(basGlobals::LoginPassword, "shipping");
    EXPECT_TRUE(basGlobals::MainForm().isVisible());
}

TEST_F(LoginDialogTest, EnterLogsInWithTheSavedLogin)
{
    saveLogin(QStringLiteral("shipping"), QStringLiteral("shipping"));
    onLoginDialog([](frmLoginForm& dialog) {
        shell_test::saveScreenshot(dialog, QStringLiteral("login-dialog"));
        // Return in a text field presses the dialog's default button, which is OK, so the saved
        // login is used without typing.
        QTest::keyClick(dialog.txtUserName, Qt::Key_Return);
    });
    basGlobals::MainForm().load();

    EXPECT_EQ(basGlobals::LoginUserName, "shipping");
    EXPECT_TRUE(basGlobals::MainForm().isVisible());
}

TEST_F(LoginDialogTest, SavePasswordKeepsTheLoginSealed)
{
    onLoginDialog([](frmLoginForm& dialog) {
        dialog.chkSavePwd->setChecked(true);
        typeLogin(dialog, QStringLiteral("sales"), QStringLiteral("sales"));
    });
    basGlobals::MainForm().load();

    // A new options object reads the login back from the store, so the values cannot come from the
    // memory of the running program.
    CKelvaneOptions stored;
    EXPECT_EQ(stored.UserName(), "sales");
    EXPECT_EQ(stored.UserPwd(), "sales");
    // Read past the options class, to see the password as it is stored: something must be there,
    // and it must not contain the plain text.
    const QString storedForm = settings::ReadSetting("Kelvane", "Options", "UserPW");
    EXPECT_FALSE(storedForm.isEmpty());
    EXPECT_FALSE(storedForm.contains("sales"));
}

TEST_F(LoginDialogTest, UncheckingSavePasswordKeepsTheEarlierSavedLogin)
{
    saveLogin(QStringLiteral("shipping"), QStringLiteral("shipping"));
    onLoginDialog([](frmLoginForm& dialog) {
        // Without the check mark the login typed next serves this session alone; the one saved
        // above must still be stored afterwards.
        dialog.chkSavePwd->setChecked(false);
        typeLogin(dialog, QStringLiteral("sales"), QStringLiteral("sales"));
    });
    basGlobals::MainForm().load();

    // The session has the new account while the store, read below through new options, keeps the
    // earlier one.
    EXPECT_EQ(basGlobals::LoginUserName, "sales");
    CKelvaneOptions stored;
    EXPECT_EQ(stored.UserName(), "shipping");
    EXPECT_EQ(stored.UserPwd(), "shipping");
}

// Cancelling ends the whole process, so these tests need GoogleTest's death tests, which run the
// statement in a child process. The "DeathTest" ending of the name makes GoogleTest run the suite
// before ordinary ones.
class LoginDeathTest : public ProgramTest {
protected:
    // The threadsafe style starts the test program anew for the child instead of going on from a
    // bare fork, which matters when Qt may have threads running. It is set in the constructor,
    // before the test body starts a child.
    LoginDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(LoginDeathTest, CancelButtonEscapeAndTheCloseControlEndTheProgram)
{
    // Three ways out of the dialog: its button, the Escape key and closing the window. Each must
    // end in the same way.
    const std::function<void(frmLoginForm&)> cancellations[] = {
        [](frmLoginForm& dialog) { QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton); },
        [](frmLoginForm& dialog) { QTest::keyClick(dialog.txtUserName, Qt::Key_Escape); },
        [](frmLoginForm& dialog) { dialog.close(); },
    };
    for (const auto& cancel : cancellations) {
        // The program ends in the child, so the loop goes on here with the next way. Exit code 0
        // and an empty prompt list mean an orderly end without a message or question.
        EXPECT_EXIT(
            {
                shell_test::reportPromptsAtExit(prompter);
                onLoginDialog(cancel);
                basGlobals::MainForm().load();
            },
            testing::ExitedWithCode(0), "\\[prompts: \\]");
    }
}

TEST_F(LoginDeathTest, CancelAfterAFailedOkEndsTheProgram)
{
    // The one queued answer belongs to the refusal of the wrong account. The expected output lists
    // that message alone, so cancelling afterwards asks nothing more.
    EXPECT_EXIT(
        {
            shell_test::reportPromptsAtExit(prompter);
            prompter.answer(forms::Answer::OK);
            onLoginDialog([](frmLoginForm& dialog) {
                typeLogin(dialog, QStringLiteral("nobody"), QStringLiteral("secret"));
                // The failed OK has left the dialog open, so the cancel button can still be
                // pressed in the same run.
                QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
            });
            basGlobals::MainForm().load();
        },
        testing::ExitedWithCode(0),
        "\\[prompts: Not a valid account name or password\\.  Please retry\\.\\]");
}
