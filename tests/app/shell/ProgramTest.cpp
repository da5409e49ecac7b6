/*
 * Fixes the Clock before the program is reset and releases it only after the closing reset, so
 * both resets run at the test's fixed moment.
 */
#include "ProgramTest.h"

#include "ProgramRun.h"
#include "app/basGlobals.h"
#include "platform/runtime/Clock.h"

RunningProgramTest::RunningProgramTest()
{
    runtime::Clock::fix(now());
    shell_test::resetProgram();
}

RunningProgramTest::~RunningProgramTest()
{
    shell_test::resetProgram();
    runtime::Clock::release();
}

QDateTime RunningProgramTest::now() { return QDateTime(QDate(2026, 3, 4), QTime(9, 30)); }

frmMain& RunningProgramTest::startAs(const QString& userName, const QString& password)
{
    shell_test::startAs(userName, password);
    return basGlobals::MainForm();
}

frmShipments& RunningProgramTest::shipments() { return basGlobals::ShipmentsForm(); }

ProgramTest::ProgramTest() : demo(std::make_unique<DemoFolder>()) {}

// This body runs before the member demo is destroyed, so the folder still exists while the program
// closes.
ProgramTest::~ProgramTest() { shell_test::closeProgram(); }
