#pragma once

// The one place where errors that no handler traps are reported. Each unit of work (an
// event, a step of start-up) runs through it: an engine or runtime error that escapes is
// shown as "Error <number> - <text>" with the program's title, a settings error with its
// own text, any other standard exception as an unexpected error, and the program goes on.

#include "platform/engine/EngineError.h"
#include "platform/runtime/RuntimeError.h"
#include "settings/SettingsError.h"

#include <QString>

#include <exception>

namespace app {

void ShowUntrappedError(const QString& message);

template <typename Work> void reportUntrappedErrors(Work&& work)
{
    try {
        work();
    } catch (const engine::EngineError& error) {
        ShowUntrappedError(error.message());
    } catch (const runtime::RuntimeError& error) {
        ShowUntrappedError(QStringLiteral("Error %1 - %2").arg(error.number()).arg(error.text()));
    } catch (const settings::SettingsError& error) {
        ShowUntrappedError(error.text());
    } catch (const std::exception& error) {
        ShowUntrappedError(QStringLiteral("Unexpected error - %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

// The last net, around every event and around start-up as a whole: nothing passes it, not
// even an exception that is no error of the program's or its libraries'. The steps within
// start-up leave such an exception to it.
template <typename Work> void reportEveryException(Work&& work)
{
    try {
        reportUntrappedErrors(work);
    } catch (...) {
        ShowUntrappedError(QStringLiteral("Unexpected error of an unknown kind."));
    }
}

} // namespace app
