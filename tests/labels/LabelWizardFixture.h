#pragma once

// The label wizard on the demo database, as the frame would open it, with a day of its own
// whose shipments the tests know: O'Hare Tooling ships two open orders (and a canceled one),
// Oakline ships one order of a job the job table lacks, so that its customer id is null.

#include "DemoFolder.h"
#include "forms/ScriptedPrompter.h"
#include "labels/frmPrtSelect.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class LabelWizardTest : public testing::Test {
protected:
    static inline const QDate LabelDay{2031, 3, 14};
    static inline const QString OHare = QStringLiteral("O'Hare Tooling");
    static inline const QString Oakline = QStringLiteral("Oakline Supply");
    static constexpr int OHareId = 501;

    LabelWizardTest();
    ~LabelWizardTest() override;

    // A wizard opened on `day`.
    frmPrtSelect& open(const QDate& day = LabelDay);
    // Clicks the customer of that name in the list.
    void chooseCustomer(const QString& name);
    // The values of one column of a grid, row by row.
    static QStringList column(const forms::DataGrid& grid, int index);
    void click(QWidget* widget);

    ScriptedPrompter prompts;
    DemoFolder demo;
    std::unique_ptr<frmPrtSelect> wizard;
};
