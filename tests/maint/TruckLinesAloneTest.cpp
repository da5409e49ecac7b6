// The truck lines window without the frame: the help of the column under the cursor and a
// list that may have changed are told through its signals. The test program links the
// maintenance windows' library alone.

#include "DemoFolder.h"
#include "forms/GridInput.h"
#include "forms/ScriptedPrompter.h"
#include "maint/frmTruckLines.h"
#include "platform/engine/DBEngine.h"
#include "platform/forms/DataGrid.h"
#include "session/basGlobals.h"
#include "settings/CKelvaneOptions.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString AbbreviationHelp = QStringLiteral("Enter a short (3 or 4 letter) abbreviation for this truck line.");
const QString NameHelp = QStringLiteral("Enter the full name of the truck line plus any payment modifiers, e.g. /Collect.");

// The shared state the window uses, as the frame would have set it up for an account.
class TruckLinesAloneTest : public testing::Test {
protected:
    void openAs(const QString& account)
    {
        basGlobals::SharedOptions = std::make_unique<CKelvaneOptions>();
        engine::DBEngine& dbEngine = basGlobals::Engine();
        dbEngine.setSystemDB(demo.workgroupPath());
        dbEngine.setDefaultUser(account);
        dbEngine.setDefaultPassword(account);
        form = std::make_unique<frmTruckLines>();
        form->openTruckLines();
        form->show();
    }
    ~TruckLinesAloneTest() override
    {
        form.reset();
        basGlobals::Engine().Close();
        basGlobals::SharedOptions.reset();
    }

    ScriptedPrompter prompts;
    DemoFolder demo;
    std::unique_ptr<frmTruckLines> form;
};

} // namespace

TEST_F(TruckLinesAloneTest, TellsTheHelpOfTheColumnUnderTheCursor)
{
    openAs(QStringLiteral("shipping"));
    QSignalSpy help(form.get(), &frmTruckLines::fieldHelpShown);
    clickCell(*form->TDBGrid1, 1, 1);
    clickCell(*form->TDBGrid1, 2, 0);
    form->showColumnHelp();
    ASSERT_EQ(help.count(), 3);
    EXPECT_EQ(help.at(0).at(0).toString(), NameHelp);
    EXPECT_EQ(help.at(1).at(0).toString(), AbbreviationHelp);
    EXPECT_EQ(help.at(2).at(0).toString(), AbbreviationHelp);
}

TEST_F(TruckLinesAloneTest, ClosingTellsTheListMayHaveChangedOnceItsRowsAreWritten)
{
    struct Case {
        const char* name;
        bool otherUserFirst;   // another user changes the row before this one is written
        bool closed;
        QString stored;
    };
    const Case cases[] = {
        {"row written", false, true, "Zephyr Freight"},
        {"row refused", true, false, "Theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openAs(QStringLiteral("shipping"));
        if (c.otherUserFirst)
            prompts.answer(forms::Answer::OK);   // the engine's refusal, shown by the data source
        QSignalSpy changed(form.get(), &frmTruckLines::truckLinesChanged);
        clickCell(*form->TDBGrid1, 1, 1);
        ASSERT_TRUE(form->TDBGrid1->setCellValue(1, QStringLiteral("Zephyr Freight")));
        if (c.otherUserFirst)
            demo.execute(QStringLiteral("UPDATE TruckLines SET TruckLineName = 'Theirs' WHERE TruckLineAbbr = 'ABF'"));

        EXPECT_EQ(form->close(), c.closed);
        EXPECT_EQ(changed.count(), c.closed ? 1 : 0);
        EXPECT_EQ(demo.lookUp(QStringLiteral("SELECT TruckLineName FROM TruckLines WHERE TruckLineAbbr = 'ABF'")).toString(),
                  c.stored);
        form.reset();
        basGlobals::Engine().Close();
    }
}
