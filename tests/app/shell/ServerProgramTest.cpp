#include "ServerProgramTest.h"

#include "ProgramRun.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The program ends the process with exit code 0 (basGlobals::EndProgram), which would
// pass a test it ends in the middle: such an end fails it instead.
bool testRunning = false;

void failWhenEndedDuringATest()
{
    if (testRunning) {
        std::fputs("The program ended the process in the middle of the test.\n", stderr);
        std::_Exit(EXIT_FAILURE);
    }
}

} // namespace

ServerProgramTest::ServerProgramTest() : book(std::make_unique<ServerBook>())
{
    [[maybe_unused]] static const int registered = std::atexit(failWhenEndedDuringATest);
    testRunning = true;
}

ServerProgramTest::~ServerProgramTest()
{
    testRunning = false;
    shell_test::closeProgram();
}

frmShipments& ServerProgramTest::startShipping()
{
    startAs(QStringLiteral("shipping"), QStringLiteral("shipping"));
    return shipments();
}

void ServerProgramTest::letTheProgramEnd() { testRunning = false; }

