// The program on a shipments database on the server: the login dialog's account and
// password go to the server, a wrong one is refused in the words the file's workgroup
// uses, and start-up flags the late shipments there and ends on the server's shipments of
// today, read-only for an account that may only read; an account that may open nothing
// is told so once, as on the file, and the program ends.

#include "ProgramRun.h"
#include "ServerProgramTest.h"
#include "app/basGlobals.h"
#include "app/frmLoginForm.h"
#include "app/frmMain.h"
#include "shipments/frmShipments.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using ServerLoginTest = ServerProgramTest;

// The expected captions name a fixed day, so these tests rely on the program's today being March
// 4, 2026; the dates of the rows inserted below are chosen around it.
const QString TodaysCaption = QStringLiteral("Shipments for Wednesday, March 4, 2026");

// The accounts the program's sessions on the database are signed in as, once each.
QStringList signedInRoles(const ServerBook& book)
{
    QStringList roles;
    for (const QString& session : book.programSessions()) {
        // The account is the part of a session's text before the first '|', in the form
        // database/account, which is why the tests compare it with the database name plus
        // "/shipping".
        const QString role = session.section(u'|', 0, 0);
        // Several connections of one account count once, while a session under a second account
        // adds an entry and makes the one-element comparisons in the tests fail.
        if (!roles.contains(role))
            roles << role;
    }
    return roles;
}

} // namespace

TEST_F(ServerLoginTest, TheLoginSignsInToTheServerAsTheAccountTyped)
{
    frmMain& frame = startAs(QStringLiteral("shipping"), QStringLiteral("shipping"));

    EXPECT_TRUE(prompter.prompts().empty()) << prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(basGlobals::LoginUserName, "shipping");
    EXPECT_EQ(shipments().windowTitle(), TodaysCaption);
    EXPECT_EQ(signedInRoles(*book), QStringList{book->database() + QStringLiteral("/shipping")});
    shell_test::saveScreenshot(frame, QStringLiteral("server-frame-at-start-up"));
}

TEST_F(ServerLoginTest, AWrongAccountOrPasswordIsRefusedInTheFilesWordsAndTheDialogStays)
{
    struct Attempt {
        QString userName;
        QString password;
    };
    // The cases are a known account with a wrong password, the same with an empty one, an unknown
    // account, and both fields empty; all must get the same message, so it does not tell which
    // part was wrong.
    const Attempt refused[] = {
        {QStringLiteral("shipping"), QStringLiteral("wrong")},
        {QStringLiteral("shipping"), QString()},
        {QStringLiteral("nobody"), QStringLiteral("secret")},
        {QString(), QString()},
    };
    // One OK is queued for each refusal, four in all, before the dialog opens, because the prompts
    // come up while the steps below are typing.
    for (size_t i = 0; i < std::size(refused); ++i)
        prompter.answer(forms::Answer::OK);
    // These steps are only handed over here and run during load() below, so the locals they
    // capture by reference must live until it returns.
    shell_test::onLoginDialog([&](frmLoginForm& dialog) {
        for (const Attempt& attempt : refused) {
            SCOPED_TRACE((attempt.userName + u'/' + attempt.password).toStdString());
            const size_t before = prompter.prompts().size();
            shell_test::typeLogin(dialog, attempt.userName, attempt.password);
            // A failed ASSERT leaves only this lambda, not the test; it stands before back(),
            // which must not be called on an empty list.
            ASSERT_EQ(prompter.prompts().size(), before + 1);
            const ScriptedPrompter::Prompt& shown = prompter.prompts().back();
            EXPECT_EQ(shown.text, "Not a valid account name or password.  Please retry.");
            EXPECT_EQ(shown.title, "Tarvelo");
            EXPECT_EQ(shown.buttons, forms::Buttons::OK);
            EXPECT_EQ(shown.icon, forms::Icon::None);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.txtUserName->text(), attempt.userName);
            EXPECT_EQ(dialog.txtPassword->text(), attempt.password);
            EXPECT_TRUE(basGlobals::LoginUserName.isEmpty());
        }
        shell_test::typeLogin(dialog, QStringLiteral("shipping"), QStringLiteral("shipping"));
    });
    basGlobals::MainForm().load();

    // Four refusals give four prompts, so the valid login at the end added none.
    EXPECT_EQ(prompter.prompts().size(), std::size(refused));
    EXPECT_EQ(basGlobals::LoginUserName, "shipping");
    EXPECT_TRUE(basGlobals::MainForm().isVisible());
    EXPECT_EQ(signedInRoles(*book), QStringList{book->database() + QStringLiteral("/shipping")});
}

TEST_F(ServerLoginTest, StartUpFlagsTheShipmentsThatAreLateNowOnTheServer)
{
    const QString insert = QStringLiteral(
        "INSERT INTO \"Shipments\" (\"WorkOrder\", \"Customer\", \"ReqShipDate\", \"Late\", \"Canceled\", \"OKToShip\") "
        "VALUES ($1, 'Test', $2, 0, 0, -1)");
    // With today at March 4, the row due March 2 is late and the one due March 4 is not yet. Both
    // start with Late at 0, so a -1 afterwards was written by the start-up.
    book->execute(insert, {QStringLiteral("W-LATE"), QDate(2026, 3, 2).startOfDay()});
    book->execute(insert, {QStringLiteral("W-DUE"), QDate(2026, 3, 4).startOfDay()});

    // The rows must exist before this call, since the flagging is part of start-up.
    startAs(QStringLiteral("shipping"), QStringLiteral("shipping"));

    EXPECT_TRUE(prompter.prompts().empty()) << prompter.texts().join('\n').toStdString();
    const QString late = QStringLiteral("SELECT \"Late\" FROM \"Shipments\" WHERE \"WorkOrder\" = $1");
    EXPECT_EQ(book->lookUp(late, {QStringLiteral("W-LATE")}).toInt(), -1);
    EXPECT_EQ(book->lookUp(late, {QStringLiteral("W-DUE")}).toInt(), 0);
}

TEST_F(ServerLoginTest, AnAccountThatMayOnlyReadGetsTheServersRowsReadOnlyAndFlagsNothing)
{
    // An overdue row like the one start-up flags for "shipping", so a Late still at 0 below shows
    // that the reading account's start-up wrote nothing.
    book->execute(QStringLiteral("INSERT INTO \"Shipments\" (\"WorkOrder\", \"ReqShipDate\", \"Late\", \"Canceled\", \"OKToShip\") "
                                 "VALUES ('OVERDUE', $1, 0, 0, -1)"),
                  {QDate(2026, 3, 2).startOfDay()});

    frmMain& frame = startAs(QStringLiteral("sales"), QStringLiteral("sales"));

    EXPECT_TRUE(prompter.prompts().empty()) << prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(shipments().windowTitle(), TodaysCaption + QStringLiteral(" (Read Only)"));
    EXPECT_FALSE(shipments().cmdMove->isEnabled());
    EXPECT_EQ(book->lookUp(QStringLiteral("SELECT \"Late\" FROM \"Shipments\" WHERE \"WorkOrder\" = 'OVERDUE'")).toInt(), 0);
    EXPECT_EQ(signedInRoles(*book), QStringList{book->database() + QStringLiteral("/sales")});
}

class ServerLoginDeathTest : public ServerProgramTest {
protected:
    // The threadsafe style runs the test program anew for the child process instead of continuing
    // a forked copy; it is set in the constructor, ahead of SetUp and the test body.
    ServerLoginDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ServerLoginDeathTest, AnAccountThatMayOpenNothingIsToldOnceAndTheProgramEnds)
{
    // The block runs in the child process, whose prompts the parent cannot inspect, so they are
    // reported on its error output for the pattern to match. The report and the OK are set up
    // before startAs, because the process ends inside that call. The pattern's closing bracket
    // directly after the message rules out a second prompt.
    EXPECT_EXIT(
        {
            letTheProgramEnd();
            shell_test::reportPromptsAtExit(prompter);
            prompter.answer(forms::Answer::OK);
            startAs(QStringLiteral("visitor"), QStringLiteral("visitor"));
        },
        testing::ExitedWithCode(0),
        "\\[prompts: You do not have permission to access this database\\.  This program will now terminate\\.\\]");
}
