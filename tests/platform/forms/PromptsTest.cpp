/*
 * Checks the scripted prompter that answers message and input boxes without showing them. A test
 * queues answers, calls forms::MsgBox() or forms::InputBox() as program code would, and compares
 * what was recorded. A prompter receives the prompts while it lives; at the end of its scope it
 * reports answers left over and hands the prompts back to the one before it. Misuse shows up as a
 * test failure, so those tests expect a failure with a given text.
 */
#include "forms/ScriptedPrompter.h"
#include "platform/forms/Prompts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using forms::Answer;
using forms::Buttons;
using forms::Icon;
using Kind = ScriptedPrompter::Prompt::Kind;

TEST(ScriptedPrompter, RecordsEveryMessageAndAnswersInOrder)
{
    ScriptedPrompter prompts;
    prompts.answer(Answer::No);
    prompts.answer(Answer::OK);

    EXPECT_EQ(forms::MsgBox("Use this number instead?", Buttons::YesNo, Icon::Question), Answer::No);
    EXPECT_EQ(forms::MsgBox("Saved.  Done.", Buttons::OK, Icon::None, "Truck Lines"), Answer::OK);

    ASSERT_EQ(prompts.prompts().size(), 2u);
    const auto& question = prompts.prompts()[0];
    EXPECT_EQ(question.kind, Kind::Message);
    EXPECT_EQ(question.text, "Use this number instead?");
    // The first MsgBox() call passed no title, so this is the default one.
    EXPECT_EQ(question.title, "Tarvelo");
    EXPECT_EQ(question.buttons, Buttons::YesNo);
    EXPECT_EQ(question.icon, Icon::Question);
    EXPECT_EQ(prompts.prompts()[1].title, "Truck Lines");
    EXPECT_EQ(prompts.texts(), QStringList({"Use this number instead?", "Saved.  Done."}));
}

TEST(ScriptedPrompter, AnswersInputBoxesWithTextOrCancel)
{
    ScriptedPrompter prompts;
    prompts.answerInput(QString("7/4/2026"));
    prompts.answerInput(std::nullopt);

    EXPECT_EQ(forms::InputBox("Enter the date", "Tarvelo", "1/1/2026"), QString("7/4/2026"));
    // Cancel comes back as no value at all, which a caller can tell from an empty text.
    EXPECT_EQ(forms::InputBox("Enter the date"), std::nullopt);

    ASSERT_EQ(prompts.prompts().size(), 2u);
    EXPECT_EQ(prompts.prompts()[0].kind, Kind::Input);
    EXPECT_EQ(prompts.prompts()[0].defaultText, "1/1/2026");
    EXPECT_EQ(prompts.prompts()[1].title, "Tarvelo");
    EXPECT_EQ(prompts.prompts()[1].defaultText, "");
}

TEST(ScriptedPrompter, FailsOnAPromptWithoutAnAnswer)
{
    // The prompter is made inside the block so that its destructor runs there too. The macro wants
    // exactly one failure from the block, so a second one at the end of the scope would fail the
    // test.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter prompts;
            forms::MsgBox("Unexpected");
        },
        "no scripted answer for the message \"Unexpected\"");
    // An answer queued for a message does not serve an input box, even when it is the only one
    // waiting.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter prompts;
            prompts.answer(Answer::OK);
            forms::InputBox("Date?");
        },
        "no scripted text for the input box \"Date?\"");
}

TEST(ScriptedPrompter, FailsOnAnAnswerThatIsNotOffered)
{
    // MsgBox() without a button argument offers OK alone, so a queued Yes cannot be given.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter prompts;
            prompts.answer(Answer::Yes);
            forms::MsgBox("Only OK here");
        },
        "not a button of the message");
}

TEST(ScriptedPrompter, FailsOnAnAnswerNeverAskedFor)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter prompts;
            prompts.answer(Answer::OK);
        },
        "never asked for");
}

TEST(ScriptedPrompter, GivesThePromptsBackToThePrompterItReplaced)
{
    ScriptedPrompter outer;
    outer.answer(Answer::Retry);
    {
        // The inner prompter takes over with its own queue. The outer Retry stays untouched until
        // the scope ends, and "inner" never enters the outer record.
        ScriptedPrompter inner;
        inner.answer(Answer::Cancel);
        EXPECT_EQ(forms::MsgBox("inner", Buttons::RetryCancel), Answer::Cancel);
    }
    EXPECT_EQ(forms::MsgBox("outer", Buttons::RetryCancel), Answer::Retry);
    EXPECT_EQ(outer.texts(), QStringList({"outer"}));
}
