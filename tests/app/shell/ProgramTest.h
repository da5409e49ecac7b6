#pragma once

// A test of the running program: the Clock fixed, the program as a fresh process has it, a
// demo folder with the shared options pointing at it, and every prompt answered from the
// script. Afterwards the program is put back again.

#include "DemoFolder.h"
#include "forms/ScriptedPrompter.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

class frmMain;
class frmShipments;

class ProgramTest : public testing::Test {
protected:
    ProgramTest();
    ~ProgramTest() override;

    // The fixed moment: Wednesday, March 4, 2026, 9:30.
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Start-up, logged in with this account.
    frmMain& startAs(const QString& userName, const QString& password);
    static frmShipments& shipments();

    ScriptedPrompter prompter;
    std::unique_ptr<DemoFolder> demo;
};
