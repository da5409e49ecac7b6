// The search window: its design, what it offers when it opens, how the lists narrow each
// other, Select All and Clear Selections, and the rows Apply shows for choices and status
// clicks, checked against the stored shipments read on their own.

#include "SearchTest.h"

#include "ProgramRun.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Twips.h"
#include "platform/runtime/Clock.h"
#include "search/frmSearch.h"
#include "shipments/frmShipments.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cmath>

using forms::twipsToPixels;

namespace {

using SearchWindowTest = SearchTest;

// The form has to be the direct content of an MDI subwindow, because the cast's result is
// dereferenced at once.
QMdiSubWindow& childOf(QWidget& form) { return *qobject_cast<QMdiSubWindow*>(form.parentWidget()); }

// Takes a place in twips and gives it in pixels. Each of the four numbers is converted on its own,
// along its own axis, so a width is rounded by itself and not as the difference of two converted
// edges.
QRect twipsRect(double left, double top, double width, double height)
{
    return {twipsToPixels(left, Qt::Horizontal), twipsToPixels(top, Qt::Vertical), twipsToPixels(width, Qt::Horizontal),
            twipsToPixels(height, Qt::Vertical)};
}

// The size of the whole subwindow, title bar and border included, since it is compared with the
// size of the QMdiSubWindow and not with that of the form inside it.
QSize designedOuterSize() { return twipsRect(0, 0, 7710, 5910).size(); }

void apply(frmSearch& form) { QTest::mouseClick(form.cmdApplyButton, Qt::LeftButton); }

} // namespace

TEST_F(SearchWindowTest, ControlsStandAtTheirDesignedPlacesWithTheirCaptionsAndTabOrder)
{
    frmSearch& form = openSearch();
    EXPECT_EQ(form.windowTitle(), "Search Criteria");
    EXPECT_EQ(form.font().pointSizeF(), 8.25);
    // A control, its caption and its place relative to its parent. That is why the same 120, 240
    // returns for the list in each of the four frames: geometry() counts from the frame's corner,
    // not from the window's.
    struct Placed {
        QWidget* control;
        QString caption;
        QRect place;
    };
    const std::vector<Placed> controls = {
        {form.fraCustName, "Customer Name", twipsRect(0, 0, 2415, 4335)},
        {form.lstCustList, "", twipsRect(120, 240, 2175, 2985)},
        {form.cmdClearSelections[0], "Clear Selections", twipsRect(120, 3360, 2175, 375)},
        {form.cmdSelectAll[0], "Select All", twipsRect(120, 3840, 2175, 375)},
        {form.fraPartNum, "Part #", twipsRect(2520, 0, 1695, 4335)},
        {form.lstPartNumList, "", twipsRect(120, 240, 1455, 2985)},
        {form.cmdClearSelections[3], "Clear Selections", twipsRect(120, 3360, 1455, 375)},
        {form.cmdSelectAll[3], "Select All", twipsRect(120, 3840, 1455, 375)},
        {form.fraWorkOrder, "Work Order #", twipsRect(4320, 0, 1575, 4335)},
        {form.lstWorkOrderNum, "", twipsRect(120, 240, 1335, 2985)},
        {form.cmdClearSelections[1], "Clear Selections", twipsRect(120, 3360, 1335, 375)},
        {form.cmdSelectAll[1], "Select All", twipsRect(120, 3840, 1335, 375)},
        {form.fraCustomerPO, "Customer PO #", twipsRect(6000, 0, 1575, 4335)},
        {form.lstCustPO, "", twipsRect(120, 240, 1335, 2985)},
        {form.cmdClearSelections[2], "Clear Selections", twipsRect(120, 3360, 1335, 375)},
        {form.cmdSelectAll[2], "Select All", twipsRect(120, 3840, 1335, 375)},
        {form.fraShipmentStatus, "Shipment Status", twipsRect(0, 4440, 3855, 855)},
        {form.chkStatus[0], "Scheduled", twipsRect(120, 240, 1095, 255)},
        {form.chkStatus[1], "Late", twipsRect(120, 480, 855, 255)},
        {form.chkStatus[2], "Shipped", twipsRect(1320, 240, 1095, 255)},
        {form.chkStatus[3], "Canceled", twipsRect(1320, 480, 975, 255)},
        {form.chkStatus[4], "ASAP", twipsRect(2760, 240, 855, 255)},
        {form.lblSelectAll, "Select All", twipsRect(3960, 4440, 735, 255)},
        {form.pbSelectAll, "", twipsRect(4800, 4440, 2655, 255)},
        {form.cmdCloseButton, "&Close", twipsRect(4920, 4920, 1215, 375)},
        {form.cmdApplyButton, "&Apply", twipsRect(6240, 4920, 1215, 375)},
    };
    for (const Placed& placed : controls) {
        const std::string name = placed.control->objectName().toStdString();
        EXPECT_EQ(placed.control->geometry(), placed.place) << name;
        // Looking the control up by its object name must lead back to the same pointer, so a
        // misspelled name, or one that another widget answers to first, fails here.
        EXPECT_EQ(form.findChild<QWidget*>(placed.control->objectName()), placed.control) << name;
        // The caption is read by the kind of control: a frame has a title, while push buttons and
        // check boxes share the text of QAbstractButton. Lists and the progress bar match no
        // branch, so their empty captions in the table are not compared.
        if (auto* frame = qobject_cast<QGroupBox*>(placed.control)) {
            EXPECT_EQ(frame->title(), placed.caption) << name;
        } else if (auto* button = qobject_cast<QAbstractButton*>(placed.control)) {
            EXPECT_EQ(button->text(), placed.caption) << name;
        } else if (auto* label = qobject_cast<QLabel*>(placed.control)) {
            EXPECT_EQ(label->text(), placed.caption) << name;
        }
    }
    for (QListWidget* list : {form.lstCustList, form.lstPartNumList, form.lstWorkOrderNum, form.lstCustPO})
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    for (QCheckBox* box : form.chkStatus)
        EXPECT_TRUE(box->isChecked());
    // isHidden() asks about the widget's own state, whereas isVisible() would also be false when
    // merely a parent is not shown.
    EXPECT_TRUE(form.lblSelectAll->isHidden());
    EXPECT_TRUE(form.pbSelectAll->isHidden());
    EXPECT_EQ(form.pbSelectAll->minimum(), 0);
    EXPECT_EQ(form.pbSelectAll->maximum(), 100);
    for (forms::DataSource* source : {form.datCustomerNames, form.datPartNums, form.datWorkOrders, form.datCustPO})
        EXPECT_TRUE(source->isHidden());

    // Walks Qt's circular focus chain from the first button for 19 stops: eight list buttons, five
    // check boxes, Close, Apply and four lists. Widgets without a focus policy and hidden ones are
    // part of the chain too, so the inner loop steps over them before a name is recorded.
    QStringList order;
    QWidget* widget = form.cmdClearSelections[0];
    for (int step = 0; step < 19; ++step, widget = widget->nextInFocusChain()) {
        while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(&form))
            widget = widget->nextInFocusChain();
        order << widget->objectName();
    }
    EXPECT_EQ(order, QStringList({"cmdClearSelections_0", "cmdClearSelections_1", "cmdClearSelections_2", "chkStatus_0",
                                  "chkStatus_1", "chkStatus_2", "chkStatus_3", "chkStatus_4", "cmdSelectAll_0",
                                  "cmdSelectAll_1", "cmdSelectAll_2", "cmdCloseButton", "cmdApplyButton",
                                  "lstCustList", "lstWorkOrderNum", "lstCustPO", "lstPartNumList",
                                  "cmdClearSelections_3", "cmdSelectAll_3"}));
    shell_test::saveScreenshot(childOf(form), "search-window-opened");
}

TEST_F(SearchWindowTest, OpensAtTheTopLeftOnceAndKeepsItsSize)
{
    frmSearch& form = openSearch();
    QMdiSubWindow& child = childOf(form);
    EXPECT_EQ(child.pos(), QPoint(0, 0));
    EXPECT_EQ(child.size(), designedOuterSize());
    EXPECT_TRUE(child.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(child.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(basGlobals::MainForm().mdiArea()->activeSubWindow(), &child);

    // A resize is refused outright: the size is the designed one straight afterwards. Maximizing
    // is refused in the same way, while minimizing works and showNormal() brings the designed size
    // back.
    child.resize(child.size() + QSize(120, 80));
    EXPECT_EQ(child.size(), designedOuterSize());
    child.showMaximized();
    EXPECT_FALSE(child.isMaximized());
    EXPECT_EQ(child.size(), designedOuterSize());
    child.showMinimized();
    EXPECT_TRUE(child.isMinimized());
    child.showNormal();
    EXPECT_EQ(child.size(), designedOuterSize());

    // The Search button again shows the same window.
    basGlobals::MainForm().tlbrToolbar->findChild<QAction*>(QStringLiteral("Search"))->trigger();
    EXPECT_EQ(basGlobals::MainForm().findChildren<frmSearch*>().size(), 1);
    EXPECT_EQ(searchWindow(), &form);
}

TEST_F(SearchWindowTest, OpeningFillsTheListsWithTheDistinctValuesAndSelectsNothing)
{
    frmSearch& form = openSearch();
    const auto all = [](const StoredShipment&) { return true; };
    // These comparisons include the order of the items, unlike those of the narrowed lists in a
    // later test, which sort both sides first.
    EXPECT_EQ(items(*form.lstCustList), valuesWhere([](const StoredShipment& s) { return s.customer; }, all));
    EXPECT_EQ(items(*form.lstPartNumList), valuesWhere([](const StoredShipment& s) { return s.jobNumber; }, all));
    EXPECT_EQ(items(*form.lstWorkOrderNum), valuesWhere([](const StoredShipment& s) { return s.workOrder; }, all));
    EXPECT_EQ(items(*form.lstCustPO), valuesWhere([](const StoredShipment& s) { return s.customerPO; }, all));
    for (QListWidget* list : {form.lstCustList, form.lstPartNumList, form.lstWorkOrderNum, form.lstCustPO})
        EXPECT_TRUE(list->selectedItems().isEmpty()) << list->objectName().toStdString();
    // The status condition is empty as well, although all five boxes are checked. It comes into
    // being with the first click on a box, which is why an untouched window finds every shipment
    // while one with all boxes checked again may not.
    for (const QString& condition : {form.CustInClause(), form.PartNumInClause(), form.WorkOrderInClause(),
                                     form.CustPOInClause(), form.StatusClause()})
        EXPECT_TRUE(condition.isEmpty());
}

TEST_F(SearchWindowTest, ListsTakeClicksControlClicksAndShiftClicks)
{
    frmSearch& form = openSearch();
    QListWidget& list = *form.lstWorkOrderNum;
    const QStringList values = items(list);
    clickItem(list, 1);
    EXPECT_EQ(selectedItems(list), QStringList({values[1]}));
    clickItem(list, 3, Qt::ControlModifier);
    EXPECT_EQ(selectedItems(list), QStringList({values[1], values[3]}));
    clickItem(list, 1, Qt::ControlModifier);
    EXPECT_EQ(selectedItems(list), QStringList({values[3]}));
    // A range from the item clicked last.
    clickItem(list, 6, Qt::ShiftModifier);
    // The range starts at row 1, although the Ctrl click there deselected it: what counts is the
    // row clicked last, not the one still selected. Rows 1 to 6 make the six values of mid(1, 6),
    // and the selected row 3 lies within them.
    EXPECT_EQ(selectedItems(list), values.mid(1, 6));
    EXPECT_EQ(form.WorkOrderInClause(), "IN (\"" + values.mid(1, 6).join("\",\"") + "\")");
    clickItem(list, 0);
    EXPECT_EQ(selectedItems(list), QStringList({values[0]}));
}

TEST_F(SearchWindowTest, CustomersAndPartNumbersNarrowTheOtherLists)
{
    frmSearch& form = openSearch();
    const QStringList customers = items(*form.lstCustList);
    const QString first = customers[0], second = customers[2];
    clickItem(*form.lstCustList, first);
    clickItem(*form.lstCustList, second, Qt::ControlModifier);
    const auto ofTheCustomers = [&](const StoredShipment& s) { return s.customer == first || s.customer == second; };
    // Sorts a copy, so that the narrowed lists are compared by content alone. Duplicates are kept,
    // so a value offered twice still fails the comparison.
    const auto unordered = [](QStringList values) {
        values.sort();
        return values;
    };
    // Choosing customers leaves the customer list itself whole; otherwise the second customer
    // could not be added with Ctrl after the first click.
    EXPECT_EQ(items(*form.lstCustList), customers);
    EXPECT_EQ(unordered(items(*form.lstPartNumList)),
              unordered(valuesWhere([](const StoredShipment& s) { return s.jobNumber; }, ofTheCustomers)));
    EXPECT_EQ(unordered(items(*form.lstWorkOrderNum)),
              unordered(valuesWhere([](const StoredShipment& s) { return s.workOrder; }, ofTheCustomers)));
    EXPECT_EQ(unordered(items(*form.lstCustPO)),
              unordered(valuesWhere([](const StoredShipment& s) { return s.customerPO; }, ofTheCustomers)));
    EXPECT_EQ(form.CustInClause(), "IN (\"" + first + "\",\"" + second + "\")");

    // A work order chosen, then a part number: the customers and the work orders are
    // offered again for that part, nothing selected among them.
    clickItem(*form.lstWorkOrderNum, 0);
    EXPECT_FALSE(form.WorkOrderInClause().isEmpty());
    // Row 0 is a part of the two chosen customers, as the list is already narrowed to them. Its
    // text is taken before the click sets off the refills.
    const QString part = form.lstPartNumList->item(0)->text();
    clickItem(*form.lstPartNumList, 0);
    const auto ofThePart = [&](const StoredShipment& s) { return s.jobNumber == part; };
    EXPECT_EQ(unordered(items(*form.lstCustList)),
              unordered(valuesWhere([](const StoredShipment& s) { return s.customer; }, ofThePart)));
    EXPECT_EQ(unordered(items(*form.lstWorkOrderNum)),
              unordered(valuesWhere([](const StoredShipment& s) { return s.workOrder; }, ofThePart)));
    EXPECT_TRUE(form.lstCustList->selectedItems().isEmpty());
    EXPECT_TRUE(form.lstWorkOrderNum->selectedItems().isEmpty());
    // Choosing a part drops the earlier customer, work order and purchase order conditions, so the
    // part alone decides. Its shipments may therefore include customers other than the two clicked
    // before.
    EXPECT_TRUE(form.CustInClause().isEmpty());
    EXPECT_TRUE(form.WorkOrderInClause().isEmpty());
    EXPECT_TRUE(form.CustPOInClause().isEmpty());
    EXPECT_EQ(form.PartNumInClause(), "IN (\"" + part + "\")");
}

// SQL's logic of unknowns: a comparison with an empty date is neither true nor false.
enum class Truth { False, Unknown, True };
Truth truth(bool value) { return value ? Truth::True : Truth::False; }
Truth either(Truth a, Truth b) { return std::max(a, b); }
Truth both(Truth a, Truth b) { return std::min(a, b); }
// With no scheduled date both this and scheduledBefore give Unknown, so neither can be had by
// negating the other as a plain bool.
Truth scheduledFrom(const StoredShipment& s, const QDate& today)
{
    return s.scheduled ? truth(*s.scheduled >= today) : Truth::Unknown;
}
Truth scheduledBefore(const StoredShipment& s, const QDate& today)
{
    return s.scheduled ? truth(*s.scheduled < today) : Truth::Unknown;
}

// Clicks the boxes in the given order, and every click toggles. The indexes are 0 Scheduled, 1
// Late, 2 Shipped, 3 Canceled and 4 ASAP; naming a box twice, as in {1, 1}, leaves it as it was
// but still counts as clicking.
void clickStatus(frmSearch& form, std::initializer_list<int> boxes)
{
    for (const int box : boxes)
        QTest::mouseClick(form.chkStatus[size_t(box)], Qt::LeftButton);
}

QString customerOf(const StoredShipment& s) { return s.customer; }
QString jobOf(const StoredShipment& s) { return s.jobNumber; }
QString workOrderOf(const StoredShipment& s) { return s.workOrder; }

// What a case does in the window, and the shipments it must show; `picked` holds the values
// it clicked that the data decides.
struct SearchCase {
    // More than a label: the checks at the end of the loop pick cases by this text, by the whole
    // of "every status box cleared" and by the words "customer" and "Canceled". Renaming a case
    // can change which checks apply to it.
    const char* name;
    // Runs first and may append to `picked`; `shows` is called afterwards with the filled list, so
    // it may index only what its own `choose` has added.
    std::function<void(frmSearch&, QStringList& picked)> choose;
    std::function<bool(const StoredShipment&, const QStringList& picked, const QDate& today)> shows;
};

TEST_F(SearchWindowTest, ApplyShowsTheShipmentsOfTheChoicesAndStatusClicks)
{
    const QString virirezuzo = "Virirezuzo", kessler = "Kessler Automotive";
    const QStringList virirezuzoOrders = valuesWhere(workOrderOf, [&](const StoredShipment& s) { return s.customer == virirezuzo; });
    // Two cases below use the first two work orders by index, so the test stops here if the demo
    // data has fewer.
    ASSERT_GE(virirezuzoOrders.size(), 2);
    const std::vector<SearchCase> cases = {
        {"nothing chosen", [](frmSearch&, QStringList&) {}, [](const StoredShipment&, const QStringList&, const QDate&) { return true; }},
        {"two customers",
         [&](frmSearch& f, QStringList&) {
             clickItem(*f.lstCustList, virirezuzo);
             clickItem(*f.lstCustList, kessler, Qt::ControlModifier);
         },
         [&](const StoredShipment& s, const QStringList&, const QDate&) { return s.customer == virirezuzo || s.customer == kessler; }},
        {"a customer, then one of its part numbers",
         [&](frmSearch& f, QStringList& picked) {
             clickItem(*f.lstCustList, virirezuzo);
             // The list is already narrowed to the customer, so row 0 is one of its parts. The
             // click then clears the customer condition, and so the expected rows are matched by
             // part number alone, whoever the customer is.
             picked << f.lstPartNumList->item(0)->text();
             clickItem(*f.lstPartNumList, 0);
             EXPECT_TRUE(f.CustInClause().isEmpty());
         },
         [](const StoredShipment& s, const QStringList& picked, const QDate&) { return s.jobNumber == picked[0]; }},
        {"a customer and two of its work orders",
         [&](frmSearch& f, QStringList&) {
             // A work order chosen after a customer leaves the customer condition in force, so
             // both must hold. The order of clicks matters: a customer chosen later would empty
             // the other choices, as the purchase order case shows.
             clickItem(*f.lstCustList, virirezuzo);
             clickItem(*f.lstWorkOrderNum, virirezuzoOrders[0]);
             clickItem(*f.lstWorkOrderNum, virirezuzoOrders[1], Qt::ControlModifier);
         },
         [&](const StoredShipment& s, const QStringList&, const QDate&) {
             return s.customer == virirezuzo && virirezuzoOrders.mid(0, 2).contains(s.workOrder);
         }},
        {"a purchase order, then a customer",
         [&](frmSearch& f, QStringList&) {
             clickItem(*f.lstCustPO, 0);
             clickItem(*f.lstCustList, kessler);
             // The purchase order was chosen first and is dropped when the customer is clicked, so
             // the expected rows depend on the customer only.
             EXPECT_TRUE(f.CustPOInClause().isEmpty());
         },
         [&](const StoredShipment& s, const QStringList&, const QDate&) { return s.customer == kessler; }},
        {"a customer and one of its purchase orders",
         [&](frmSearch& f, QStringList& picked) {
             clickItem(*f.lstCustList, kessler);
             picked << f.lstCustPO->item(0)->text();
             clickItem(*f.lstCustPO, 0);
         },
         [&](const StoredShipment& s, const QStringList& picked, const QDate&) {
             return s.customer == kessler && s.customerPO == picked[0];
         }},
        {"Canceled cleared", [](frmSearch& f, QStringList&) { clickStatus(f, {3}); },
         [](const StoredShipment& s, const QStringList&, const QDate& today) {
             // The checked boxes are joined with OR, and the cleared one is added with AND. A
             // shipment scheduled before today that is neither late nor shipped gives False for
             // `any` and stays out although it is not canceled. One without a date is Unknown for
             // Scheduled but True for ASAP, so it passes.
             const Truth any = either(either(scheduledFrom(s, today), truth(s.late)),
                                      either(truth(s.shipped.has_value()), truth(!s.scheduled)));
             return both(any, truth(!s.canceled)) == Truth::True;
         }},
        {"Shipped and Canceled cleared", [](frmSearch& f, QStringList&) { clickStatus(f, {2, 3}); },
         [](const StoredShipment& s, const QStringList&, const QDate& today) {
             const Truth any = either(either(scheduledFrom(s, today), truth(s.late)), truth(!s.scheduled));
             // Two cleared boxes are joined with OR, not AND: a shipment must fail at least one of
             // them, not both. One that is shipped but not canceled still passes this half, and
             // appears if it is late, for example; one that is both shipped and canceled does not.
             return both(any, either(truth(!s.shipped), truth(!s.canceled))) == Truth::True;
         }},
        {"a click that leaves every box checked", [](frmSearch& f, QStringList&) { clickStatus(f, {1, 1}); },
         [](const StoredShipment& s, const QStringList&, const QDate& today) {
             // With every box checked there is no second half, yet the condition still filters. A
             // shipment dated before today that is not late, shipped or canceled meets none of the
             // five and is left out, whereas the case with nothing chosen shows it.
             return either(either(scheduledFrom(s, today), truth(s.late)),
                           either(either(truth(s.shipped.has_value()), truth(s.canceled)), truth(!s.scheduled)))
                 == Truth::True;
         }},
        {"a customer, Scheduled and ASAP cleared",
         [&](frmSearch& f, QStringList&) {
             clickItem(*f.lstCustList, virirezuzo);
             clickStatus(f, {0, 4});
         },
         [&](const StoredShipment& s, const QStringList&, const QDate& today) {
             const Truth any = either(truth(s.late), either(truth(s.shipped.has_value()), truth(s.canceled)));
             // A dated shipment makes the second operand True. Without a date this is Unknown OR
             // False, which is Unknown, so even a canceled shipment of the customer is left out.
             const Truth cleared = either(scheduledBefore(s, today), truth(s.scheduled.has_value()));
             return s.customer == virirezuzo && both(any, cleared) == Truth::True;
         }},
        {"every status box cleared", [](frmSearch& f, QStringList&) { clickStatus(f, {0, 1, 2, 3, 4}); },
         [](const StoredShipment&, const QStringList&, const QDate&) { return false; }},
    };
    // Logs in and opens the first window, which the first pass of the loop closes. Later passes
    // reopen through the toolbar, without logging in again.
    openSearch();
    const size_t stored = storedShipments().size();
    for (const SearchCase& search : cases) {
        SCOPED_TRACE(search.name);
        // A fresh window for every case: the choices start from nothing.
        childOf(*searchWindow()).close();
        // Deletions put off to the event loop are carried out now; otherwise a closed window
        // awaiting deletion could still exist when the toolbar action looks for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        basGlobals::MainForm().tlbrToolbar->findChild<QAction*>(QStringLiteral("Search"))->trigger();
        frmSearch& form = *searchWindow();
        QStringList picked;
        search.choose(form, picked);
        apply(form);
        // Both lists of ids are ascending, so this compares which shipments are shown. The order
        // of the rows is checked separately by the line after.
        const std::vector<int> expected =
            idsWhere([&](const StoredShipment& s) { return search.shows(s, picked, today()); });
        EXPECT_EQ(shownIds(), expected);
        EXPECT_TRUE(shownByScheduledDate());
        EXPECT_EQ(shipments().windowTitle(), "Search Results");
        // Each case is one that can fail: it shows some shipments and, when it chooses, not all.
        if (std::string(search.name) != "every status box cleared") {
            EXPECT_FALSE(expected.empty());
        }
        if (std::string(search.name).find("customer") != std::string::npos
            || std::string(search.name).find("Canceled") != std::string::npos) {
            EXPECT_LT(expected.size(), stored);
        }
    }
}

TEST_F(SearchWindowTest, StatusClicksBuildTheClauseWithItsJoiningRules)
{
    frmSearch& form = openSearch();
    // The conditions compare with today, so the expected texts hold only while the program's clock
    // gives this day.
    const QString day = "#3/4/2026#";
    clickStatus(form, {3});
    EXPECT_EQ(form.StatusClause(), "((Shipments.ReqShipDate >= " + day + ") OR (Shipments.Late = True) OR "
                                   "(Shipments.ActShipDate Is Not Null) OR (Shipments.ReqShipDate Is Null)) AND "
                                   "((Shipments.Canceled=False))");
    // Clicks add up over the test: Canceled is checked again while Scheduled and Shipped are
    // cleared. The first half lists the three checked boxes, the second the opposites of the two
    // cleared ones.
    clickStatus(form, {3, 0, 2});
    EXPECT_EQ(form.StatusClause(), "((Shipments.Late = True) OR (Shipments.Canceled=True) OR "
                                   "(Shipments.ReqShipDate Is Null)) AND ((Shipments.ReqShipDate < " + day + ") OR "
                                   "(Shipments.ActShipDate Is Null))");
    // All boxes are checked again. The AND half disappears, but the text does not go back to the
    // empty one of an untouched window.
    clickStatus(form, {0, 2});
    EXPECT_EQ(form.StatusClause(), "((Shipments.ReqShipDate >= " + day + ") OR (Shipments.Late = True) OR "
                                   "(Shipments.ActShipDate Is Not Null) OR (Shipments.Canceled=True) OR "
                                   "(Shipments.ReqShipDate Is Null))");
    clickStatus(form, {0, 1, 2, 3, 4});
    // With no box checked there is nothing to join with OR, so the first half becomes a plain
    // False and no shipment can match, whatever the second half says.
    EXPECT_EQ(form.StatusClause(), "(False) AND ((Shipments.ReqShipDate < " + day + ") OR (Shipments.Late = False) OR "
                                   "(Shipments.ActShipDate Is Null) OR (Shipments.Canceled=False) OR "
                                   "(Shipments.ReqShipDate Is Not Null))");
    apply(form);
    EXPECT_TRUE(shownIds().empty());
    EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(SearchWindowTest, AHostileCustomerNameIsFoundLikeAnyOther)
{
    const QString hostile = R"(Dunn "Big" O'Neil [East]; --)";
    // The apostrophe is doubled because this statement quotes with apostrophes. It runs before the
    // window opens, since the lists are filled on opening.
    demo->execute(R"(UPDATE Shipments SET Customer = 'Dunn "Big" O''Neil [East]; --' WHERE ShipmentID IN (3, 7, 11))");
    frmSearch& form = openSearch();
    clickItem(*form.lstCustList, hostile);
    // Here the text is quoted with double quotes, so those within the name are doubled and the
    // apostrophe stays single.
    EXPECT_EQ(form.CustInClause(), R"(IN ("Dunn ""Big"" O'Neil [East]; --"))");
    EXPECT_EQ(items(*form.lstPartNumList).size(),
              valuesWhere([](const StoredShipment& s) { return s.jobNumber; },
                          [&](const StoredShipment& s) { return s.customer == hostile; })
                  .size());
    apply(form);
    EXPECT_EQ(shownIds(), (std::vector<int>{3, 7, 11}));
    // The name reaches the engine as a value of the statement, not as part of its text.
    const forms::DataSource& rows = *shipments().Data1;
    EXPECT_FALSE(rows.RecordSource().contains("Dunn"));
    // Stops the test unless there is exactly one parameter, as the next line reads the first.
    ASSERT_EQ(rows.RecordSourceParameters().size(), 1);
    EXPECT_EQ(rows.RecordSourceParameters()[0].second.toString(), hostile);

    // Chosen through its part numbers as well.
    clickItem(*form.lstPartNumList, 0);
    clickItem(*form.lstCustList, hostile);
    apply(form);
    EXPECT_EQ(shownIds(), (std::vector<int>{3, 7, 11}));
    EXPECT_TRUE(prompter.prompts().empty());
}

// What the window showed after each item of a select-all: the bar and the refills so far.
struct Progress {
    // True only while both the bar and its label are visible.
    bool shown;
    int value;
    // Refills of the work order list since the button was clicked, counted by the spy that the
    // test sets up after its own preparing clicks.
    int refills;
    bool operator==(const Progress&) const = default;
};
// GoogleTest finds this by the type of its argument, so it must stay in the namespace of Progress.
// It makes a failed comparison of two vectors readable.
void PrintTo(const Progress& p, std::ostream* out) { *out << "{" << p.shown << ", " << p.value << ", " << p.refills << "}"; }

class SelectAllTest : public SearchTest, public testing::WithParamInterface<int> {};

// A customer list of 1, 3 or 150 customers: one part number chosen (1), three chosen of
// three customers (3), or a book whose every shipment has its own customer (150).
TEST_P(SelectAllTest, MovesTheBarAndRefillsOnceAtTheLastItem)
{
    const int count = GetParam();
    // The number is padded to three digits, so that names sort as their numbers do. The change
    // precedes openSearch(), which fills the lists.
    if (count == 150)
        demo->execute("UPDATE Shipments SET Customer = 'Customer ' & Format(ShipmentID, '000')");
    frmSearch& form = openSearch();
    // Part numbers that only one customer's shipments carry, of different customers.
    const auto partOnlyOf = [&](const QString& customer) {
        // Takes the customer's first part that no other customer has. A shared part would bring
        // further customers into the list, and its length would no longer be `count`.
        for (const QString& part : valuesWhere(jobOf, [&](const StoredShipment& s) { return s.customer == customer; }))
            if (valuesWhere(customerOf, [&](const StoredShipment& s) { return s.jobNumber == part; }) == QStringList{customer})
                return part;
        return QString();
    };
    if (count < 150) {
        // A copy from before the clicks, because each part chosen refills the customer list.
        // Customers 0, 2 and 4 are taken for three, customer 0 for one.
        const QStringList customers = items(*form.lstCustList);
        for (int customer = 0; customer < count; ++customer)
            clickItem(*form.lstPartNumList, partOnlyOf(customers[customer * 2]),
                      customer == 0 ? Qt::NoModifier : Qt::ControlModifier);
    }
    ASSERT_EQ(form.lstCustList->count(), count);

    QSignalSpy refills(form.datWorkOrders, &forms::DataSource::recordsetChanged);
    std::vector<Progress> seen;
    // Slots run in the order of their connection, so this one, connected last, records the state
    // after the handlers connected before it have run. The refill caused by an item is thus
    // already in its own entry.
    QObject::connect(form.lstCustList, &QListWidget::itemSelectionChanged, &form, [&] {
        seen.push_back({form.pbSelectAll->isVisible() && form.lblSelectAll->isVisible(), form.pbSelectAll->value(),
                        int(refills.count())});
        if (seen.size() == 60)
            shell_test::saveScreenshot(childOf(form), "search-window-select-all-running");
    });
    QTest::mouseClick(form.cmdSelectAll[0], Qt::LeftButton);
    if (count == 150)
        shell_test::saveScreenshot(childOf(form), "search-window-select-all");

    // Item i is selected while i / count of the list is published; the last item's value,
    // and a neighbour that rounds to it, refill.
    const int lastStep = int(std::lround(double(count - 1) / count * 100));
    std::vector<Progress> expected;
    int refilled = 0, shownValue = 0;
    bool shown = false;
    for (int item = 0; item < count; ++item) {
        const int published = int(std::lround(double(item) / count * 100));
        // Tested before the limit of 90, since with 1 or 3 customers the last value, 0 or 67, lies
        // below it. Three customers give {shown, 0, 0}, {shown, 33, 0}, {hidden, 100, 1}; a single
        // one never shows the bar, so its value stays 0.
        if (published == lastStep) {
            ++refilled;
            if (shown)
                shownValue = 100;
            shown = false;
        } else if (published < 90) {
            shown = true;
            shownValue = published;
        }
        expected.push_back({shown, shownValue, refilled});
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(refills.count(), count == 150 ? 2 : 1);
    EXPECT_TRUE(form.pbSelectAll->isHidden());
    EXPECT_EQ(selectedItems(*form.lstCustList), items(*form.lstCustList));
    // Plain quotes suffice only for names without a double quote, which the window's own condition
    // would double.
    QStringList quoted = items(*form.lstCustList);
    for (QString& customer : quoted)
        customer = '"' + customer + '"';
    EXPECT_EQ(form.CustInClause(), "IN (" + quoted.join(',') + ")");
    // Selecting customers drops the part numbers chosen to shorten the list, so Apply below finds
    // all shipments of these customers, not only those of the parts.
    EXPECT_TRUE(form.PartNumInClause().isEmpty());

    apply(form);
    EXPECT_EQ(shownIds(), idsWhere([&](const StoredShipment& s) { return items(*form.lstCustList).contains(s.customer); }));
}

INSTANTIATE_TEST_SUITE_P(Customers, SelectAllTest, testing::Values(1, 3, 150));

TEST_F(SearchWindowTest, ClearSelectionsRefillsPerDeselectionAndOffersEverythingAgain)
{
    frmSearch& form = openSearch();
    // Taken before any choice, as the full lists that clearing has to bring back in the same
    // order.
    const QStringList parts = items(*form.lstPartNumList), orders = items(*form.lstWorkOrderNum),
                      purchaseOrders = items(*form.lstCustPO);
    clickItem(*form.lstCustList, 0);
    clickItem(*form.lstCustList, 4, Qt::ControlModifier);
    clickItem(*form.lstCustList, 5, Qt::ControlModifier);
    clickItem(*form.lstWorkOrderNum, 0);
    QSignalSpy refills(form.datPartNums, &forms::DataSource::recordsetChanged);
    QTest::mouseClick(form.cmdClearSelections[0], Qt::LeftButton);
    // Each of the three customers is deselected singly and refills the part numbers, unlike Select
    // All, which holds the refill back to the end. The spy is created after the clicks, so those
    // do not count.
    EXPECT_EQ(refills.count(), 3);
    EXPECT_EQ(items(*form.lstPartNumList), parts);
    EXPECT_EQ(items(*form.lstWorkOrderNum), orders);
    EXPECT_EQ(items(*form.lstCustPO), purchaseOrders);
    for (QListWidget* list : {form.lstCustList, form.lstPartNumList, form.lstWorkOrderNum, form.lstCustPO})
        EXPECT_TRUE(list->selectedItems().isEmpty()) << list->objectName().toStdString();
    for (const QString& condition : {form.CustInClause(), form.PartNumInClause(), form.WorkOrderInClause(), form.CustPOInClause()})
        EXPECT_TRUE(condition.isEmpty());

    // A work-order list's buttons set only its own condition.
    QSignalSpy customerRefills(form.datCustomerNames, &forms::DataSource::recordsetChanged);
    QTest::mouseClick(form.cmdSelectAll[1], Qt::LeftButton);
    EXPECT_EQ(selectedItems(*form.lstWorkOrderNum), orders);
    EXPECT_TRUE(form.WorkOrderInClause().startsWith("IN (\"" + orders[0] + "\","));
    QTest::mouseClick(form.cmdClearSelections[1], Qt::LeftButton);
    EXPECT_TRUE(form.WorkOrderInClause().isEmpty());
    // Neither selecting nor clearing work orders refills the customers, and the work order list
    // stays whole too: narrowing starts from customers and part numbers.
    EXPECT_EQ(customerRefills.count(), 0);
    EXPECT_EQ(items(*form.lstWorkOrderNum), orders);
}
