/*
 * Shows modal Qt dialogs and translates their results into an Answer or an optional text. The
 * pairs from buttonsOf() serve message() in both directions: to fill the box, and to find the
 * Answer for the button chosen.
 */
#include "platform/forms/QtPrompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include <utility>
#include <vector>

namespace forms {
namespace {

using ButtonPair = std::pair<QMessageBox::StandardButton, Answer>;

// In the order they are offered; the first one is the default.
std::vector<ButtonPair> buttonsOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OK: return {{QMessageBox::Ok, Answer::OK}};
    case Buttons::OKCancel: return {{QMessageBox::Ok, Answer::OK}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::YesNo: return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
    case Buttons::YesNoCancel:
        return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::RetryCancel: return {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
    }
    // Reached only by a value outside the enumeration. The list must not be empty, since message()
    // takes its front() and back().
    return {{QMessageBox::Ok, Answer::OK}};
}

QMessageBox::Icon iconOf(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    // Qt's name for the exclamation mark icon is Warning.
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Answer QtPrompter::message(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    const std::vector<ButtonPair> offered = buttonsOf(buttons);
    // Created without buttons, which the loop adds. When no window of the program is active the
    // parent is null and the box stands alone.
    QMessageBox box(iconOf(icon), title, text, QMessageBox::NoButton, QApplication::activeWindow());
    for (const ButtonPair& button : offered)
        box.addButton(button.first);
    // The order of the pairs decides the default button here and the fallback answer below; where
    // the buttons appear is up to Qt's layout for the platform.
    box.setDefaultButton(offered.front().first);
    const auto chosen = QMessageBox::StandardButton(box.exec());
    for (const ButtonPair& button : offered) {
        if (button.first == chosen)
            return button.second;
    }
    // Closed without a button (Escape or the window's close box): the box's last choice,
    // which is Cancel or No wherever those are offered.
    return offered.back().second;
}

std::optional<QString> QtPrompter::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal,
                                               defaultText, &accepted);
    // Cancelling must stay distinct from accepting an empty line, which returns an empty string.
    if (!accepted)
        return std::nullopt;
    return text;
}

} // namespace forms
