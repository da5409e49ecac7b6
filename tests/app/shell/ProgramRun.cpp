/*
 * Drives the program's start-up from inside a test and takes the program down again. The login
 * dialog blocks in its own modal loop, so whatever is to happen in it must be arranged beforehand:
 * an event filter on the application waits for the dialog, then runs the given steps from within
 * that loop. Closing the program also clears away a filter that was never used.
 */
#include "ProgramRun.h"
#include "Screenshots.h"

#include "app/basGlobals.h"
#include "forms/ScriptedPrompter.h"
#include "app/frmLoginForm.h"
#include "app/frmMain.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace shell_test {

namespace {

const QString WatchName = QStringLiteral("loginDialogWatch");

// Watches for the login dialog's showing and then hands it to the steps.
class LoginDialogWatch final : public QObject {
public:
    explicit LoginDialogWatch(std::function<void(frmLoginForm&)> steps)
        : QObject(qApp)
        , steps_(std::move(steps))
    {
        setObjectName(WatchName);
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<frmLoginForm*>(watched);
        if (dialog && event->type() == QEvent::Show) {
            // Only the first showing counts; the steps must not run twice.
            qApp->removeEventFilter(this);
            // Queued, so the steps run after the show event is dealt with, from the dialog's event
            // loop. With the dialog as context, the call is dropped if the dialog is destroyed
            // first.
            QTimer::singleShot(0, dialog, [this, dialog] { run(*dialog); });
        }
        return false;
    }

private:
    void run(frmLoginForm& dialog)
    {
        steps_(dialog);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the login dialog stayed open";
            dialog.done(QDialog::Rejected);
        }
        deleteLater();
    }

    std::function<void(frmLoginForm&)> steps_;
};

} // namespace

void closeProgram()
{
    // A watch whose dialog never showed must not act in the next test.
    qDeleteAll(qApp->findChildren<QObject*>(WatchName, Qt::FindDirectChildrenOnly));
    basGlobals::CloseProgram();
}

void resetProgram()
{
    closeProgram();
    for (const char* application : {"Tarvelo", "Kelvane"})
        QFile::remove(settings::SettingsFilePath(QString::fromLatin1(application)));
}

void onLoginDialog(std::function<void(frmLoginForm&)> steps)
{
    new LoginDialogWatch(std::move(steps));
}

void typeLogin(frmLoginForm& dialog, const QString& userName, const QString& password)
{
    dialog.txtUserName->setText(userName);
    dialog.txtPassword->setText(password);
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
}

void startAs(const QString& userName, const QString& password)
{
    // Must come before load(), which doesn't return until the login is over. The lambda holds
    // copies of the name and password.
    onLoginDialog([=](frmLoginForm& dialog) { typeLogin(dialog, userName, password); });
    basGlobals::MainForm().load();
}

void reportPromptsAtExit(const ScriptedPrompter& prompter)
{
    // atexit takes a plain function, which can't capture anything, so the prompter is reached
    // through a static pointer. It must still exist when the process ends.
    static const ScriptedPrompter* reported = nullptr;
    reported = &prompter;
    std::atexit([] { std::fprintf(stderr, "[prompts: %s]\n", qPrintable(reported->texts().join(u'|'))); });
}

void saveScreenshot(QWidget& widget, const QString& name)
{
    EXPECT_TRUE(widget.grab().save(screenshotPath(name)));
}

} // namespace shell_test
