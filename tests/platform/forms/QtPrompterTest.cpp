/*
 * Opens real Qt dialogs and works them from the inside. The prompter's call blocks in the dialog's
 * event loop, so each test first schedules a callback, which then finds the dialog, copies out
 * what it shows and closes it. Only after that does the call return, and the copied values are
 * compared with the expected ones. The callback has to be scheduled before the call and has to end
 * the dialog, or the test would hang.
 */
#include "platform/forms/QtPrompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using forms::Answer;
using forms::Buttons;
using forms::Icon;

namespace {

// Runs `look` on the modal dialog once it is shown (inside its own event loop).
void whenShown(std::function<void(QWidget*)> look)
{
    // A zero timer fires only when an event loop runs. The next one to run is the dialog's own,
    // and by then the dialog is the active modal widget.
    QTimer::singleShot(0, [look = std::move(look)] { look(QApplication::activeModalWidget()); });
}

// The order of `shown` matters: its first button must be the default and its last is the one
// clicked. For {Yes, No} the test expects Yes as default and No as the answer.
struct BoxCase {
    Buttons buttons;
    Icon icon;
    QList<QMessageBox::StandardButton> shown;
    QMessageBox::Icon boxIcon;
    Answer lastButtonAnswer;
};

class QtPrompterMessage : public testing::TestWithParam<BoxCase> {};

} // namespace

TEST_P(QtPrompterMessage, OffersTheButtonsWithTheFirstAsDefault)
{
    const BoxCase& c = GetParam();
    QList<QMessageBox::StandardButton> shown;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    whenShown([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            shown << box->standardButton(button);
        defaultButton = box->standardButton(box->defaultButton());
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        // Clicking closes the box and lets message() return, so the box is read before this.
        box->button(c.shown.back())->click();
    });

    forms::QtPrompter prompter;
    const Answer answer = prompter.message("Are you sure?", c.buttons, c.icon, "Tarvelo");

    EXPECT_EQ(answer, c.lastButtonAnswer);
    // The box lists its buttons in the platform's layout order, so both lists are sorted before
    // comparing. The expected list is sorted as a copy because front() of the original still names
    // the default button.
    std::sort(shown.begin(), shown.end());
    QList<QMessageBox::StandardButton> expected = c.shown;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(defaultButton, c.shown.front());
    EXPECT_EQ(icon, c.boxIcon);
    EXPECT_EQ(title, "Tarvelo");
    EXPECT_EQ(text, "Are you sure?");
}

INSTANTIATE_TEST_SUITE_P(Cases, QtPrompterMessage, testing::Values(
    BoxCase{Buttons::OK, Icon::None, {QMessageBox::Ok}, QMessageBox::NoIcon, Answer::OK},
    BoxCase{Buttons::OKCancel, Icon::Information, {QMessageBox::Ok, QMessageBox::Cancel},
            QMessageBox::Information, Answer::Cancel},
    BoxCase{Buttons::YesNo, Icon::Question, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Question,
            Answer::No},
    BoxCase{Buttons::YesNoCancel, Icon::Exclamation, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
            QMessageBox::Warning, Answer::Cancel},
    BoxCase{Buttons::RetryCancel, Icon::Critical, {QMessageBox::Retry, QMessageBox::Cancel},
            QMessageBox::Critical, Answer::Cancel}));

TEST(QtPrompterInput, ShowsTheDefaultAndReturnsWhatWasTyped)
{
    QString shownDefault, shownPrompt;
    whenShown([&](QWidget* widget) {
        auto* dialog = qobject_cast<QInputDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        shownDefault = dialog->textValue();
        shownPrompt = dialog->labelText();
        // The new text differs from the default, so returning the default by mistake would be
        // noticed.
        dialog->setTextValue("12/1/2026");
        dialog->accept();
    });
    forms::QtPrompter prompter;
    EXPECT_EQ(prompter.input("Enter the date", "Tarvelo", "11/30/2026"), QString("12/1/2026"));
    EXPECT_EQ(shownDefault, "11/30/2026");
    EXPECT_EQ(shownPrompt, "Enter the date");
}

TEST(QtPrompterInput, CancelGivesNoText)
{
    // reject() is what Cancel and Escape lead to. The result must be no value, not the default
    // "x".
    whenShown([](QWidget* widget) { qobject_cast<QDialog*>(widget)->reject(); });
    forms::QtPrompter prompter;
    EXPECT_EQ(prompter.input("Enter the date", "Tarvelo", "x"), std::nullopt);
}
