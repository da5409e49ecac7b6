#pragma once

#include "platform/engine/EngineError.h"

#include <QString>

#include <functional>

// The engine error number an action raises, 0 when it raises none.
inline int engineErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const engine::EngineError& error) {
        return error.number();
    }
    return 0;
}

// The error of an action as its number and text, "3033 No permission ..."; empty when it
// was done.
inline QString outcomeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const engine::EngineError& error) {
        return QStringLiteral("%1 %2").arg(error.number()).arg(error.text());
    }
    return {};
}

// The outcome of a refused action (3033) in these words.
inline QString refusal(const char* words) { return QStringLiteral("3033 ") + QString::fromUtf8(words); }
