/*
 * Builds the search form, keeps its four lists in step with the shipments and turns the choices
 * into one query for the results window. load() fills the lists; after that a change among
 * customers or part numbers refills the other three lists, while work orders and purchase orders
 * only record their choice. The handlers store what they find in lists_ and statusClause_, and
 * apply() reads those stored values, not the controls. load() also saves the results window's tab
 * and puts its tab strip and refresh timer out of action, and closeEvent() undoes this, so the two
 * belong together.
 */
#include "search/frmSearch.h"

#include "data/Schema.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/DesignFont.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WaitCursor.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Numbers.h"
#include "search/SearchResultsWindow.h"
#include "search/basDAOUtilityFunctions.h"
#include "search/basUtilityFunctions.h"
#include "session/ErrorReport.h"
#include "session/basGlobals.h"
#include "settings/CKelvaneOptions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>

using forms::setGeometryTwips;

namespace {

// The designed outer size, in twips.
constexpr double outerWidth = 7710;
constexpr double outerHeight = 5910;

// The bar is not repainted for the last tenth of a long select-all.
constexpr qint16 lastProgressShown = 90;

const QString searchResultsCaption = QStringLiteral("Search Results");
const QString readOnlySuffix = QStringLiteral(" (Read Only)");

QGroupBox* addFrame(QWidget* parent, const char* name, const QString& caption, double left, double top, double width,
                    double height)
{
    // The parent widget owns the frame, so the member that receives this pointer must not delete
    // it.
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(QString::fromLatin1(name));
    setGeometryTwips(frame, left, top, width, height);
    return frame;
}

// A list with its two buttons under it, inside its frame.
QListWidget* addList(QGroupBox* frame, const char* name, double width, QPushButton*& clear, QPushButton*& selectAll,
                     int index)
{
    auto* list = new QListWidget(frame);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Twips inside the frame: the list ends at 240 + 2985 = 3225 and the two buttons end at 3735
    // and 4215, within the 4335 that createControls() gives a list's frame. Callers pass the
    // frame's width less 240, for instance 2415 - 240 = 2175, which leaves 120 on both sides.
    setGeometryTwips(list, 120, 240, width, 2985);
    clear = new QPushButton(QStringLiteral("Clear Selections"), frame);
    clear->setObjectName(QStringLiteral("cmdClearSelections_%1").arg(index));
    setGeometryTwips(clear, 120, 3360, width, 375);
    selectAll = new QPushButton(QStringLiteral("Select All"), frame);
    selectAll->setObjectName(QStringLiteral("cmdSelectAll_%1").arg(index));
    setGeometryTwips(selectAll, 120, 3840, width, 375);
    return list;
}

forms::DataSource* addSource(QWidget* parent, const char* name)
{
    auto* source = new forms::DataSource(basGlobals::Engine(), parent);
    source->setObjectName(QString::fromLatin1(name));
    // The lists only read their values.
    source->setRecordsetType(engine::dbOpenSnapshot);
    source->hide();
    return source;
}

// The field goes into the SQL as plain text, in both places of %1, so it must be one of the fixed
// names in lists_ and not something typed by a user. "Customer" gives "SELECT DISTINCT Customer
// FROM Shipments ORDER BY Customer;" with no parameters.
search::BoundStatement openingQuery(const QString& field)
{
    return {QStringLiteral("SELECT DISTINCT %1 FROM Shipments ORDER BY %1;").arg(field), {}};
}

} // namespace

frmSearch::frmSearch(std::unique_ptr<search::SearchResultsWindow> results, QWidget* parent)
    : QWidget(parent), results_(std::move(results))
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search Criteria"));
    setFont(forms::designFont(font()));
    createControls();
    connectEvents();
}

// Defined here because the header only declares SearchResultsWindow, and results_ needs the
// complete type to delete it.
frmSearch::~frmSearch() = default;

void frmSearch::createControls()
{
    fraCustName = addFrame(this, "fraCustName", QStringLiteral("Customer Name"), 0, 0, 2415, 4335);
    lstCustList = addList(fraCustName, "lstCustList", 2175, cmdClearSelections[Customers], cmdSelectAll[Customers], Customers);
    // Second on the screen but index 3 in lists_ and in the button arrays, so its buttons are
    // named cmdClearSelections_3 and cmdSelectAll_3.
    fraPartNum = addFrame(this, "fraPartNum", QStringLiteral("Part #"), 2520, 0, 1695, 4335);
    lstPartNumList = addList(fraPartNum, "lstPartNumList", 1455, cmdClearSelections[PartNumbers],
                             cmdSelectAll[PartNumbers], PartNumbers);
    fraWorkOrder = addFrame(this, "fraWorkOrder", QStringLiteral("Work Order #"), 4320, 0, 1575, 4335);
    lstWorkOrderNum = addList(fraWorkOrder, "lstWorkOrderNum", 1335, cmdClearSelections[WorkOrders],
                              cmdSelectAll[WorkOrders], WorkOrders);
    fraCustomerPO = addFrame(this, "fraCustomerPO", QStringLiteral("Customer PO #"), 6000, 0, 1575, 4335);
    lstCustPO = addList(fraCustomerPO, "lstCustPO", 1335, cmdClearSelections[PurchaseOrders],
                        cmdSelectAll[PurchaseOrders], PurchaseOrders);

    fraShipmentStatus = addFrame(this, "fraShipmentStatus", QStringLiteral("Shipment Status"), 0, 4440, 3855, 855);
    struct Place {
        double left, top, width;
    };
    // Two columns of two boxes and a fifth box alone: box 3, for instance, sits at 1320, 480,
    // right under box 2. The rows must stay in the order of the box numbers that statusCaption()
    // takes.
    const std::array<Place, search::StatusBoxCount> places{{{120, 240, 1095}, {120, 480, 855}, {1320, 240, 1095},
                                                            {1320, 480, 975}, {2760, 240, 855}}};
    for (int box = 0; box < search::StatusBoxCount; ++box) {
        auto* check = new QCheckBox(search::statusCaption(box), fraShipmentStatus);
        check->setObjectName(QStringLiteral("chkStatus_%1").arg(box));
        // All boxes start checked while statusClause_ is still empty, so apply() adds no status
        // condition until a box is first clicked.
        check->setChecked(true);
        setGeometryTwips(check, places[size_t(box)].left, places[size_t(box)].top, places[size_t(box)].width, 255);
        chkStatus[size_t(box)] = check;
    }

    lblSelectAll = new QLabel(QStringLiteral("Select All"), this);
    lblSelectAll->setObjectName(QStringLiteral("lblSelectAll"));
    setGeometryTwips(lblSelectAll, 3960, 4440, 735, 255);
    lblSelectAll->hide();
    pbSelectAll = new QProgressBar(this);
    pbSelectAll->setObjectName(QStringLiteral("pbSelectAll"));
    pbSelectAll->setRange(0, 100);
    pbSelectAll->setValue(0);
    setGeometryTwips(pbSelectAll, 4800, 4440, 2655, 255);
    pbSelectAll->hide();

    cmdCloseButton = new QPushButton(QStringLiteral("&Close"), this);
    cmdCloseButton->setObjectName(QStringLiteral("cmdCloseButton"));
    setGeometryTwips(cmdCloseButton, 4920, 4920, 1215, 375);
    cmdApplyButton = new QPushButton(QStringLiteral("&Apply"), this);
    cmdApplyButton->setObjectName(QStringLiteral("cmdApplyButton"));
    setGeometryTwips(cmdApplyButton, 6240, 4920, 1215, 375);

    datCustomerNames = addSource(this, "datCustomerNames");
    datPartNums = addSource(this, "datPartNums");
    datWorkOrders = addSource(this, "datWorkOrders");
    datCustPO = addSource(this, "datCustPO");

    // Filled only now because the entries copy the pointers of the lists and sources made above.
    // The field name serves both in the SQL and for reading the values back from the recordset.
    lists_[Customers] = {lstCustList, datCustomerNames, QStringLiteral("Customer"), {}, {}};
    lists_[PartNumbers] = {lstPartNumList, datPartNums, QStringLiteral("JobNum"), {}, {}};
    lists_[WorkOrders] = {lstWorkOrderNum, datWorkOrders, QStringLiteral("WorkOrder"), {}, {}};
    lists_[PurchaseOrders] = {lstCustPO, datCustPO, QStringLiteral("CustomerPO"), {}, {}};

    // The designed tab order of the controls that take the focus.
    const QList<QWidget*> tabOrder = {
        cmdClearSelections[Customers], cmdClearSelections[WorkOrders], cmdClearSelections[PurchaseOrders],
        chkStatus[0], chkStatus[1], chkStatus[2], chkStatus[3], chkStatus[4],
        cmdSelectAll[Customers], cmdSelectAll[WorkOrders], cmdSelectAll[PurchaseOrders],
        cmdCloseButton, cmdApplyButton, lstCustList, lstWorkOrderNum, lstCustPO,
        lstPartNumList, cmdClearSelections[PartNumbers], cmdSelectAll[PartNumbers]};
    // The pairs are linked from front to back, since setTabOrder() puts the second widget right
    // after the first; linking them in another order could break up the chain.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Needs the controls and lists_ to be complete, so it runs after createControls(). The handlers
// that can meet an engine error are wrapped, because an exception must not travel through Qt's
// signal delivery. Each one captures its index by value, as the loop variable is gone when it
// runs.
void frmSearch::connectEvents()
{
    using session::reportingErrors;
    for (const ListIndex index : {Customers, WorkOrders, PurchaseOrders, PartNumbers}) {
        connect(lists_[index].list, &QListWidget::itemSelectionChanged, this,
                reportingErrors([this, index] { listChanged(index); }));
        connect(cmdSelectAll[index], &QPushButton::clicked, this, reportingErrors([this, index] { selectAll(index); }));
        connect(cmdClearSelections[index], &QPushButton::clicked, this,
                reportingErrors([this, index] { clearSelections(index); }));
    }
    for (QCheckBox* check : chkStatus)
        connect(check, &QCheckBox::clicked, this, reportingErrors([this] { statusClicked(); }));
    connect(cmdApplyButton, &QPushButton::clicked, this, reportingErrors([this] { apply(); }));
    connect(cmdCloseButton, &QPushButton::clicked, this, &frmSearch::closeWindow);
}

QMdiSubWindow* frmSearch::childWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void frmSearch::load()
{
    forms::WaitCursor wait;
    const QString database = basGlobals::SharedOptions->DatabaseName();
    // Each source needs its database before fillList() refreshes it at the end of this method.
    for (SearchList& list : lists_)
        list.source->setDatabaseName(database);
    if (QMdiSubWindow* child = childWindow()) {
        child->installEventFilter(this);
        keepFixedSize();
        child->move(0, 0);
    }
    // Read before the tab is switched; after selectTab(1) the tab to return to on closing would be
    // lost.
    savedTabIndex_ = results_->selectedTab();
    results_->selectTab(1);
    results_->setTabStripEnabled(false);
    emit autoRefreshMenuEnabled(false);
    if (basGlobals::AutoRefreshOn)
        results_->setRefreshTimerEnabled(false);
    results_->setCaption(results_->rowsUpdatable() ? searchResultsCaption : searchResultsCaption + readOnlySuffix);
    for (const ListIndex index : {Customers, PartNumbers, WorkOrders, PurchaseOrders})
        fillList(lists_[index], openingQuery(lists_[index].field));
}

// The list's own handler does not run for the values it is given: they come with nothing
// selected.
void frmSearch::fillList(SearchList& target, const search::BoundStatement& source)
{
    // The order matters: Refresh() has to run with the new statement, and the recordset is read
    // only after that.
    target.source->setRecordSource(source.sql, source.parameters);
    target.source->Refresh();
    // Signals stay blocked until the method returns. A selection change reported from here for
    // customers or part numbers would enter refillFrom() again and refill the very list whose
    // change began the work.
    const QSignalBlocker quiet(target.list);
    basDAOUtilityFunctions::FillListFromRecordset(*target.source->Recordset(), *target.list, target.field);
}

// Takes values and membership text from the same selection, so the public clause getters agree
// with what apply() uses. Call it after a change made under blocked signals, since no handler will
// do so.
void frmSearch::setCondition(SearchList& list)
{
    list.selected = basDAOUtilityFunctions::SelectedListValues(list.list);
    list.inClause = basDAOUtilityFunctions::MakeInClause(list.list);
}

// A select-all calls the handler for every item; all but the last only move the bar. The
// last item is the one selected while the published progress is (n - 1) / n.
bool frmSearch::isStepOfSelectAll(const QListWidget& list) const
{
    using namespace basUtilityFunctions;
    const int count = list.count();
    // The formula must stay the same as the one SelectAllListItems() publishes its progress by.
    // With 4 items the handler sees 0, 25, 50 and 75, and 3 / 4 * 100 = 75 marks the last one.
    // With a single item both sides are 0, so the handler does its full work at once.
    return SelectingAll && count > 0 && SelectAllPercent != runtime::CInt(double(count - 1) / count * 100);
}

void frmSearch::listChanged(ListIndex index)
{
    using basUtilityFunctions::SelectAllPercent;
    if (isStepOfSelectAll(*lists_[index].list)) {
        // From 90 on the bar keeps its last value until endSelectAllProgress() fills and hides it.
        if (SelectAllPercent < lastProgressShown) {
            lblSelectAll->show();
            pbSelectAll->show();
            pbSelectAll->setValue(SelectAllPercent);
        }
        return;
    }
    // Only these two lists narrow the others; a choice among work orders or purchase orders
    // restricts nothing but the final query.
    if (index == Customers || index == PartNumbers) {
        refillFrom(index);
        return;
    }
    setCondition(lists_[index]);
    endSelectAllProgress();
}

// Refills every list but the driving one, whose selection the user is still working on. Choosing
// two part numbers, for example, leaves the part list alone and offers only the customers, work
// orders and purchase orders of shipments whose JobNum is one of the two.
void frmSearch::refillFrom(ListIndex driving)
{
    forms::WaitCursor wait;
    SearchList& changed = lists_[driving];
    setCondition(changed);
    const ListIndex other = driving == Customers ? PartNumbers : Customers;
    for (const ListIndex index : {other, WorkOrders, PurchaseOrders}) {
        SearchList& dependent = lists_[index];
        // This full list stands when nothing is selected in the driving list, so clearing the last
        // choice brings all values back.
        search::BoundStatement values = openingQuery(dependent.field);
        if (!changed.selected.isEmpty()) {
            search::StatementBuilder query(QStringLiteral("SELECT DISTINCT %1 FROM Shipments").arg(dependent.field));
            query.addMembership(QStringLiteral("Shipments.") + changed.field, changed.selected);
            values = query.statement();
        }
        fillList(dependent, values);
        // The refill dropped this list's selection without running its handler. If the stored
        // values were not taken again, apply() would still search for values that are no longer
        // selected.
        setCondition(dependent);
    }
    endSelectAllProgress();
}

void frmSearch::endSelectAllProgress()
{
    // isHidden() tells whether the label itself was hidden, even while the whole form is not on
    // the screen. It is hidden after ordinary clicks and short select-alls that never showed the
    // bar, and then nothing needs doing.
    if (lblSelectAll->isHidden())
        return;
    pbSelectAll->setValue(100);
    pbSelectAll->hide();
    lblSelectAll->hide();
}

void frmSearch::selectAll(ListIndex index)
{
    basUtilityFunctions::SelectAllListItems(*lists_[index].list);
    // Taken once more from the finished selection, so the stored values do not depend on which
    // item's handler last did its full work.
    setCondition(lists_[index]);
}

// SelectingAll is not set here, so each item deselected runs the handler in full. With two
// customers selected, the other lists are first refilled for the remaining one and then with all
// their values.
void frmSearch::clearSelections(ListIndex index)
{
    basUtilityFunctions::ClearListSelections(*lists_[index].list);
    setCondition(lists_[index]);
}

void frmSearch::statusClicked()
{
    search::StatusBoxes checked{};
    for (int box = 0; box < search::StatusBoxCount; ++box)
        checked[size_t(box)] = chkStatus[size_t(box)]->isChecked();
    // The current date enters the clause at the click, so a form left open past midnight keeps the
    // earlier date until a box is clicked again.
    statusClause_ = search::statusClause(checked, runtime::Clock::today());
}

void frmSearch::apply()
{
    forms::WaitCursor wait;
    search::StatementBuilder query(schema::shipmentViewSql());
    for (const ListIndex index : {Customers, PartNumbers, WorkOrders, PurchaseOrders}) {
        const SearchList& list = lists_[index];
        // An empty selection means no restriction on that field, not an empty result.
        if (!list.selected.isEmpty())
            query.addMembership(QStringLiteral("Shipments.") + list.field, list.selected);
    }
    // Beside list conditions the clause is put in parentheses, so that it stays one unit whatever
    // operators it contains. Standing alone it needs none.
    if (!statusClause_.isEmpty())
        query.addCondition(query.hasConditions() ? u'(' + statusClause_ + u')' : statusClause_);
    results_->showRows(query.statement(QStringLiteral("Shipments.ReqShipDate")));
}

void frmSearch::closeWindow()
{
    // The MDI window around this one closes it first.
    if (QMdiSubWindow* child = childWindow())
        child->close();
    else
        close();
}

void frmSearch::closeEvent(QCloseEvent* event)
{
    // The window closes even when the view cannot be read again; the error is told.
    session::reportErrors([this] {
        using namespace basGlobals;
        emit autoRefreshMenuEnabled(true);
        results_->setRefreshTimerEnabled(AutoRefreshOn);
        results_->setTabStripEnabled(true);
        results_->selectTab(savedTabIndex_);
        // The flag is cleared only after the reload has succeeded; if reloadView() throws, the
        // refresh remains pending.
        if (AutoRefreshOn && RefreshPending) {
            results_->reloadView();
            RefreshPending = false;
        }
    });
    event->accept();
}

// The window keeps its designed outer size: a maximized one is restored first, a minimized
// one is left alone.
bool frmSearch::eventFilter(QObject* watched, QEvent* event)
{
    // The resize made by keepFixedSize() comes back here as a new event, but resizing to the size
    // already held sends no other, so this ends. The event itself is passed on, not swallowed.
    if (watched == childWindow() && (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange))
        keepFixedSize();
    return QWidget::eventFilter(watched, event);
}

void frmSearch::keepFixedSize()
{
    // Used without a null check: callers must know that an MDI window surrounds the form, as
    // load() and eventFilter() do.
    QMdiSubWindow* child = childWindow();
    if (child->isMaximized())
        child->showNormal();
    if (!child->isMinimized())
        child->resize(forms::twipsToPixels(outerWidth, Qt::Horizontal), forms::twipsToPixels(outerHeight, Qt::Vertical));
}
