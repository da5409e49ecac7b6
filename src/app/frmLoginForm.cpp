/*
 * Builds the login dialog in code, fills it from the saved login and tries what the user enters
 * against the engine. The dialog is accepted only after the engine has signed the account in;
 * until then each failure leaves it open for another try. The shared options must exist before it
 * is constructed, because the constructor reads them.
 */
#include "app/frmLoginForm.h"

#include "app/SavedPasswords.h"
#include "app/basGlobals.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Workspace.h"
#include "platform/forms/Prompts.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WaitCursor.h"
#include "session/ErrorReport.h"
#include "settings/CKelvaneOptions.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// Makes a control at its designed place. The measures are in twips, 1440 to the inch, so at 96
// dots per inch 15 of them make a pixel and a left of 240 becomes 16.
template <typename Control>
Control* place(QWidget* parent, const char* name, double left, double top, double width, double height)
{
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    forms::setGeometryTwips(control, left, top, width, height);
    return control;
}

} // namespace

frmLoginForm::frmLoginForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLoginForm"));
    setWindowTitle(QStringLiteral("Please Login"));
    setFixedSize(forms::twipsToPixels(5715, Qt::Horizontal), forms::twipsToPixels(1425, Qt::Vertical));
    // The designed places hold their captions in an 8-point font.
    QFont designedFont = font();
    // Set in pixels so that the text scales with the controls: 165 twips are 11 pixels at 96 dots
    // per inch.
    designedFont.setPixelSize(forms::twipsToPixels(165, Qt::Vertical));
    setFont(designedFont);

    Label1 = place<QLabel>(this, "Label1", 240, 120, 975, 255);
    Label1->setText(QStringLiteral("User Name:"));
    Label2 = place<QLabel>(this, "Label2", 240, 600, 975, 255);
    Label2->setText(QStringLiteral("Password:"));
    txtUserName = place<QLineEdit>(this, "txtUserName", 1320, 120, 2655, 285);
    txtPassword = place<QLineEdit>(this, "txtPassword", 1320, 600, 2655, 285);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    cmdOK = place<QPushButton>(this, "cmdOK", 4320, 120, 1215, 375);
    cmdOK->setText(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = place<QPushButton>(this, "cmdCancel", 4320, 600, 1215, 375);
    cmdCancel->setText(QStringLiteral("Cancel"));
    chkSavePwd = place<QCheckBox>(this, "chkSavePwd", 240, 1080, 3255, 255);
    chkSavePwd->setText(QStringLiteral("Save password."));
    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, chkSavePwd);

    connect(cmdOK, &QPushButton::clicked, this, &frmLoginForm::logIn);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLoginForm::reject);

    // The size is fixed, so this only moves the dialog to the middle of the free screen area.
    // Without a screen it stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

    CKelvaneOptions& options = *basGlobals::SharedOptions;
    // The name and the password are read under separate guards, so trouble with one does not keep
    // the other from being filled in.
    session::reportErrors([&] { txtUserName->setText(options.UserName()); });
    txtPassword->setText(app::readSavedPassword([&] { return options.UserPwd(); }));
    // Ticked when a user name was filled in, whether or not a password came with it.
    chkSavePwd->setChecked(!txtUserName->text().isEmpty());
}

frmLoginForm::~frmLoginForm() = default;

// Cancel, the Escape key and the close button all arrive here. The base class's reject() is not
// called, so leaving the dialog this way goes through EndProgram() alone.
void frmLoginForm::reject() { basGlobals::EndProgram(); }

void frmLoginForm::logIn()
{
    const QString userName = txtUserName->text();
    const QString password = txtPassword->text();
    // Tried before anything is stored, so a mistyped password replaces neither the saved login nor
    // the shared one.
    if (const std::optional<QString> failure = signInFailure(userName, password)) {
        forms::MsgBox(*failure + QStringLiteral("  Please retry."));
        return;
    }
    // An unticked box saves nothing and leaves an earlier saved login as it is. A settings error
    // while saving is told to the user and the login still goes ahead.
    if (chkSavePwd->isChecked()) {
        CKelvaneOptions& options = *basGlobals::SharedOptions;
        options.setUserName(userName);
        options.setUserPwd(password);
        app::saveLoginCredentials(options);
    }
    basGlobals::LoginUserName = userName;
    basGlobals::LoginPassword = password;
    basGlobals::RefreshPending = false;
    accept();
}

// Gives the engine's error text, or nullopt once the account is signed in. Though const, it
// changes the engine: a refused account stays its default until the next try overwrites it.
std::optional<QString> frmLoginForm::signInFailure(const QString& userName, const QString& password) const
{
    // Ends with this function, so logIn() shows its message after the wait is over.
    forms::WaitCursor wait;
    engine::DBEngine& dbEngine = basGlobals::Engine();
    // The account must be in place before signInDefault(), which takes no arguments and signs in
    // with these defaults.
    dbEngine.setDefaultUser(userName);
    dbEngine.setDefaultPassword(password);
    try {
        // The default workspace is signed in here, so the account is not proved again when
        // the first database opens.
        dbEngine.signInDefault();
    } catch (const engine::EngineError& error) {
        return error.text();
    }
    return std::nullopt;
}
