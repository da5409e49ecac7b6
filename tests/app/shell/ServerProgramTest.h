#pragma once

// A test of the running program on a shipments database on the test server: ProgramTest's
// program and prompts, with the demo book on a database of its own on the server
// (ServerBook.h) in place of the demo folder. Test programs using it are added with
// `FIXTURES PgCluster`.

#include "ProgramTest.h"
#include "QtPrinters.h"
#include "ServerBook.h"

#include <memory>
#include <optional>
#include <string>

class ServerProgramTest : public RunningProgramTest {
protected:
    ServerProgramTest();
    // The program signs off before the database is dropped. A test the program ends the
    // process in (EndProgram) fails.
    ~ServerProgramTest() override;

    // Logged in as shipping, who may do everything.
    frmShipments& startShipping();
    // What a test of an account that may not open the database waits for while the engine
    // refuses to sign it in through the server (the file's workgroup signs it in); its
    // password is its name.
    std::optional<std::string> waitingForSignInWithoutEntry(const QString& account) const;
    // For a death test's statement, which is to end the process.
    static void letTheProgramEnd();

    std::unique_ptr<ServerBook> book;
};
