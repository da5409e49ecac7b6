/*
 * Ends the program through one replaceable step kept in a function-local static; when none is set,
 * or the step returns, basGlobals::EndProgram runs.
 */
#include "shipments/ProgramEnd.h"

#include "session/basGlobals.h"

namespace shipments {
namespace {

ProgramEndStep& replacedStep()
{
    static ProgramEndStep step;
    return step;
}

} // namespace

void setProgramEndStep(ProgramEndStep step) { replacedStep() = std::move(step); }

void endProgram()
{
    if (const ProgramEndStep& step = replacedStep())
        step();
    basGlobals::EndProgram();
}

} // namespace shipments
