#pragma once

// The one place where errors that no handler traps are reported. Each unit of work (an
// event, a step of start-up) runs through it: an engine or runtime error that escapes is
// shown as "Error <number> - <text>" with the program's title, and the program goes on.

#include "platform/engine/EngineError.h"
#include "platform/runtime/RuntimeError.h"

#include <QString>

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
    }
}

} // namespace app
