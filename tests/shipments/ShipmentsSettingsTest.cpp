/*
 * Checks the settings the shipments window takes when it loads and those it writes while in use:
 * column widths, row height, line highlighting and automatic refresh. Most tests write texts to
 * the settings store, start the program and compare the grid, menus and shared flags. Others
 * change a size or a dialog field as a user would, then load the window or program again to see
 * the value come back. Settings must be written before the start, because they are read at load.
 */
#include "ShipmentsTest.h"

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "ProgramRun.h"
#include "maint/frmRefresh.h"
#include "settings/SettingsStore.h"
#include "settings/WidthText.h"
#include "platform/forms/DataDropDown.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Twips.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString Tarvelo = QStringLiteral("Tarvelo");

// An empty optional writes nothing, so the program meets a missing key, which is a different case
// from an empty text.
void store(const QString& section, const QString& key, const std::optional<QString>& text)
{
    if (text)
        settings::WriteSetting(Tarvelo, section, key, *text);
}

// The default "absent" makes a key that was never written visible to a comparison.
QString stored(const QString& section, const QString& key)
{
    return settings::ReadSetting(Tarvelo, section, key, QStringLiteral("absent"));
}

// Drags the divider at the end of a header section by `distance` pixels, as the user does.
void dragDivider(QHeaderView& header, int section, int distance)
{
    const bool across = header.orientation() == Qt::Horizontal;
    // The divider is gripped on the last pixel of the section: one that starts at 100 and is 50
    // wide is gripped at 149.
    const int end = header.sectionViewportPosition(section) + header.sectionSize(section) - 1;
    const QPoint from = across ? QPoint(end, header.height() / 2) : QPoint(header.width() / 2, end);
    const QPoint to = from + (across ? QPoint(distance, 0) : QPoint(0, distance));
    QWidget* surface = header.viewport();
    // The events go to the viewport, which is the part of a header that receives the mouse. All
    // three are needed, as the resize runs between press and release.
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
}

// The first part is what is set before the start, the optionals being stored texts; the rest is
// the state expected after it. The name also becomes part of the test's name, so it must be
// unique.
struct OptionsCase {
    const char* name;
    // The shared flag's value before loading, which shows whether a stored word sets the flag or
    // leaves it alone.
    bool highlightBefore;
    std::optional<QString> highlight, interval, enabled;
    // The flag and the menu's check are expected separately because they can differ: with "yes"
    // stored, the flag stays true while the check stays off.
    bool highlightOn;
    bool highlightChecked;
    qint16 refreshInterval;
    bool autoRefreshOn;
};

// Intervals are read from their leading number: "12 minutes" gives 12, "2.5" gives 2 and "abc"
// gives 0. The words count only in their exact case, so "true" does not turn the refresh on.
const std::vector<OptionsCase> OptionsCases = {
    {"nothing stored", false, std::nullopt, std::nullopt, std::nullopt, false, false, 0, false},
    {"all on", false, "True", "12 minutes", "True", true, true, 12, true},
    // Other words change neither the flag nor the menu's designed check.
    {"words in other cases", true, "yes", "abc", "true", true, false, 0, false},
    {"highlight off", true, "False", "2.5", "False", false, false, 2, false},
    {"refresh on without an interval", false, std::nullopt, "0", "True", false, false, 0, true},
    // What the timer cannot count is read as no interval, without a message.
    {"interval beyond the timer", false, std::nullopt, "99999", "True", false, false, 0, true},
    {"negative interval", false, std::nullopt, "-5", "True", false, false, 0, true},
};

// Serves both plain and parameterized tests. GetParam may be called only in the TEST_P body; in a
// TEST_F there is no parameter to get.
class ShipmentsSettingsTest : public ShipmentsTest, public testing::WithParamInterface<OptionsCase> {};

} // namespace

TEST_F(ShipmentsSettingsTest, StoredColumnWidthsAndRowHeightAreTakenAtLoad)
{
    store("Column Widths", "Column3", "2010");
    store("Column Widths", "Column4", "2505");
    store("Column Widths", "Column5", "0");
    store("Column Widths", "Column19", "1234.5");
    store("Row Height", "Height", "330");
    frmShipments& form = startShipping();
    EXPECT_DOUBLE_EQ(grid().Columns(3).Width(), 2010);
    EXPECT_DOUBLE_EQ(grid().Columns(5).Width(), 690);      // 0 leaves the designed width
    EXPECT_DOUBLE_EQ(grid().Columns(19).Width(), 1234.5);
    EXPECT_DOUBLE_EQ(grid().Columns(0).Width(), 1155);
    // The row height is kept in whole pixels, so it may miss the stored twips a little; at 96 dpi
    // one pixel is 15 twips.
    EXPECT_NEAR(grid().RowHeight(), 330, 15);
    EXPECT_EQ(grid().horizontalHeader()->sectionSize(3), forms::twipsToPixels(2010, Qt::Horizontal));
    // The job list opens as wide as the two job columns.
    EXPECT_DOUBLE_EQ(form.tdbdJobNum->Columns(0).Width(), 2010);
    EXPECT_DOUBLE_EQ(form.tdbdJobNum->Columns(1).Width(), 2505);
}

TEST_F(ShipmentsSettingsTest, WithoutStoredSizesTheGridHasItsDesignedOnes)
{
    startShipping();
    const double designed[] = {1155, 1770, 1290, 930, 3120, 690, 1080, 765, 1650, 1455,
                               1545, 1545, 1545, 1545, 1545, 510, 1545, 870, 870, 5850};
    for (int column = 0; column < 20; ++column)
        EXPECT_DOUBLE_EQ(grid().Columns(column).Width(), designed[column]) << column;
    // The default row height depends on the font, so it is taken from an untouched grid instead of
    // a fixed number.
    const forms::DataGrid fresh;
    EXPECT_DOUBLE_EQ(grid().RowHeight(), fresh.RowHeight());
}

TEST_F(ShipmentsSettingsTest, ResizingAColumnOrTheRowsStoresTheNewSize)
{
    startShipping();
    dragDivider(*grid().horizontalHeader(), 2, 30);
    const double width = grid().Columns(2).Width();
    // At 96 dpi 30 pixels are 450 twips, so about 1740 is expected; the tolerance covers rounding
    // to pixels.
    EXPECT_NEAR(width, 1290 + forms::pixelsToTwips(30, Qt::Horizontal), 20);
    EXPECT_EQ(stored("Column Widths", "Column2"), settings::WidthText(float(width)));
    // Only the dragged column is written; its neighbour keeps no entry.
    EXPECT_EQ(stored("Column Widths", "Column1"), "absent");

    dragDivider(*grid().verticalHeader(), 0, 10);
    const double height = grid().RowHeight();
    EXPECT_GT(height, forms::DataGrid().RowHeight());
    EXPECT_EQ(stored("Row Height", "Height"), settings::WidthText(float(height)));

    // The next load takes them.
    basGlobals::ShipmentsForm().parentWidget()->close();
    // Closing only posts the deletion. Delivering it here makes the window really go, so that the
    // next use of grid() loads a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(basGlobals::ShipmentsFormLoaded());
    EXPECT_DOUBLE_EQ(grid().Columns(2).Width(), double(settings::WidthFromText(stored("Column Widths", "Column2"))));
}

TEST_P(ShipmentsSettingsTest, HighlightingAndAutomaticRefreshAreTakenAtLoad)
{
    const OptionsCase& c = GetParam();
    store("Highlight Line", "Highlight", c.highlight);
    store("Refresh", "Interval", c.interval);
    store("Refresh", "Enabled", c.enabled);
    // Set before the start, since loading may overwrite it.
    basGlobals::HighlightLineOn = c.highlightBefore;
    frmShipments& form = startShipping();
    const frmMain& frame = basGlobals::MainForm();
    EXPECT_EQ(basGlobals::HighlightLineOn, c.highlightOn);
    EXPECT_EQ(frame.mnuOptionsHighlightLine->isChecked(), c.highlightChecked);
    EXPECT_EQ(basGlobals::RefreshInterval, c.refreshInterval);
    EXPECT_EQ(frame.mnuOptionsAutoRefreshEnabled->isEnabled(), c.refreshInterval != 0);
    EXPECT_EQ(basGlobals::AutoRefreshOn, c.autoRefreshOn);
    EXPECT_EQ(form.timRefreshTimer->isActive(), c.autoRefreshOn);
    EXPECT_EQ(frame.mnuOptionsAutoRefreshEnabled->isChecked(), c.autoRefreshOn);
    // The timer ticks once a minute whatever interval is stored; the number of minutes is kept in
    // RefreshInterval.
    EXPECT_EQ(form.timRefreshTimer->interval(), 60000);
    EXPECT_TRUE(prompter.prompts().empty());
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ShipmentsSettingsTest, MinutesTypedInTheRefreshDialogAreTakenAtTheNextStart)
{
    startShipping();
    // Queued before the menu item is triggered, because the modal dialog holds up this function
    // until it closes. The zero timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<frmRefresh*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->chkAutoRefresh->setChecked(true);
        dialog->txtRefreshTimer->clear();
        // Five digits are typed but 9999 arrives, a value that still fits the 16-bit interval.
        QTest::keyClicks(dialog->txtRefreshTimer, QStringLiteral("99999"));
        dialog->cmdOK->click();
    });
    basGlobals::MainForm().mnuOptionsAutoRefreshSettings->trigger();
    EXPECT_EQ(basGlobals::RefreshInterval, 9999);

    // Ending the program and starting again shows that the values come from the store and not from
    // what is left in memory.
    shell_test::closeProgram();
    frmShipments& again = startShipping();
    EXPECT_TRUE(prompter.prompts().empty());
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(basGlobals::RefreshInterval, 9999);
    EXPECT_TRUE(basGlobals::AutoRefreshOn);
    EXPECT_TRUE(again.timRefreshTimer->isActive());
}

INSTANTIATE_TEST_SUITE_P(StoredOptions, ShipmentsSettingsTest, testing::ValuesIn(OptionsCases),
                         [](const testing::TestParamInfo<OptionsCase>& param) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "all on" becomes "all_on".
                             std::string name = param.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });
