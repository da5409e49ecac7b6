/*
 * Passes messages and questions to one shared prompter, which current() creates on first use when
 * none is installed.
 */
#include "platform/forms/Prompts.h"

#include "platform/forms/QtPrompter.h"

namespace forms {
namespace {

std::unique_ptr<Prompter>& installed()
{
    static std::unique_ptr<Prompter> prompter;
    return prompter;
}

Prompter& current()
{
    std::unique_ptr<Prompter>& prompter = installed();
    if (!prompter)
        prompter = std::make_unique<QtPrompter>();
    return *prompter;
}

} // namespace

std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> prompter)
{
    // The caller now owns the replaced prompter and can install it again later; dropping the
    // result destroys it. It is null when none was in place.
    return std::exchange(installed(), std::move(prompter));
}

Answer MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    return current().message(text, buttons, icon, title);
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return current().input(prompt, title, defaultText);
}

} // namespace forms
