/*
 * Sets up and clears away the state around each test. The clock is fixed first and the demo made
 * last, because the reset deletes the settings files of both applications.
 */
#include "ProgramTest.h"

#include "ProgramRun.h"
#include "app/basGlobals.h"
#include "platform/runtime/Clock.h"

ProgramTest::ProgramTest()
{
    runtime::Clock::fix(now());
    shell_test::resetProgram();
    demo = std::make_unique<DemoFolder>();
}

ProgramTest::~ProgramTest()
{
    shell_test::resetProgram();
    runtime::Clock::release();
}

QDateTime ProgramTest::now() { return QDateTime(QDate(2026, 3, 4), QTime(9, 30)); }

frmMain& ProgramTest::startAs(const QString& userName, const QString& password)
{
    shell_test::startAs(userName, password);
    return basGlobals::MainForm();
}

frmShipments& ProgramTest::shipments() { return basGlobals::ShipmentsForm(); }
