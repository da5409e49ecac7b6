#pragma once

// A test of the running program: the Clock fixed, the program as a fresh process has it, a
// book to run it on with the shared options pointing at it, and every prompt answered from
// the script. Afterwards the program is put back again. ProgramTest runs it on a demo
// folder, ServerProgramTest (ServerProgramTest.h) on the demo book on the test server.

#include "DemoFolder.h"
#include "forms/ScriptedPrompter.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

class frmMain;
class frmShipments;

// The program's side of such a test, before its book is made.
class RunningProgramTest : public testing::Test {
protected:
    RunningProgramTest();
    ~RunningProgramTest() override;

    // The fixed moment: Wednesday, March 4, 2026, 9:30.
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Start-up, logged in with this account.
    frmMain& startAs(const QString& userName, const QString& password);
    static frmShipments& shipments();

    ScriptedPrompter prompter;
};

class ProgramTest : public RunningProgramTest {
protected:
    ProgramTest();
    // The program lets go of the folder before it goes.
    ~ProgramTest() override;

    std::unique_ptr<DemoFolder> demo;
};
