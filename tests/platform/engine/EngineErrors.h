#pragma once

#include "platform/engine/EngineError.h"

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
