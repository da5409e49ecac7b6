#pragma once

// The one place where errors are reported that the code raising them does not handle. Each
// unit of work (a slot, a step of start-up) runs through reportErrors: an engine or runtime
// error that escapes is shown as "Error <number> - <text>" with the program's title, a
// settings error with its own text, any other standard exception as an unexpected error,
// and the program goes on.

#include "platform/engine/EngineError.h"
#include "platform/runtime/RuntimeError.h"
#include "settings/SettingsError.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace session {

// Shows the message of an error; the installed one is a message box (forms::MsgBox).
using ErrorReporter = std::function<void(const QString& message)>;
// Installs the reporter and returns the one it replaces; an empty one puts back the message box.
ErrorReporter setErrorReporter(ErrorReporter reporter);
void ShowError(const QString& message);

// Runs work; an error it raises is reported and not thrown on. False when it was.
template <typename Work> bool reportErrors(Work&& work)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const engine::EngineError& error) {
        ShowError(error.message());
    } catch (const runtime::RuntimeError& error) {
        ShowError(QStringLiteral("Error %1 - %2").arg(error.number()).arg(error.text()));
    } catch (const settings::SettingsError& error) {
        ShowError(error.text());
    } catch (const std::exception& error) {
        ShowError(QStringLiteral("Unexpected error - %1").arg(QString::fromLocal8Bit(error.what())));
    }
    return false;
}

// The last net, around every event and around start-up as a whole: nothing passes it, not
// even an exception that is no error of the program's or its libraries'. The steps within
// start-up leave such an exception to it.
template <typename Work> bool reportEveryException(Work&& work)
{
    try {
        return reportErrors(std::forward<Work>(work));
    } catch (...) {
        ShowError(QStringLiteral("Unexpected error of an unknown kind."));
    }
    return false;
}

// A slot that runs work through reportErrors, for connecting to a signal.
template <typename Work> auto reportingErrors(Work work)
{
    return [work = std::move(work)] { reportErrors(work); };
}

} // namespace session
