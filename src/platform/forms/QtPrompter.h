#pragma once

// The prompter of the running program: Qt's message box and input dialog over the active window.

#include "platform/forms/Prompts.h"

namespace forms {

class QtPrompter final : public Prompter {
public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
};

} // namespace forms
