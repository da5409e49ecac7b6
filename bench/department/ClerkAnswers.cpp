/*
 * Stands in for the user: the prompter handed over by install() takes input answers from the list
 * that expect() sets before a command, and collects the texts of the messages shown meanwhile.
 */
#include "ClerkAnswers.h"

namespace department {

ClerkAnswers& ClerkAnswers::install()
{
    auto answers = std::make_unique<ClerkAnswers>();
    // Taken before the hand-over, after which answers no longer owns the object.
    ClerkAnswers& installed = *answers;
    forms::setPrompter(std::move(answers));
    return installed;
}

void ClerkAnswers::expect(const QStringList& inputs)
{
    inputs_ = inputs;
    // Cleared so that messages() afterwards holds only what the next command showed.
    messages_.clear();
}

forms::Answer ClerkAnswers::message(const QString& text, forms::Buttons buttons, forms::Icon, const QString&)
{
    messages_ << text;
    // What a clerk who reads the message and goes on chooses.
    switch (buttons) {
    case forms::Buttons::OK:
    case forms::Buttons::OKCancel: return forms::Answer::OK;
    case forms::Buttons::YesNo:
    case forms::Buttons::YesNoCancel: return forms::Answer::Yes;
    case forms::Buttons::RetryCancel: return forms::Answer::Cancel;   // never a loop of retries
    }
    return forms::Answer::OK;
}

std::optional<QString> ClerkAnswers::input(const QString&, const QString&, const QString& defaultText)
{
    if (inputs_.isEmpty())
        return defaultText;
    return inputs_.takeFirst();
}

} // namespace department
