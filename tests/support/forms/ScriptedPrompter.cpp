/*
 * Stands in for the user at message and input boxes. The constructor installs a forwarder that
 * passes each prompt back to this object, and the destructor puts the earlier prompter back. Tests
 * queue their replies beforehand; message() and input() record the prompt and then take one reply
 * from the front of the queue. Both kinds of reply share that queue, so they must be scripted in
 * the order the prompts will come. A mismatch is reported with ADD_FAILURE, which lets the test
 * run on with a fallback answer.
 */
#include "forms/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The installed prompter forwards to the script, which the test owns.
class Forwarder final : public forms::Prompter {
public:
    explicit Forwarder(forms::Prompter& target) : target_(target) {}
    forms::Answer message(const QString& text, forms::Buttons buttons, forms::Icon icon,
                          const QString& title) override
    {
        return target_.message(text, buttons, icon, title);
    }
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override
    {
        return target_.input(prompt, title, defaultText);
    }

private:
    forms::Prompter& target_;
};

// The order matters, because message() falls back to the last entry: No for YesNo, Cancel for
// YesNoCancel.
std::vector<forms::Answer> offered(forms::Buttons buttons)
{
    using forms::Answer;
    switch (buttons) {
    case forms::Buttons::OK: return {Answer::OK};
    case forms::Buttons::OKCancel: return {Answer::OK, Answer::Cancel};
    case forms::Buttons::YesNo: return {Answer::Yes, Answer::No};
    case forms::Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case forms::Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::OK};
}

} // namespace

// The member replaced_ is declared last, so script_ and prompts_ already exist when the forwarder
// to this object is installed.
ScriptedPrompter::ScriptedPrompter()
    : replaced_(forms::setPrompter(std::make_unique<Forwarder>(*this)))
{
}

ScriptedPrompter::~ScriptedPrompter()
{
    forms::setPrompter(std::move(replaced_));
    if (!script_.empty())
        ADD_FAILURE() << script_.size() << " scripted answer(s) were never asked for";
}

void ScriptedPrompter::answer(forms::Answer button) { script_.emplace_back(button); }
void ScriptedPrompter::answerInput(std::optional<QString> text)
{
    // A separate flag keeps a cancelled box apart from an empty text that was confirmed.
    script_.emplace_back(Typed{text.value_or(QString()), !text.has_value()});
}

template <typename Kind> std::optional<Kind> ScriptedPrompter::next()
{
    if (script_.empty())
        return std::nullopt;
    // Copied, since pop_front destroys the element.
    const Reply reply = script_.front();
    script_.pop_front();
    if (!std::holds_alternative<Kind>(reply))
        return std::nullopt;
    return std::get<Kind>(reply);
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Prompt& prompt : prompts_)
        result << prompt.text;
    return result;
}

forms::Answer ScriptedPrompter::message(const QString& text, forms::Buttons buttons, forms::Icon icon,
                                        const QString& title)
{
    // Recorded before the reply is looked up, so a prompt that fails the test still shows in
    // prompts().
    prompts_.push_back({Prompt::Kind::Message, text, title, buttons, icon, {}});
    const std::vector<forms::Answer> choices = offered(buttons);
    const std::optional<forms::Answer> answer = next<forms::Answer>();
    if (!answer) {
        ADD_FAILURE() << "no scripted answer for the message \"" << text.toStdString() << "\"";
        return choices.back();
    }
    if (std::find(choices.begin(), choices.end(), *answer) == choices.end()) {
        ADD_FAILURE() << "the scripted answer is not a button of the message \"" << text.toStdString() << "\"";
        return choices.back();
    }
    return *answer;
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& title,
                                               const QString& defaultText)
{
    prompts_.push_back({Prompt::Kind::Input, prompt, title, forms::Buttons::OKCancel, forms::Icon::None, defaultText});
    const std::optional<Typed> typed = next<Typed>();
    if (!typed) {
        ADD_FAILURE() << "no scripted text for the input box \"" << prompt.toStdString() << "\"";
        return std::nullopt;
    }
    if (typed->cancelled)
        return std::nullopt;
    return typed->text;
}
