#pragma once

// A test of the running program on a shipments database on the test server: ProgramTest's
// program and prompts, with the demo book on a database of its own on the server
// (ServerBook.h) in place of the demo folder. Test programs using it are added with
// `FIXTURES PgCluster`.

#include "ProgramTest.h"
#include "QtPrinters.h"
#include "ServerBook.h"

#include <memory>
#include <string>

class ServerProgramTest : public RunningProgramTest {
protected:
    ServerProgramTest();
    // The program signs off before the database is dropped. A test the program ends the
    // process in (EndProgram) fails.
    ~ServerProgramTest() override;

    // Logged in as shipping, who may do everything.
    frmShipments& startShipping();
    // For a death test's statement, which is to end the process.
    static void letTheProgramEnd();

    std::unique_ptr<ServerBook> book;
};
