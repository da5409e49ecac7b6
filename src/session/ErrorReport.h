#pragma once

// The one place where errors are reported that the code raising them does not handle. Each
// unit of work (a slot, a step of start-up, and as the last net an event) runs through
// reportErrors: an engine or runtime error that escapes is shown as "Error <number> - <text>"
// with the program's title, and the program goes on.

#include "platform/engine/EngineError.h"
#include "platform/runtime/RuntimeError.h"

#include <QString>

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
    }
    return false;
}

// A slot that runs work through reportErrors, for connecting to a signal.
template <typename Work> auto reportingErrors(Work work)
{
    return [work = std::move(work)] { reportErrors(work); };
}

} // namespace session
