#pragma once

// Answers MsgBox and InputBox from a script and records every prompt, so tests can assert
// messages word for word. While it lives it is the installed prompter. A prompt the script
// has no answer for, an answer that is not one of the offered buttons, and an answer left
// unused at the end all fail the running test.

#include "platform/forms/Prompts.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class ScriptedPrompter : public forms::Prompter {
public:
    struct Prompt {
        enum class Kind { Message, Input } kind = Kind::Message;
        QString text;
        QString title;
        forms::Buttons buttons = forms::Buttons::OK;
        forms::Icon icon = forms::Icon::None;
        QString defaultText;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    // The next message is answered with this button.
    void answer(forms::Answer button);
    // The next input box is answered with this text, or cancelled with nullopt.
    void answerInput(std::optional<QString> text);

    const std::vector<Prompt>& prompts() const { return prompts_; }
    QStringList texts() const;

    forms::Answer message(const QString& text, forms::Buttons buttons, forms::Icon icon,
                          const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;

private:
    struct Typed {
        QString text;
        bool cancelled = false;
    };
    using Reply = std::variant<forms::Answer, Typed>;
    // The next reply when it is of the kind asked for; a reply of the other kind is dropped,
    // since the script is out of step.
    template <typename Kind> std::optional<Kind> next();
    std::deque<Reply> script_;
    std::vector<Prompt> prompts_;
    std::unique_ptr<forms::Prompter> replaced_;
};
