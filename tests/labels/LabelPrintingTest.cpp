// "Finished" on the wizard: the label query of the chosen kind with its parameters, the
// printer the job row names, the paths that end before printing, and the question after.

#include "LabelWizardFixture.h"
#include "print/PrintQueues.h"
#include "platform/printing/Printers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

using forms::Answer;
using forms::Buttons;
using forms::Icon;

// Clicks through the label wizard to its print button and checks what the user is told and where
// the wizard ends up. Answers are queued before the click that raises the prompts, in the order
// they will be needed. The tests start with the office printer current, so the printer current
// afterwards shows how far a print got: the barcode printer after an empty result, still the
// office one after a refused copies text.
const QString NoShipment = QStringLiteral("This label should be associated with a shipment.");
const QString TryAssociating = QStringLiteral("No records matched your selections.  Try associating these labels with a shipment.");
const QString TryNotAssociating =
    QStringLiteral("No records matched your selections.  Try not associating these labels with a certain shipment.");
const QString PrintMore = QStringLiteral("Would you like to print more labels?");

} // namespace

TEST_F(LabelWizardTest, PrintsThatEndEarlyTellWhyAskForMoreAndLeaveTheLabelPrinterCurrent)
{
    // Every job's pallet labels on the label printer, for the case without a customer.
    demo.execute(QStringLiteral("UPDATE [Job Lookup Table] SET BarcodedPalletLabel = 1, PalletLabelQuery = 'Pallet Label Query'"));
    struct Case {
        const char* name;
        QString customer;        // empty: none chosen
        bool associated;
        // A pointer to member, because the form is only known once open() has returned it inside
        // the loop; w.*c.kind then picks the button on that form.
        QRadioButton* frmPrtSelect::*kind;   // null: none chosen
        QString message;
        Answer more;
    };
    const Case cases[] = {
        {"no customer, so no shipment", "", true, &frmPrtSelect::optPalletLabels, NoShipment, Answer::No},
        {"a shipment of a job the table lacks", Oakline, true, nullptr, TryNotAssociating, Answer::Yes},
        {"a job that is not the shipment's", Oakline, false, nullptr, TryAssociating, Answer::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because the case before it ends with the barcode printer
        // current.
        printing::setCurrentPrinter(printing::findPrinter(printqueues::Office, Qt::CaseSensitive));
        frmPrtSelect& w = open();
        if (!c.customer.isEmpty())
            chooseCustomer(c.customer);
        // A click toggles the box, so it is clicked only when its state differs from the one the
        // case wants.
        if (w.chkPrintForShipment->isChecked() != c.associated)
            click(w.chkPrintForShipment);
        if (c.kind)
            click(w.*c.kind);
        click(w.cmdNext);
        click(w.cmdNext);
        w.txtNumCopies->setText(QStringLiteral("2"));
        // The prompter still holds the prompts of earlier cases, so this case's own are counted
        // from here.
        const std::size_t before = prompts.prompts().size();
        // OK closes the message and the second answer goes to the question about more labels. Both
        // must be waiting before cmdPrint is clicked, since the prompts come up during that click.
        prompts.answer(Answer::OK);
        prompts.answer(c.more);
        click(w.cmdPrint);
        // Stops the test here if a prompt is missing, as the lines below index both of them.
        ASSERT_EQ(prompts.prompts().size(), before + 2);
        const auto& told = prompts.prompts()[before];
        EXPECT_EQ(told.text, c.message);
        EXPECT_EQ(told.buttons, Buttons::OK);
        EXPECT_EQ(told.icon, Icon::None);
        EXPECT_EQ(told.title, "Tarvelo");
        const auto& asked = prompts.prompts()[before + 1];
        EXPECT_EQ(asked.text, PrintMore);
        EXPECT_EQ(asked.buttons, Buttons::YesNo);
        EXPECT_EQ(asked.icon, Icon::Question);
        // Nothing printed, so the way back to the normal printer was not taken.
        EXPECT_EQ(printing::currentPrinter().deviceName, printqueues::Barcode);
        // The office printer is still remembered as the one to go back to, although it is not the
        // current one.
        EXPECT_EQ(frmPrtSelect::SavedPrinterName(), printqueues::Office);
        // Yes returns the wizard to its first page with customer, shipment box and copies as they
        // were; No closes it.
        if (c.more == Answer::Yes) {
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.CurrentPage(), 1);
            EXPECT_EQ(w.lstCustList->currentItem()->text(), c.customer);
            EXPECT_EQ(w.chkPrintForShipment->isChecked(), c.associated);
            EXPECT_EQ(w.txtNumCopies->text(), "2");
        } else {
            EXPECT_FALSE(w.isVisible());
        }
    }
}

TEST_F(LabelWizardTest, ACopiesTextThatIsNoCountIsRefusedBeforeAnythingHappens)
{
    // One text for each end of the range: 40000 is a whole number above 32767, and 0.4 is positive
    // but rounds to 0.
    for (const QString& copies : {QStringLiteral("40000"), QStringLiteral("0.4")}) {
        SCOPED_TRACE(copies.toStdString());
        printing::setCurrentPrinter(printing::findPrinter(printqueues::Office, Qt::CaseSensitive));
        frmPrtSelect& w = open();
        chooseCustomer(OHare);
        click(w.optBoxLabels);
        click(w.cmdNext);
        click(w.cmdNext);
        w.txtNumCopies->setText(copies);
        const std::size_t before = prompts.prompts().size();
        prompts.answer(Answer::OK);
        click(w.cmdPrint);
        ASSERT_EQ(prompts.prompts().size(), before + 1);
        EXPECT_EQ(prompts.prompts()[before].text, "The number of copies must be a whole number from 1 to 32767.");
        EXPECT_EQ(prompts.prompts()[before].icon, Icon::Exclamation);
        // The wizard stays on its last page with the text unchanged, ready to be corrected. The
        // office printer still being current shows that the refusal came before the switch to the
        // label printer.
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.CurrentPage(), 3);
        EXPECT_EQ(w.txtNumCopies->text(), copies);
        EXPECT_EQ(printing::currentPrinter().deviceName, printqueues::Office);
    }
}

TEST_F(LabelWizardTest, AnotherParameterIsAskedOnceWithItsNameAsThePrompt)
{
    printing::setCurrentPrinter(printing::findPrinter(printqueues::Office, Qt::CaseSensitive));
    frmPrtSelect& w = open();
    chooseCustomer(OHare);
    click(w.optBoxLabels);
    click(w.cmdNext);
    click(w.cmdNext);
    // The lot number answers the parameter's input prompt, and No the question that follows the
    // print.
    prompts.answerInput(QStringLiteral("LOT-7"));
    prompts.answer(Answer::No);
    click(w.cmdPrint);
    ASSERT_GE(prompts.prompts().size(), 1u);
    const auto& asked = prompts.prompts()[0];
    EXPECT_EQ(asked.kind, ScriptedPrompter::Prompt::Kind::Input);
    EXPECT_EQ(asked.text, "LOT NUMBER");
    EXPECT_EQ(asked.title, "Tarvelo");
    EXPECT_EQ(asked.defaultText, "");
    EXPECT_EQ(prompts.texts().count(QStringLiteral("LOT NUMBER")), 1);
    // The whole list is compared, so a prompt for another of the query's parameters would fail
    // here too.
    EXPECT_EQ(prompts.texts(), QStringList({"LOT NUMBER", PrintMore}));
}
