#pragma once

// Runs the program's start-up inside a test program, and puts the program back as a fresh
// process has it afterwards.

#include <QString>

#include <functional>

class QWidget;
class ScriptedPrompter;
class frmLoginForm;

namespace shell_test {

// No windows, the shared variables at their initial values, the engine without workgroup
// file or default account: the program as it was before start-up, its settings kept.
void closeProgram();
// Closed, and no settings of either application either.
void resetProgram();

// Runs the steps on the login dialog once it shows, inside its modal loop. Steps that
// leave it open fail the test, and the dialog is then closed so that start-up goes on.
void onLoginDialog(std::function<void(frmLoginForm&)> steps);
void typeLogin(frmLoginForm& dialog, const QString& userName, const QString& password);

// The program's start-up, logging in with this account.
void startAs(const QString& userName, const QString& password);

// For death tests: when the process ends, the texts of every prompt it showed go to the
// standard error as "[prompts: first|second]".
void reportPromptsAtExit(const ScriptedPrompter& prompter);

// Saved as screenshotPath(name) (Screenshots.h), to be looked at.
void saveScreenshot(QWidget& widget, const QString& name);

} // namespace shell_test
