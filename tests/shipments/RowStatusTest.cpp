/*
 * Checks how a shipment's dates and flags decide the caption in the navigation bar, whether Cancel
 * is offered, and the colours painted in the grid. One table of rows drives all the tests: the
 * fixture's constructor inserts them before the program starts, and each test finds them again by
 * work order. Colours are judged from the pixels of a painted image, so a cell must be in sight
 * and free of selection when it is painted.
 */
#include "ShipmentsTest.h"

#include "ProgramRun.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "shipments/frmShipments.h"

#include <QColor>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What each look means in pixels is laid down in expectLook: Late is white on red, Asap yellow,
// Shipped blue on white, and Canceled is struck through on the ordinary background.
enum class Look { Normal, Late, Asap, Shipped, Canceled };

// Caption and look are ranked differently when several states meet: ST 8, late and canceled, is
// captioned Late Shipment but painted Canceled; ST 9, late without a scheduled date, has the same
// caption but the Asap look.
struct StatusRow {
    const char* workOrder;
    const char* values;   // ReqShipDate, ActShipDate, Late, Canceled as the dialect writes them
    const char* status;
    bool deleteOffered;
    Look look;
};

// Today is 3/4/2026; every row belongs to the day's view.
const std::vector<StatusRow> StatusRows = {
    {"ST 1", "#3/4/2026#, Null, No, No", "Order Status:  On-Time", true, Look::Normal},
    {"ST 2", "#3/3/2026#, Null, Yes, No", "Order Status:  Late Shipment", true, Look::Late},
    {"ST 3", "#3/2/2026#, #3/4/2026#, Yes, No", "Order Status: Shipped Late", false, Look::Shipped},
    {"ST 4", "Null, Null, No, No", "Order Status:  Ship ASAP", true, Look::Asap},
    {"ST 5", "Null, #3/4/2026#, No, No", "Order Status:  Shipped ASAP", false, Look::Shipped},
    {"ST 6", "#3/4/2026#, #3/4/2026#, No, No", "Order Status:  Shipped", false, Look::Shipped},
    {"ST 7", "#3/4/2026#, Null, No, Yes", "Order Status:  Canceled", true, Look::Canceled},
    {"ST 8", "#3/4/2026#, Null, Yes, Yes", "Order Status:  Late Shipment", true, Look::Canceled},
    {"ST 9", "Null, Null, Yes, No", "Order Status:  Late Shipment", true, Look::Asap},
    {"ST 10", "#3/4/2026#, Null, Null, No", "Order Status:  On-Time", true, Look::Normal},
};

// Each channel may differ by up to 39, so slightly shifted colours still pass: (220, 30, 30)
// counts as red, (255, 255, 0) does not.
bool near(const QColor& colour, const QColor& expected)
{
    return qAbs(colour.red() - expected.red()) < 40 && qAbs(colour.green() - expected.green()) < 40
        && qAbs(colour.blue() - expected.blue()) < 40;
}

// The cells' text is short and left-aligned: their right end shows the background.
QColor background(const QImage& image, const QRect& cell) { return image.pixelColor(cell.right() - 3, cell.center().y()); }

// The outermost pixels are left out so that grid lines do not count: a cell from y 0 to 19 is
// searched from 1 to 18.
bool anyPixel(const QImage& image, const QRect& cell, const std::function<bool(const QColor&)>& test)
{
    for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
        for (int x = cell.left() + 1; x < cell.right(); ++x) {
            if (test(image.pixelColor(x, y)))
                return true;
        }
    }
    return false;
}

// The longest stretch of text-coloured pixels along a line of the cell: a line struck
// through runs across the gap between "ST" and the number.
int longestTextRun(const QImage& image, const QRect& cell)
{
    // Taken from the cell itself, so the run is measured the same way on every background colour.
    const QColor paper = background(image, cell);
    int longest = 0;
    for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
        int run = 0;
        for (int x = cell.left() + 1; x < cell.right(); ++x) {
            run = near(image.pixelColor(x, y), paper) ? 0 : run + 1;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

bool bluish(const QColor& c) { return c.blue() > 180 && c.red() < 110 && c.green() < 110; }
// A white background passes this too, so it tells text only on a coloured cell.
bool whitish(const QColor& c) { return c.red() > 215 && c.green() > 215 && c.blue() > 215; }

class RowStatusTest : public ShipmentsTest {
protected:
    RowStatusTest()
    {
        for (const StatusRow& row : StatusRows) {
            // %2 fills four columns at once: ST 2 becomes VALUES ('ST 2', #3/3/2026#, Null, Yes,
            // No, Yes).
            demo->execute(QStringLiteral("INSERT INTO Shipments (WorkOrder, ReqShipDate, ActShipDate, Late, Canceled, OKToShip)"
                                         " VALUES ('%1', %2, Yes)")
                              .arg(QString::fromLatin1(row.workOrder), QString::fromLatin1(row.values)));
        }
    }

    // The look of a cell as painted now; the grid has no current cell, so neither selection
    // nor focus covers it. Only the work order cell has text to look at.
    static void expectLook(const QImage& image, int row, int column, Look look, const char* name)
    {
        // The rectangle is that of the current scroll position, so the grid must not scroll
        // between painting the image and this call.
        const QRect cell = grid().visualRect(grid().model()->index(row, column));
        const QColor paper = grid().palette().color(QPalette::Base);
        const bool withText = column == 0;
        SCOPED_TRACE(std::string(name) + " column " + std::to_string(column));
        switch (look) {
        case Look::Normal:
            EXPECT_TRUE(near(background(image, cell), paper));
            EXPECT_FALSE(anyPixel(image, cell, bluish));
            EXPECT_LT(longestTextRun(image, cell), 16);
            break;
        case Look::Late:
            EXPECT_TRUE(near(background(image, cell), Qt::red));
            // Compared with withText rather than just expected true: a cell without text must show
            // no white at all.
            EXPECT_EQ(anyPixel(image, cell, whitish), withText);
            break;
        case Look::Asap:
            EXPECT_TRUE(near(background(image, cell), Qt::yellow));
            break;
        case Look::Shipped:
            EXPECT_TRUE(near(background(image, cell), Qt::white));
            EXPECT_EQ(anyPixel(image, cell, bluish), withText);
            break;
        case Look::Canceled:
            EXPECT_TRUE(near(background(image, cell), paper));
            // The line needs text to run through. Plain text must stay under 16 pixels, a struck
            // line must exceed 20.
            if (withText) {
                EXPECT_GT(longestTextRun(image, cell), 20) << "struck through";
            }
            break;
        }
    }

    // The grid painted with this cell in sight.
    static QImage paintedWith(int row, int column)
    {
        grid().scrollTo(grid().model()->index(row, column));
        grid().viewport()->update();
        return paintedGrid();
    }

    static void leaveNoCurrentCell()
    {
        // Clearing the selection leaves the current index in place, so that is cleared as well.
        grid().clearSelection();
        grid().selectionModel()->clearCurrentIndex();
    }
};

} // namespace

TEST_F(RowStatusTest, TheCurrentRowsStatusIsShownAndGovernsCancel)
{
    frmShipments& form = startShipping();
    selectTab(2);
    for (const StatusRow& status : StatusRows) {
        const int row = rowOf(status.workOrder);
        ASSERT_GE(row, 0) << status.workOrder;
        makeCurrent(row, 1);
        EXPECT_EQ(form.Data1->caption(), status.status) << status.workOrder;
        // Cancel is refused just for the rows with an ActShipDate: ST 3, ST 5 and ST 6.
        EXPECT_EQ(form.cmdDelete->isEnabled(), status.deleteOffered) << status.workOrder;
        EXPECT_TRUE(form.cmdMove->isEnabled()) << status.workOrder;
        EXPECT_FALSE(form.cmdUpdate->isEnabled()) << status.workOrder;
    }
}

TEST_F(RowStatusTest, CancelFollowsTheRowsStatusWhateverTheNavigationBarSays)
{
    frmShipments& form = startShipping();
    selectTab(2);
    for (const StatusRow& status : StatusRows) {
        makeCurrent(rowOf(status.workOrder), 1);
        // Another caption in the bar (a message, another window's words) changes nothing.
        for (const QString& caption : {QStringLiteral("Shipped to the wrong dock?"), QString()}) {
            form.Data1->setCaption(caption);
            form.ActivateControls();
            EXPECT_EQ(form.cmdDelete->isEnabled(), status.deleteOffered) << status.workOrder << " " << caption.toStdString();
        }
    }
}

TEST_F(RowStatusTest, OnlyTheWorkOrderIsColouredUnlessWholeLinesAreHighlighted)
{
    startShipping();
    selectTab(2);
    leaveNoCurrentCell();
    for (const StatusRow& status : StatusRows) {
        const int row = rowOf(status.workOrder);
        const QImage painted = paintedWith(row, 1);
        expectLook(painted, row, 0, status.look, status.workOrder);
        expectLook(painted, row, 1, Look::Normal, status.workOrder);
    }

    basGlobals::HighlightLineOn = true;
    for (const StatusRow& status : StatusRows) {
        const int row = rowOf(status.workOrder);
        // Each column gets its own painting, as scrolling to column 19 can take column 0 out of
        // sight.
        for (int column : {0, 1, 19})
            expectLook(paintedWith(row, column), row, column, status.look, status.workOrder);
    }
}

TEST_F(RowStatusTest, ScreenshotOfTodaysShipmentsInTheirColours)
{
    frmMain& frame = startAs("shipping", "shipping");
    basGlobals::HighlightLineOn = true;
    leaveNoCurrentCell();
    grid().viewport()->update();
    shell_test::saveScreenshot(frame, "shipments-today");
    // The day's rows in sight are painted whole in the colours of their status.
    const QImage painted = paintedGrid();
    int looked = 0;
    for (const StatusRow& status : StatusRows) {
        const int row = rowOf(status.workOrder);
        // A row that is not in the view gives -1, and one cut off at the edge has no whole cell to
        // judge; both are passed over.
        if (row < 0 || !grid().viewport()->rect().contains(grid().visualRect(grid().model()->index(row, 1))))
            continue;
        for (int column : {0, 1})
            expectLook(painted, row, column, status.look, status.workOrder);
        ++looked;
    }
    // Without this the test would pass even if every row had been skipped.
    EXPECT_GE(looked, 6);
}
