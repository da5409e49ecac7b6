#pragma once

// How the shipments window ends the program when the user may not reach the data. It is
// basGlobals::EndProgram unless a test puts in a step of its own, which must leave by
// throwing (the program would end if it returned).

#include <functional>

namespace shipments {

using ProgramEndStep = std::function<void()>;

// An empty step puts back basGlobals::EndProgram.
void setProgramEndStep(ProgramEndStep step);
[[noreturn]] void endProgram();

} // namespace shipments
