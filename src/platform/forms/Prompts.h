#pragma once

// Modal messages and questions. Every one goes through the installed Prompter, so that tests
// can answer them from a script and check their words.

#include <QString>

#include <memory>
#include <optional>

namespace forms {

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Answer { OK, Cancel, Yes, No, Retry };

inline const QString ApplicationTitle = QStringLiteral("Tarvelo");

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a message and returns the button chosen; the first button is the default one.
    virtual Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) = 0;
    // Asks for one line of text; nullopt when the user cancels.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& defaultText) = 0;
};

// Installs the prompter every MsgBox and InputBox goes through and returns the one it replaces.
// Without one installed (or after installing nullptr) they show Qt dialogs.
std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> prompter);

Answer MsgBox(const QString& text, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
              const QString& title = ApplicationTitle);
std::optional<QString> InputBox(const QString& prompt, const QString& title = ApplicationTitle,
                                const QString& defaultText = {});

} // namespace forms
