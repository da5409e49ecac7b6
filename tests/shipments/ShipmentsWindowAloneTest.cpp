// The shipments window without the frame: it shows the view it is told to show, and asks for
// the view again, offers its commands and tells its Edit-menu state and field help only
// through its signals. The test program links the shipments library alone.

#include "DemoFolder.h"
#include "forms/ScriptedPrompter.h"
#include "platform/engine/DBEngine.h"
#include "platform/runtime/Clock.h"
#include "session/basGlobals.h"
#include "settings/CKelvaneOptions.h"
#include "shipments/frmShipments.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixed clock and the views share this day, so the captions can be compared as literal texts.
const QDate Wednesday(2026, 3, 4);

// The shared state a window uses, as the frame would have set it up for "shipping".
class ShipmentsWindowAloneTest : public testing::Test {
protected:
    // The order matters: the clock is fixed before anything can read the date, and the options and
    // the engine's workgroup and account are set before the window loads, because loading already
    // uses the database.
    ShipmentsWindowAloneTest()
    {
        runtime::Clock::fix(QDateTime(Wednesday, QTime(9, 30)));
        demo = std::make_unique<DemoFolder>();
        basGlobals::SharedOptions = std::make_unique<CKelvaneOptions>();
        engine::DBEngine& dbEngine = basGlobals::Engine();
        dbEngine.setSystemDB(demo->workgroupPath());
        dbEngine.setDefaultUser(QStringLiteral("shipping"));
        dbEngine.setDefaultPassword(QStringLiteral("shipping"));
        form = std::make_unique<frmShipments>();
        form->load();
    }
    // Takes things down in reverse: the window goes first, as it still uses the engine and
    // options, and the clock is released last so that no step sees the real time.
    ~ShipmentsWindowAloneTest() override
    {
        form.reset();
        basGlobals::Engine().Close();
        basGlobals::SharedOptions.reset();
        runtime::Clock::release();
    }

    ScriptedPrompter prompts;
    std::unique_ptr<DemoFolder> demo;
    std::unique_ptr<frmShipments> form;
};

} // namespace

TEST_F(ShipmentsWindowAloneTest, ShowsTheViewOfATabForADayAndNamesItsDeleteCommand)
{
    // The deletion is named in two places, on the window's own button and in a signal for whoever
    // owns the menu.
    struct Case {
        int tab;
        QDate day;
        QString caption;
        QString deleteButton;
        QString deleteMenu;
    };
    const Case cases[] = {
        {1, Wednesday, "Shipments for Wednesday, March 4, 2026", "&Cancel Ship", "Cancel Shipment"},
        {6, Wednesday.addDays(1), "Orders Canceled on Thursday, March 5, 2026", "&Delete", "Delete Canceled Shipment"},
        {2, Wednesday.addDays(-1), "All Shipments for Tuesday, March 3, 2026", "&Cancel Ship", "Cancel Shipment"},
    };
    // The cases go from tab 1 to 6 and back to 2, so the delete command is renamed both ways. The
    // spies are made anew for each case and count only its own signals.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        QSignalSpy named(form.get(), &frmShipments::deleteCommandNamed);
        QSignalSpy asked(form.get(), &frmShipments::refreshRequested);
        form->ShowView(c.tab, c.day);
        EXPECT_EQ(form->windowTitle(), c.caption);
        EXPECT_EQ(form->SelectedTab(), c.tab);
        EXPECT_EQ(form->cmdDelete->text(), c.deleteButton);
        ASSERT_EQ(named.count(), 1);
        EXPECT_EQ(named.at(0).at(0).toString(), c.deleteMenu);
        EXPECT_EQ(asked.count(), 0);   // the tab follows the view without asking for another
    }
}

TEST_F(ShipmentsWindowAloneTest, AsksForItsViewWhenTheUserWantsAnother)
{
    form->ShowView(1, Wednesday);
    QSignalSpy asked(form.get(), &frmShipments::refreshRequested);
    // The button and the tab each add one request, so the count goes from 1 to 2.
    QTest::mouseClick(form->cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
    // Index 3 is tab 4. Changing the tab only asks for a view; with no one calling ShowView, the
    // title stays on the first one.
    form->tsTab->setCurrentIndex(3);
    EXPECT_EQ(asked.count(), 2);
    EXPECT_EQ(form->windowTitle(), "Shipments for Wednesday, March 4, 2026");   // nobody answered
}

TEST_F(ShipmentsWindowAloneTest, TellsEachCommandItOffersAsItsButtonShowsIt)
{
    form->ShowView(2, Wednesday);
    // Attached after ShowView, so that it records only what ActivateControls tells.
    QSignalSpy offered(form.get(), &frmShipments::commandEnabled);
    form->ActivateControls();
    ASSERT_FALSE(offered.isEmpty());
    const std::pair<qint16, QPushButton*> buttons[] = {{basGlobals::MoveCommand, form->cmdMove},
                                                       {basGlobals::UpdateCommand, form->cmdUpdate},
                                                       {basGlobals::DeleteCommand, form->cmdDelete}};
    for (const auto& [code, button] : buttons) {
        // A command may be told more than once, and a listener ends up with the last word, so that
        // is the one compared with the button. The optional stays empty if the command was not
        // told at all.
        std::optional<bool> last;
        for (const QList<QVariant>& told : offered) {
            if (told.at(0).value<qint16>() == code)
                last = told.at(1).toBool();
        }
        ASSERT_TRUE(last.has_value()) << code;
        EXPECT_EQ(*last, button->isEnabled()) << code;
    }
    // In a view with rows and nothing typed, there is something to move but nothing to update.
    EXPECT_TRUE(form->cmdMove->isEnabled());
    EXPECT_FALSE(form->cmdUpdate->isEnabled());

    offered.clear();
    form->EnableCommand(7, true);   // names no command
    EXPECT_TRUE(offered.isEmpty());
}
