/*
 * Drives the refresh dialog with simulated clicks and key presses and, after each step, compares
 * its controls, the globals AutoRefreshOn and RefreshInterval, and the stored settings. The
 * globals are the dialog's input as well as its output: open() sets them first and then builds the
 * dialog. Changes take effect while the dialog is still up, so Cancel and Escape have to put the
 * opening values back, while OK and the window frame only have to leave things as they are. The
 * last test goes through ShowRefreshDialog instead, with the dialog run modally by the program.
 */
#include "ProgramRun.h"
#include "app/MaintWindows.h"
#include "forms/ScriptedPrompter.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "settings/SettingsStore.h"
#include "maint/frmRefresh.h"
#include "platform/runtime/Clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

using basGlobals::AutoRefreshOn;
using basGlobals::RefreshInterval;

// The default "(none)" tells a key that was never written from one written as empty: clearing the
// minutes box leaves "", while opening with refresh off leaves Enabled at "(none)".
QString stored(const QString& key)
{
    return settings::ReadSetting("Tarvelo", "Refresh", key, "(none)");
}

// The frame as the program has it, with the refresh settings as they held when the dialog
// is opened.
class RefreshDialogTest : public testing::Test {
protected:
    // The clock is fixed before the program is reset and the frame shown, and released last in the
    // destructor, so the frame lives under one fixed time throughout a test.
    RefreshDialogTest()
    {
        runtime::Clock::fix(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
        shell_test::resetProgram();
        basGlobals::MainForm().show();
    }
    // A Qt parent deletes its children. If the frame went first, the unique_ptr would delete the
    // dialog a second time.
    ~RefreshDialogTest() override
    {
        dialog.reset();   // before its parent, the frame
        shell_test::resetProgram();
        runtime::Clock::release();
    }

    // Calling this again in one test builds the new dialog and then destroys the old one, so a
    // reference returned by an earlier call must not be used afterwards.
    frmRefresh& open(bool autoRefresh, qint16 interval)
    {
        AutoRefreshOn = autoRefresh;
        RefreshInterval = interval;
        dialog = std::make_unique<frmRefresh>(&basGlobals::MainForm());
        dialog->show();
        return *dialog;
    }

    // Types over what the minutes box holds, one key at a time.
    void typeMinutes(const QString& typed)
    {
        // Clearing is itself a change that the dialog stores, so typing "" leaves an empty setting
        // while RefreshInterval keeps its last number. Keys arrive one by one, so a refused key
        // drops out and the ones after it still count.
        dialog->txtRefreshTimer->clear();
        QTest::keyClicks(dialog->txtRefreshTimer, typed);
    }

    // Also checks that both labels follow the box. A label that differs is recorded as a failure,
    // but the result is the state of the box alone.
    bool intervalEnabled() const
    {
        const bool enabled = dialog->txtRefreshTimer->isEnabled();
        EXPECT_EQ(dialog->lblRefreshPrompt[0]->isEnabled(), enabled);
        EXPECT_EQ(dialog->lblRefreshPrompt[1]->isEnabled(), enabled);
        return enabled;
    }

    // Null until open() is called, so typeMinutes() and intervalEnabled() may only be used after
    // it.
    std::unique_ptr<frmRefresh> dialog;
};

TEST_F(RefreshDialogTest, ShowsItsControls)
{
    frmRefresh& refresh = open(true, 10);

    EXPECT_EQ(refresh.windowTitle(), "Automatic Refresh");
    EXPECT_EQ(refresh.chkAutoRefresh->text(), "Use automatic refresh");
    EXPECT_EQ(refresh.lblRefreshPrompt[0]->text(), "Set time between refreshes to");
    EXPECT_EQ(refresh.lblRefreshPrompt[1]->text(), "minutes.");
    EXPECT_EQ(refresh.cmdOK->text(), "&OK");
    EXPECT_TRUE(refresh.cmdOK->isDefault());
    EXPECT_EQ(refresh.cmdCancel->text(), "Cancel");
    // findChild returns null for an unknown object name, so a renamed control shows up here as a
    // mismatch, with the name printed.
    const std::vector<std::pair<const char*, QWidget*>> named{
        {"chkAutoRefresh", refresh.chkAutoRefresh}, {"lblRefreshPrompt_0", refresh.lblRefreshPrompt[0]},
        {"txtRefreshTimer", refresh.txtRefreshTimer}, {"lblRefreshPrompt_1", refresh.lblRefreshPrompt[1]},
        {"cmdOK", refresh.cmdOK}, {"cmdCancel", refresh.cmdCancel}};
    for (const auto& [name, control] : named)
        EXPECT_EQ(refresh.findChild<QWidget*>(name), control) << name;
    shell_test::saveScreenshot(refresh, "refresh-dialog");
}

TEST_F(RefreshDialogTest, OpeningWithRefreshOnShowsItAndStoresIt)
{
    // No control is touched in this test: opening alone writes both settings.
    frmRefresh& refresh = open(true, 10);

    EXPECT_TRUE(refresh.chkAutoRefresh->isChecked());
    EXPECT_TRUE(intervalEnabled());
    EXPECT_EQ(refresh.txtRefreshTimer->text(), "10");
    EXPECT_EQ(stored("Interval"), "10");
    EXPECT_EQ(stored("Enabled"), "True");
}

TEST_F(RefreshDialogTest, OpeningWithRefreshOffDisablesTheMinutes)
{
    frmRefresh& refresh = open(false, 10);

    EXPECT_FALSE(refresh.chkAutoRefresh->isChecked());
    EXPECT_FALSE(intervalEnabled());
    EXPECT_EQ(refresh.txtRefreshTimer->text(), "10");
    EXPECT_EQ(stored("Interval"), "10");
    // With refresh off, opening writes the interval but not the switch. This relies on no Enabled
    // value being left over from an earlier test.
    EXPECT_EQ(stored("Enabled"), "(none)");
    shell_test::saveScreenshot(refresh, "refresh-dialog-off");
}

TEST_F(RefreshDialogTest, CheckingWithAnEmptyBoxPutsFiveMinutes)
{
    frmRefresh& refresh = open(false, 10);
    refresh.txtRefreshTimer->clear();
    EXPECT_EQ(stored("Interval"), "");
    EXPECT_EQ(RefreshInterval, 10);

    // The box is empty but RefreshInterval is still 10. Checking the switch puts 5 in the box, not
    // the 10 in effect, and that 5 then reaches the setting and the global.
    QTest::mouseClick(refresh.chkAutoRefresh, Qt::LeftButton);

    EXPECT_TRUE(intervalEnabled());
    EXPECT_EQ(refresh.txtRefreshTimer->text(), "5");
    EXPECT_EQ(stored("Interval"), "5");
    EXPECT_EQ(stored("Enabled"), "True");
    EXPECT_EQ(RefreshInterval, 5);
    EXPECT_TRUE(AutoRefreshOn);
}

TEST_F(RefreshDialogTest, UncheckingSwitchesOffAndDisablesTheMinutes)
{
    frmRefresh& refresh = open(true, 10);

    QTest::mouseClick(refresh.chkAutoRefresh, Qt::LeftButton);

    EXPECT_FALSE(intervalEnabled());
    EXPECT_EQ(refresh.txtRefreshTimer->text(), "10");
    EXPECT_EQ(stored("Enabled"), "False");
    EXPECT_FALSE(AutoRefreshOn);
}

TEST_F(RefreshDialogTest, EveryKeyTypedIsStoredAtOnce)
{
    open(true, 10);
    typeMinutes("1");
    EXPECT_EQ(stored("Interval"), "1");
    EXPECT_EQ(RefreshInterval, 1);
    // This key is added to the "1" already there, giving 15. The 1 was in effect in between.
    QTest::keyClick(dialog->txtRefreshTimer, Qt::Key_5);
    EXPECT_EQ(stored("Interval"), "15");
    EXPECT_EQ(RefreshInterval, 15);
}

// The interval is kept apart from the text because the two can differ: an empty box stores ""
// while the number stays at 10.
struct MinutesCase {
    const char* typed;   // key by key, over the box
    const char* text;    // what the box holds and the setting stores afterwards
    qint16 interval;     // from 10
};

class MinutesTextTest : public RefreshDialogTest, public testing::WithParamInterface<MinutesCase> {};

TEST_P(MinutesTextTest, OnlyWholeMinutesOfTheTimersRangeAreTaken)
{
    open(true, 10);
    typeMinutes(GetParam().typed);

    EXPECT_EQ(dialog->txtRefreshTimer->text(), GetParam().text);
    EXPECT_EQ(stored("Interval"), GetParam().text);
    EXPECT_EQ(RefreshInterval, GetParam().interval);
}

// In "32768" the keys 3, 2, 7 and 6 make 3276; the 8 would pass 32767, the largest qint16, and is
// refused. In "7.5" only the point is refused, so the 5 lands behind the 7 and gives 75.
INSTANTIATE_TEST_SUITE_P(Texts, MinutesTextTest,
                         testing::Values(MinutesCase{"0", "0", 0}, MinutesCase{"32767", "32767", 32767},
                                         // keys that would make no whole number of the range are refused
                                         MinutesCase{"7.5", "75", 75}, MinutesCase{"12 min", "12", 12},
                                         MinutesCase{"32768", "3276", 3276}, MinutesCase{"99999", "9999", 9999},
                                         MinutesCase{"-5", "5", 5}, MinutesCase{"abc", "", 10},
                                         // while the box is empty the last number stays in effect
                                         MinutesCase{"", "", 10}));

TEST_F(RefreshDialogTest, OkWithoutMinutesSaysWhatItTakesAndStaysOpen)
{
    ScriptedPrompter prompter;
    frmRefresh& refresh = open(true, 10);
    typeMinutes("");
    // Queued before the click, because the message comes up and is answered while mouseClick is
    // still running.
    prompter.answer(forms::Answer::OK);
    QTest::mouseClick(refresh.cmdOK, Qt::LeftButton);
    ASSERT_EQ(prompter.prompts().size(), 1u);
    EXPECT_EQ(prompter.prompts()[0].text, "The time between refreshes is a whole number of minutes from 0 to 32767.  "
                                          "Enter the minutes, or switch automatic refresh off.");
    EXPECT_TRUE(refresh.isVisible());

    prompter.answer(forms::Answer::OK);
    refresh.close();   // by its window frame: refused the same way
    EXPECT_TRUE(refresh.isVisible());

    typeMinutes("3");
    QTest::mouseClick(refresh.cmdOK, Qt::LeftButton);
    EXPECT_FALSE(refresh.isVisible());
    // Still two prompts, one for each refusal: with 3 in the box, OK closes without asking.
    EXPECT_EQ(prompter.prompts().size(), 2u);
    EXPECT_EQ(RefreshInterval, 3);

    // Replaces the first dialog, so refresh is no longer valid from here on.
    frmRefresh& off = open(true, 10);
    typeMinutes("");
    QTest::mouseClick(off.chkAutoRefresh, Qt::LeftButton);
    QTest::mouseClick(off.cmdOK, Qt::LeftButton);   // switched off, no minutes are needed
    EXPECT_FALSE(off.isVisible());
    EXPECT_EQ(prompter.prompts().size(), 2u);
}

// The values the dialog is opened with, which Cancel must bring back.
struct Opening {
    bool autoRefresh;
    qint16 interval;
};

class CancelTest : public RefreshDialogTest, public testing::WithParamInterface<Opening> {};

TEST_P(CancelTest, CancelStoresAndRestoresTheOpeningValues)
{
    const Opening opening = GetParam();
    frmRefresh& refresh = open(opening.autoRefresh, opening.interval);
    // Both openings end up checked: from on, the click switches off and setChecked switches on
    // again; from off, the click switches on and setChecked changes nothing.
    QTest::mouseClick(refresh.chkAutoRefresh, Qt::LeftButton);
    refresh.chkAutoRefresh->setChecked(true);
    typeMinutes("42");
    ASSERT_EQ(stored("Interval"), "42");
    ASSERT_EQ(stored("Enabled"), "True");

    QTest::mouseClick(refresh.cmdCancel, Qt::LeftButton);

    EXPECT_FALSE(refresh.isVisible());
    EXPECT_EQ(refresh.result(), QDialog::Rejected);
    EXPECT_EQ(stored("Interval"), QString::number(opening.interval));
    // For the opening with refresh off, Enabled had not been written on opening, yet Cancel writes
    // "False" rather than leaving "True" behind.
    EXPECT_EQ(stored("Enabled"), opening.autoRefresh ? "True" : "False");
    EXPECT_EQ(RefreshInterval, opening.interval);
    EXPECT_EQ(AutoRefreshOn, opening.autoRefresh);
}

// The second opening has an interval of 0, which must come back as a real value and not be taken
// for a missing one.
INSTANTIATE_TEST_SUITE_P(Openings, CancelTest, testing::Values(Opening{true, 12}, Opening{false, 0}));

TEST_F(RefreshDialogTest, EscapeIsCancel)
{
    frmRefresh& refresh = open(false, 12);
    QTest::mouseClick(refresh.chkAutoRefresh, Qt::LeftButton);

    QTest::keyClick(&refresh, Qt::Key_Escape);

    EXPECT_EQ(refresh.result(), QDialog::Rejected);
    EXPECT_EQ(stored("Enabled"), "False");
    EXPECT_FALSE(AutoRefreshOn);
}

enum class Ending { OK, WindowFrame };

class KeepTest : public RefreshDialogTest, public testing::WithParamInterface<Ending> {};

// A plain QDialog closed by its window frame ends as Rejected. This one must end as Accepted, and
// keep the changes, either way.
TEST_P(KeepTest, OkOrClosingKeepsTheChanges)
{
    frmRefresh& refresh = open(false, 0);
    QTest::mouseClick(refresh.chkAutoRefresh, Qt::LeftButton);
    typeMinutes("20");

    if (GetParam() == Ending::OK)
        QTest::mouseClick(refresh.cmdOK, Qt::LeftButton);
    else
        refresh.close();

    EXPECT_FALSE(refresh.isVisible());
    EXPECT_EQ(refresh.result(), QDialog::Accepted);
    EXPECT_EQ(stored("Interval"), "20");
    EXPECT_EQ(stored("Enabled"), "True");
    EXPECT_EQ(RefreshInterval, 20);
    EXPECT_TRUE(AutoRefreshOn);
}

INSTANTIATE_TEST_SUITE_P(Endings, KeepTest, testing::Values(Ending::OK, Ending::WindowFrame));

TEST_F(RefreshDialogTest, TheFrameOpensItModalAndCentredOverItself)
{
    AutoRefreshOn = false;
    RefreshInterval = 3;
    bool seen = false;
    // Queued before ShowRefreshDialog() because that call does not return while the dialog is up;
    // the lambda runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<frmRefresh*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        seen = true;
        EXPECT_TRUE(shown->isModal());
        EXPECT_EQ(shown->parentWidget(), &basGlobals::MainForm());
        const QRect frame = basGlobals::MainForm().frameGeometry();
        // Centres are whole pixels, so an odd and an even size can differ by one.
        EXPECT_LE(std::abs(shown->frameGeometry().center().x() - frame.center().x()), 1);
        EXPECT_LE(std::abs(shown->frameGeometry().center().y() - frame.center().y()), 1);
        QTest::mouseClick(shown->chkAutoRefresh, Qt::LeftButton);
        // Ends the modal loop, which lets ShowRefreshDialog() return.
        QTest::mouseClick(shown->cmdOK, Qt::LeftButton);
    });

    ShowRefreshDialog();

    EXPECT_TRUE(seen);
    // Top-level widgets include dialogs that have a parent, so this shows that the dialog was
    // destroyed and not merely hidden.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return qobject_cast<frmRefresh*>(w); }));
    EXPECT_TRUE(AutoRefreshOn);
    EXPECT_EQ(RefreshInterval, 3);
}

} // namespace
