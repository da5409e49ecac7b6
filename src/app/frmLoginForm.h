#pragma once

// The login dialog: proves the user's account against the engine's workgroup file before
// the program touches any data. Cancelling (button, Escape or the close control) ends the
// program.

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmLoginForm : public QDialog {
    Q_OBJECT
public:
    // Loads: the saved login fills the boxes.
    explicit frmLoginForm(QWidget* parent = nullptr);
    ~frmLoginForm() override;

    void reject() override;

    // Controls (objectName = member name)
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QCheckBox* chkSavePwd = nullptr;

private:
    void logIn();
    // The engine's text when the account cannot sign in.
    std::optional<QString> signInFailure(const QString& userName, const QString& password) const;
};
