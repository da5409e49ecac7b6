/*
 * Checks where CenterForm puts a window. A table of placements covers top-level windows, including
 * those the screen's edges push back, and a separate test covers a window inside an MDI area. The
 * table's positions hold for one screen size and resolution, which SetUp asserts before a case
 * runs.
 */
#include "search/basUtilityFunctions.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <gtest/gtest.h>

using basUtilityFunctions::CenterForm;

namespace {

// Positions in pixels of the offscreen platform's screen (800 x 800 at 96 dpi, 15 twips to
// the pixel). Both windows are frameless, so their outer and inner rectangles agree.
struct Placement {
    const char* name;
    QRect owner;
    QSize window;
    QPoint expected;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.name; }

// GoogleTest allows no spaces in test names, so "wider than the screen" becomes
// "wider_than_the_screen".
std::string caseName(const testing::TestParamInfo<Placement>& placement)
{
    return QString(placement.param.name).replace(' ', '_').toStdString();
}

class CenterFormTest : public testing::TestWithParam<Placement> {
protected:
    void SetUp() override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_EQ(screen->availableGeometry(), QRect(0, 0, 800, 800));
        ASSERT_EQ(screen->logicalDotsPerInchX(), 96);
        ASSERT_EQ(screen->logicalDotsPerInchY(), 96);
        for (QWidget* w : {&owner, &window})
            w->setWindowFlag(Qt::FramelessWindowHint);
    }

    QWidget owner;
    QWidget window;
};

TEST_P(CenterFormTest, CentresOverTheOwnerAndKeepsToTheScreen)
{
    const Placement& p = GetParam();
    owner.setGeometry(p.owner);
    window.resize(p.window);
    owner.show();
    window.show();

    CenterForm(window, owner);

    // Compares the size too, so centring must move the window without resizing it.
    EXPECT_EQ(window.frameGeometry(), QRect(p.expected, p.window));
}

// An owner at -300, 400 wide, centres a 300 wide window at -250, which is moved to 0. From 600 it
// would be 650 and is held at 800 - 300 = 500. A window wider than the screen keeps its right edge
// on it: 800 - 1000 = -200.
INSTANTIATE_TEST_SUITE_P(
    Windows, CenterFormTest,
    testing::Values(
        // 1500 + (9000 - 4485) \ 2 = 3757 twips = 250.47 pixels: the half twip is dropped
        // (kept, it would make 250.53, that is 251)
        Placement{"centred", {100, 50, 600, 400}, {299, 199}, {250, 150}},
        Placement{"owner off the left edge", {-300, 100, 400, 300}, {300, 200}, {0, 150}},
        Placement{"overhanging the right edge", {600, 0, 400, 300}, {300, 200}, {500, 50}},
        Placement{"wider than the screen", {200, 0, 1000, 600}, {1000, 200}, {-200, 200}},
        Placement{"overhanging the bottom edge", {0, 600, 400, 400}, {200, 300}, {100, 500}},
        Placement{"owner above the screen", {0, -500, 400, 400}, {200, 200}, {100, 0}}),
    caseName);

TEST(CenterFormMdi, AnMdiWindowMovesInItsAreaAsTheFrameMeasuresIt)
{
    QMainWindow frame;
    frame.setWindowFlag(Qt::FramelessWindowHint);
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    frame.setGeometry(40, 30, 600, 400);
    auto* contents = new QLabel("Truck lines");
    QMdiSubWindow* child = area->addSubWindow(contents);
    frame.show();
    child->resize(200, 100);
    const QRect contentsBefore = contents->geometry();

    // The label is passed, but its sub-window is what must move. Centring within the frame alone
    // would give 200, 150; the frame's own position of 40, 30 is added.
    CenterForm(*contents, frame);

    // 600 + (9000 - 3000) \ 2 = 3600 twips, 450 + (6000 - 1500) \ 2 = 2700 twips
    EXPECT_EQ(child->geometry(), QRect(240, 180, 200, 100));
    EXPECT_EQ(contents->geometry(), contentsBefore);
}

} // namespace
