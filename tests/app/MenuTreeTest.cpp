// The frame as designed: its caption, the whole menu tree with access keys, check marks and
// enabled states, and the toolbar's captioned buttons.

#include "ProgramTest.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

// One line per item: name, caption, [x] or [ ] for a check mark, and what else differs
// from an enabled plain item; submenus indented under their item.
QStringList outline(const QList<QAction*>& items, const QString& indent = {})
{
    // The walk goes depth first: an item's own line comes before the lines of its submenu, which
    // are appended to the same flat list with two more spaces of indent. An item of the Print
    // submenu therefore starts with four spaces.
    QStringList lines;
    for (const QAction* item : items) {
        // An item that opens a submenu goes by the object name of its QMenu, not by that of the
        // action in the parent menu. That is how the top entries come out as mnuFile or mnuEdit.
        const QString name = item->menu() ? item->menu()->objectName() : item->objectName();
        // A separator has no caption or state worth comparing, so its line ends with a dash and
        // the checks below are skipped.
        if (item->isSeparator()) {
            lines << indent + name + " -";
            continue;
        }
        QString line = indent + name + " \"" + item->text() + '"';
        // The brackets appear for checkable items only, so an unchecked item ("[ ]") and one that
        // cannot be checked (no brackets) give different lines.
        if (item->isCheckable())
            line += item->isChecked() ? " [x]" : " [ ]";
        // Each action tells its own state only: mnuEdit prints "disabled" while the three items
        // under it print without the word.
        if (!item->isEnabled())
            line += " disabled";
        // None of the expected lines has a shortcut, so giving an item one makes the comparison
        // fail.
        if (!item->shortcut().isEmpty())
            line += " shortcut " + item->shortcut().toString();
        lines << line;
        if (item->menu())
            lines << outline(item->menu()->actions(), indent + "  ");
    }
    return lines;
}

} // namespace

using MenuTreeTest = ProgramTest;

TEST_F(MenuTreeTest, TheMenusHaveTheDesignedItemsChecksAndStates)
{
    // This test calls neither startAs nor load, so the states listed below are those of the frame
    // before a login.
    frmMain& frame = basGlobals::MainForm();
    EXPECT_EQ(frame.windowTitle(), "Tarvelo");
    // The entries must match in order and indent as well as in text. The ampersand marks the
    // access key and is part of the caption, so moving it from one letter to another is a
    // difference too. Raw strings keep the quotes around the captions readable.
    const QStringList expected = {
        R"(mnuFile "&File")",
        R"(  mnuFileShowShip "Show &Shipments")",
        R"(  mnuFileShowCal "Show &Calendar")",
        R"(  mnuFileShowTruckLines "Show &Truck Lines")",
        R"(  mnuFilePrint "&Print")",
        R"(    mnuFilePrintStandard "Standard Report")",
        R"(    mnuFilePrintBarcode "Barcoded Labels or Packing Lists")",
        R"(    mnuFilePrintSep -)",
        R"(    mnuFilePrintVirirezuzo "Virirezuzo Report")",
        R"(  mnuFileSep1 -)",
        R"(  mnuFileExit "E&xit")",
        R"(mnuEdit "&Edit" disabled)",
        R"(  mnuEditChange "&Change Date...")",
        R"(  mnuEditApply "&Apply")",
        R"(  mnuEditDelete "&Delete")",
        R"(mnuView "&View")",
        R"(  mnuViewToolbar "&Toolbar" [x])",
        R"(  mnuViewStatusBar "&Status Bar" [x])",
        R"(  mnuViewSalesColumns "S&ales Columns" [ ])",
        R"(  mnuViewShippingColumns "S&hipping Columns" [x])",
        R"(mnuOptions "&Options")",
        R"(  mnuOptionsHighlightLine "&Highlight Line" [ ])",
        R"(  mnuOptionsAutoRefresh "&AutoRefresh")",
        R"(    mnuOptionsAutoRefreshEnabled "&Enabled" [ ])",
        R"(    mnuOptionsAutoRefreshSettings "&Settings...")",
        R"(mnuWindow "&Window")",
        R"(  mnuWindowDefaultColumnWidths "Default Column &Widths")",
        R"(  mnuWindowDefaultRowHeight "Default Row &Height")",
    };
    // Both trees are joined to one text, so a single comparison finds missing, extra and reordered
    // items alike, and a failure prints the trees whole instead of one differing line.
    EXPECT_EQ(outline(frame.menuBar()->actions()).join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST_F(MenuTreeTest, TheMembersAreTheItemsOfTheirNames)
{
    frmMain& frame = basGlobals::MainForm();
    // QObject is the base that actions, menus, the toolbar and the status bar share, so one list
    // can hold them together.
    const QList<const QObject*> members = {
        frame.mnuFile, frame.mnuFileShowShip, frame.mnuFileShowCal, frame.mnuFileShowTruckLines,
        frame.mnuFilePrint, frame.mnuFilePrintStandard, frame.mnuFilePrintBarcode,
        frame.mnuFilePrintVirirezuzo, frame.mnuFileExit, frame.mnuEdit, frame.mnuEditChange,
        frame.mnuEditApply, frame.mnuEditDelete, frame.mnuView, frame.mnuViewToolbar,
        frame.mnuViewStatusBar, frame.mnuViewSalesColumns, frame.mnuViewShippingColumns,
        frame.mnuOptions, frame.mnuOptionsHighlightLine, frame.mnuOptionsAutoRefresh,
        frame.mnuOptionsAutoRefreshEnabled, frame.mnuOptionsAutoRefreshSettings, frame.mnuWindow,
        frame.mnuWindowDefaultColumnWidths, frame.mnuWindowDefaultRowHeight, frame.tlbrToolbar,
        frame.sbStatus,
    };
    for (const QObject* member : members) {
        // A null member must stop the test here, because the next line reads its object name.
        ASSERT_NE(member, nullptr);
        // The search goes through the frame's descendants at every depth by the member's own
        // object name and must come back with the same object. It fails when the member is not in
        // the frame's object tree, or when another object of that name is found first.
        EXPECT_EQ(frame.findChild<QObject*>(member->objectName()), member) << member->objectName().toStdString();
    }
}

TEST_F(MenuTreeTest, TheToolbarHasFiveCaptionedButtonsWithImagesAndToolTips)
{
    frmMain& frame = basGlobals::MainForm();
    EXPECT_EQ(frame.tlbrToolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    struct Button {
        QString key;
        QString caption;
        QString toolTip;
        bool enabled;
    };
    // Listed in the order of the toolbar from its first button on, since the loop below compares
    // by position.
    const QList<Button> expected = {
        {"Ship", "Shipments", "Show Shipment Window", true},
        {"Cal", "Calendar", "Show Calendar Window", true},
        {"Truck", "Truck Lines", "Show Truck Lines Window", true},
        {"Search", "Search", "Search for shipments by more than date", true},
        {"Print", "Print", "Print Barcoded Labels or Packing Lists", true},
    };
    const QList<QAction*> buttons = frame.tlbrToolbar->actions();
    // The loop uses one index for both lists, so differing sizes must end the test before it. A
    // separator is an action as well and would count here.
    ASSERT_EQ(buttons.size(), expected.size());
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(expected[i].key.toStdString());
        EXPECT_EQ(buttons[i]->objectName(), expected[i].key);
        EXPECT_EQ(buttons[i]->text(), expected[i].caption);
        EXPECT_EQ(buttons[i]->toolTip(), expected[i].toolTip);
        EXPECT_EQ(buttons[i]->isEnabled(), expected[i].enabled);
        // An icon without an image yields a null pixmap, so this tells a button with a picture
        // from one with a caption alone.
        EXPECT_FALSE(buttons[i]->icon().pixmap(32, 32).isNull());
    }
}
