/*
 * Holds the one replaceable function that shows error messages, a message box until another is
 * installed.
 */
#include "session/ErrorReport.h"

#include "platform/forms/Prompts.h"

namespace session {
namespace {

void showInMessageBox(const QString& message) { forms::MsgBox(message); }

ErrorReporter& installedReporter()
{
    // Created on first use, so it is ready however early an error is reported.
    static ErrorReporter reporter = showInMessageBox;
    return reporter;
}

} // namespace

ErrorReporter setErrorReporter(ErrorReporter reporter)
{
    return std::exchange(installedReporter(), reporter ? std::move(reporter) : ErrorReporter(showInMessageBox));
}

void ShowError(const QString& message) { installedReporter()(message); }

} // namespace session
