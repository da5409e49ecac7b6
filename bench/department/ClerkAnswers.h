#pragma once

// The clerk's side of the questions the commands ask: input boxes are answered from a list
// (the preset is accepted when it runs out), messages are noted and acknowledged. Installed
// as the program's prompter while it lives.

#include "platform/forms/Prompts.h"

#include <QStringList>

#include <memory>

namespace department {

class ClerkAnswers : public forms::Prompter {
public:
    static ClerkAnswers& install();

    // The answers to the next input boxes, in order; the messages shown since.
    void expect(const QStringList& inputs);
    const QStringList& messages() const { return messages_; }

    forms::Answer message(const QString& text, forms::Buttons buttons, forms::Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override;

private:
    QStringList inputs_;
    QStringList messages_;
};

} // namespace department
