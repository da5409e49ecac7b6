// Errors that no handler traps reach the one top-level report: a message titled "Tarvelo"
// ("Error <number> - <text>" for engine and runtime errors), and the program goes on.

#include "ProgramTest.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "maint/frmCalendarForm.h"
#include "platform/engine/EngineError.h"
#include "platform/runtime/RuntimeError.h"
#include "settings/SettingsError.h"
#include "shipments/frmShipments.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QtTest/QTest>

#include <functional>
#include <stdexcept>

namespace {

// Raises the given error when it receives a user event.
class FailingReceiver final : public QObject {
public:
    explicit FailingReceiver(std::function<void()> fail) : fail_(std::move(fail)) {}
    // Counted before the error is raised, so it tells how often an event arrived even when the
    // handling failed.
    int received = 0;

    bool event(QEvent* event) override
    {
        // Events of other types go to the base class and raise nothing, so only those the test
        // sends itself cause an error.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++received;
        fail_();
        // Reached only if fail_ returns. With the cases below it throws, and the exception leaves
        // event() for whoever delivered the event.
        return true;
    }

private:
    std::function<void()> fail_;
};

} // namespace

using UntrappedErrorTest = ProgramTest;

TEST_F(UntrappedErrorTest, AnErrorOfAnEventIsShownWithItsNumberAndTheProgramGoesOn)
{
    struct Case {
        std::function<void()> fail;
        QString message;
    };
    // The cases go from the most to the least that is known of an error: number and text, text
    // alone, a standard exception with its what() text, and a thrown int that carries no text.
    const Case cases[] = {
        {[] { throw engine::EngineError(3024, QStringLiteral("Could not find the file 'x.db'.")); },
         "Error 3024 - Could not find the file 'x.db'."},
        {[] { throw runtime::RuntimeError(13, QStringLiteral("Type mismatch")); }, "Error 13 - Type mismatch"},
        {[] { throw settings::SettingsError(QStringLiteral("The settings file x.conf cannot be read.")); },
         "The settings file x.conf cannot be read."},
        {[] { throw std::out_of_range("vector index 7 out of range"); },
         "Unexpected error - vector index 7 out of range"},
        {[] { throw 42; }, "Unexpected error of an unknown kind."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // A prompter for each case, apart from the fixture's, so that the counts below start at
        // zero. It must exist before the first event is sent.
        ScriptedPrompter messages;
        messages.answer(forms::Answer::OK);
        messages.answer(forms::Answer::OK);
        FailingReceiver receiver(c.fail);
        // The second round shows that the program goes on: after one reported error the next event
        // is still delivered and reported in the same way.
        for (int time = 0; time < 2; ++time) {
            QEvent event(QEvent::User);
            // sendEvent delivers at once and returns after the receiver is done, so the message
            // has been shown by then and the event may live on the stack.
            QCoreApplication::sendEvent(&receiver, &event);
        }
        EXPECT_EQ(receiver.received, 2);
        ASSERT_EQ(messages.prompts().size(), 2u);
        for (const ScriptedPrompter::Prompt& shown : messages.prompts()) {
            EXPECT_EQ(shown.text, c.message);
            EXPECT_EQ(shown.title, "Tarvelo");
            EXPECT_EQ(shown.buttons, forms::Buttons::OK);
            EXPECT_EQ(shown.icon, forms::Icon::None);
        }
    }
}

TEST_F(UntrappedErrorTest, AViewThatCannotBeBuiltIsReportedAndTheWindowsStay)
{
    frmMain& frame = startAs("shipping", "shipping");
    // Dropped after the start, so the windows are already open and the next view built from the
    // table is the one that fails.
    demo->execute("DROP TABLE Shipments");
    prompter.answer(forms::Answer::OK);

    QTest::mouseClick(basGlobals::CalendarForm().cmdShowToday, Qt::LeftButton);

    ASSERT_EQ(prompter.prompts().size(), 1u);
    // Only the first digit of the error number is fixed here, so the test does not depend on the
    // exact number given for a missing table.
    EXPECT_TRUE(prompter.prompts()[0].text.startsWith("Error 3")) << prompter.texts()[0].toStdString();
    EXPECT_EQ(prompter.prompts()[0].title, "Tarvelo");
    // The error must not take down what was open before the click.
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(shipments().isVisible());
}
