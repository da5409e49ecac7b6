#include "shipments/frmShipments.h"

#include "data/FieldHelp.h"
#include "data/Schema.h"
#include "data/ShipmentFields.h"
#include "data/ShipmentStatus.h"
#include "data/ShipmentViews.h"
#include "platform/engine/EngineError.h"
#include "platform/forms/DataDropDown.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/DesignFont.h"
#include "platform/forms/Prompts.h"
#include "platform/forms/RecordsetModel.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WaitCursor.h"
#include "platform/runtime/Numbers.h"
#include "shipments/DataOpening.h"
#include "shipments/GridRules.h"
#include "shipments/JobNumberCompletion.h"
#include "shipments/OtherUsersChanges.h"
#include "shipments/ShipmentCommands.h"
#include "shipments/ShipmentsGrid.h"
#include "shipments/ShipmentsSettings.h"
#include "shipments/WriteConflict.h"
#include "session/ErrorReport.h"
#include "session/basGlobals.h"
#include "settings/CKelvaneOptions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <algorithm>

using forms::pixelsToTwips;
using forms::setGeometryTwips;
using forms::twipsToPixels;

namespace {

// Designed sizes, in twips.
constexpr double ClientWidth = 9435;
constexpr double ClientHeight = 6285;
// Both minimums are measured on the outer window, with its frame and title, while the client sizes
// above leave these out.
constexpr double MinimumOuterWidth = 4365;
constexpr double MinimumOuterHeight = 2550;
constexpr double ButtonGap = 105;
constexpr double GridTop = 360;
constexpr double ControlsLeft = 120;

// One tick a minute; refreshTimerTick counts ticks up to RefreshInterval before it asks for a
// refresh.
constexpr int RefreshTickMilliseconds = 60000;

const QString SearchResultsCaption = QStringLiteral("Search Results");
const QString ReadOnlySuffix = QStringLiteral(" (Read Only)");
const QString JobListSource =
    QStringLiteral("SELECT [Job Number],[Job Description] FROM [Job Lookup Table] ORDER BY [Job Number];");

double widthTwips(const QWidget* widget) { return pixelsToTwips(widget->width(), Qt::Horizontal); }
double heightTwips(const QWidget* widget) { return pixelsToTwips(widget->height(), Qt::Vertical); }

// A button just wide enough for its caption, with the room its frame needs.
int captionFit(const QPushButton& button)
{
    // The ampersand marks the shortcut letter and is not drawn, so "&Move..." is measured as
    // "Move...".
    QString caption = button.text();
    caption.remove(QLatin1Char('&'));
    return button.fontMetrics().horizontalAdvance(caption) + 2 * button.fontMetrics().averageCharWidth();
}

// The top of 5880 and the height of 375 are starting values in twips. layOut later moves the
// button but keeps its size, so a width enlarged here for the caption lasts.
QPushButton* addButton(QWidget* parent, const char* name, const QString& caption, double left, double width = 1095)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    setGeometryTwips(button, left, 5880, width, 375);
    // The designed width was made for a narrower font: the caption must fit whole.
    button->resize(std::max(button->width(), captionFit(*button)), button->height());
    return button;
}

// The window's outer size is that of its frame in the MDI area.
QWidget* outerWindow(QWidget* form)
{
    // Inside an MDI area the form's parent is its QMdiSubWindow, which carries the frame; a form
    // standing alone is its own outer window.
    auto* child = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    return child ? static_cast<QWidget*>(child) : form;
}

} // namespace

frmShipments::frmShipments(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmShipments"));
    setWindowTitle(QStringLiteral("Working..."));
    setFont(forms::designFont(font()));
    // The window is not shown yet, so Qt holds the resize event back until it is. layOut therefore
    // does not run before createControls has made the buttons it reads.
    resize(twipsToPixels(ClientWidth, Qt::Horizontal), twipsToPixels(ClientHeight, Qt::Vertical));
    createControls();
    // Connecting comes last because it uses the control pointers that createControls fills.
    connectEvents();
}

frmShipments::~frmShipments() = default;

void frmShipments::createControls()
{
    // The tab strip lies under the grid and the navigation bar, so it is made first.
    tsTab = new QTabBar(this);
    tsTab->setObjectName(QStringLiteral("tsTab"));
    for (const views::ShipmentView& view : views::shipmentViews()) {
        const int tab = tsTab->addTab(view.tabCaption);
        tsTab->setTabToolTip(tab, view.toolTip);
    }

    engine::DBEngine& dbEngine = basGlobals::Engine();
    Data1 = new forms::DataSource(dbEngine, this);
    Data1->setObjectName(QStringLiteral("Data1"));
    Data1->setCaption(QStringLiteral("Please Wait... Building Data Table"));
    setGeometryTwips(Data1, ControlsLeft, 5400, 9135, 345);

    datJobList = new forms::DataSource(dbEngine, this);
    datJobList->setObjectName(QStringLiteral("datJobList"));
    datJobList->setRecordSource(JobListSource);
    setGeometryTwips(datJobList, 360, 0, 1140, 345);
    datJobList->hide();

    tdbdJobNum = new forms::DataDropDown(this);
    tdbdJobNum->setObjectName(QStringLiteral("tdbdJobNum"));
    shipments::designJobDropDown(*tdbdJobNum);
    tdbdJobNum->setDataSource(datJobList);

    TDBGrid1 = new forms::DataGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    setGeometryTwips(TDBGrid1, ControlsLeft, GridTop, 9135, 5055);
    shipments::addShipmentColumns(*TDBGrid1);
    TDBGrid1->Columns(shipments::JobNumberColumn).setDropDown(tdbdJobNum);
    shipments::styleRowsByStatus(*TDBGrid1, basGlobals::HighlightLineOn);
    TDBGrid1->setAllowAddNew(true);
    TDBGrid1->setDataSource(Data1);

    cmdLateShipmentReport = addButton(this, "cmdLateShipmentReport", QStringLiteral("&Late Shipments Report"), 360, 1815);
    cmdShipPlusMinus = addButton(this, "cmdShipPlusMinus", QStringLiteral("&Ship +/-..."), 2280);
    cmdPrint = addButton(this, "cmdPrint", QStringLiteral("&Print Preview"), 3480);
    cmdRefresh = addButton(this, "cmdRefresh", QStringLiteral("&Refresh"), 4680);
    cmdMove = addButton(this, "cmdMove", QStringLiteral("&Move..."), 5880);
    cmdDelete = addButton(this, "cmdDelete", views::shipmentView(views::TodayTab).deleteButtonCaption, 7080);
    cmdUpdate = addButton(this, "cmdUpdate", QStringLiteral("&Update"), 8280);

    const QList<QWidget*> tabOrder = {tsTab, TDBGrid1, cmdUpdate, cmdDelete, cmdMove, cmdRefresh,
                                      cmdPrint, cmdShipPlusMinus, cmdLateShipmentReport};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    timRefreshTimer = new QTimer(this);
    timRefreshTimer->setObjectName(QStringLiteral("timRefreshTimer"));
    timRefreshTimer->setInterval(RefreshTickMilliseconds);
    otherUsersChanges_ = new shipments::OtherUsersChanges(*Data1, this);
}

void frmShipments::connectEvents()
{
    connect(tsTab, &QTabBar::currentChanged, this, &frmShipments::refreshRequested);
    // A click on the tab already chosen reads its rows again.
    connect(tsTab, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab == tsTab->currentIndex())
            emit refreshRequested();
    });
    connect(cmdRefresh, &QPushButton::clicked, this, session::reportingErrors([this] { ReloadRows(); }));
    connect(cmdLateShipmentReport, &QPushButton::clicked, this, &frmShipments::lateShipmentsReportRequested);
    connect(timRefreshTimer, &QTimer::timeout, this, session::reportingErrors([this] { refreshTimerTick(); }));
    connect(otherUsersChanges_, &shipments::OtherUsersChanges::arrived, this,
            session::reportingErrors([this] { followOtherUsers(); }));
    // A view read again shows what other users changed so far. What they announced while
    // this window's own statements ran was read with them and wakes nobody: it is taken
    // once the work is done, as is a change that waited for the row being edited.
    connect(Data1, &forms::DataSource::recordsetChanged, this, [this] { changeWaiting_ = false; });
    const auto followAfterwards = [this](auto done) {
        connect(Data1, done, this, session::reportingErrors([this] { followOtherUsers(); }), Qt::QueuedConnection);
    };
    followAfterwards(&forms::DataSource::recordsetChanged);
    followAfterwards(&forms::DataSource::recordUpdated);
    followAfterwards(&forms::DataSource::editCancelled);
    connect(TDBGrid1, &forms::DataGrid::change, this, [this] { EnableCommand(basGlobals::UpdateCommand, true); });
    connect(TDBGrid1, &forms::DataGrid::rowColChange, this, [this](qint64 lastRow) {
        showFieldHelp();
        // Reaching the line for a new row moves no record, so no status display settles them.
        if (lastRow != TDBGrid1->currentRow() && TDBGrid1->recordsetModel().isNewRowLine(int(TDBGrid1->currentRow())))
            ActivateControls();
    });
    connect(TDBGrid1, &forms::DataGrid::colResize, this,
            [this](int column) { shipments::saveColumnWidth(*TDBGrid1, column); });
    connect(TDBGrid1, &forms::DataGrid::rowResize, this, [this] { shipments::saveRowHeight(*TDBGrid1); });
    connect(Data1, &forms::DataSource::recordChanged, this, &frmShipments::showRowStatus);
    connect(Data1, &forms::DataSource::error, this,
            [this](int number) { shipments::endOnLostPermission(*Data1, number); });
    shipments::completeJobNumbers(*TDBGrid1, shipments::JobNumberColumn, *tdbdJobNum);
    // The commands that reach the data report their errors themselves.
    using session::reportingErrors;
    connect(cmdUpdate, &QPushButton::clicked, this, reportingErrors([this] { DoUpdate(); }));
    connect(cmdMove, &QPushButton::clicked, this, reportingErrors([this] { DoMove(); }));
    connect(cmdDelete, &QPushButton::clicked, this, reportingErrors([this] { DoDelete(); }));
    connect(cmdShipPlusMinus, &QPushButton::clicked, this, reportingErrors([this] { shipments::doShipPlusMinus(*this); }));
    connect(cmdPrint, &QPushButton::clicked, this, &frmShipments::cmdPrint_Click);
    shipments::applyGridRules(*TDBGrid1, *datJobList);
    shipments::reloadOnWriteConflict(*TDBGrid1, *Data1);
}

// Null while the window is not inside an MDI frame; callers must test it.
QMdiSubWindow* frmShipments::childWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void frmShipments::load()
{
    forms::WaitCursor wait;
    const QString database = basGlobals::SharedOptions->DatabaseName();
    // Both sources need the database name before anything opens them.
    Data1->setDatabaseName(database);
    datJobList->setDatabaseName(database);
    // This has to come before the job list is set up, because the read-only state and record set
    // type copied below are those Data1 ended up with.
    shipments::openShipmentsData(*Data1);
    // The job list is opened the way the main data source could be.
    datJobList->setReadOnly(Data1->ReadOnly());
    datJobList->setRecordsetType(Data1->RecordsetType());
    datJobList->Refresh();

    if (QMdiSubWindow* child = childWindow()) {
        // The active flag is compared before and after, so a change that leaves it alone, such as
        // maximizing an active window, calls neither function.
        connect(child, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                activated();
            else if (before.testFlag(Qt::WindowActive) && !now.testFlag(Qt::WindowActive))
                deactivated();
        });
        // A window loaded again into a frame without an active window is made active at once.
        if (child->mdiArea() && child->mdiArea()->activeSubWindow() == child)
            activated();
    }
    readViewSettings();
}

void frmShipments::readViewSettings()
{
    using namespace basGlobals;
    // The stored widths must be back in the grid before the drop-down copies two of them below.
    shipments::restoreColumnWidths(*TDBGrid1);
    forms::Column& jobNumbers = TDBGrid1->Columns(shipments::JobNumberColumn);
    forms::Column& descriptions = TDBGrid1->Columns(shipments::JobDescriptionColumn);
    // The drop-down's two columns, job number and description, get the widths of the grid columns
    // they fill, so the list lines up with the grid.
    tdbdJobNum->Columns(0).setWidth(jobNumbers.Width());
    tdbdJobNum->Columns(1).setWidth(descriptions.Width());
    shipments::restoreRowHeight(*TDBGrid1);

    // With nothing stored, HighlightLineOn keeps its present value and no signal is sent.
    if (const std::optional<bool> highlight = shipments::storedHighlightLine()) {
        HighlightLineOn = *highlight;
        emit highlightLineRead(*highlight);
    }
    RefreshInterval = shipments::storedRefreshInterval();
    AutoRefreshOn = shipments::storedAutoRefresh();
    // Both branches are needed: the timer may be running from earlier settings, and starting a
    // running timer begins its minute again.
    if (AutoRefreshOn)
        timRefreshTimer->start();
    else
        timRefreshTimer->stop();
}

void frmShipments::activated()
{
    forms::WaitCursor wait;
    emit editMenuEnabled(true);
    ActivateControls();
    showFieldHelp();
}

void frmShipments::deactivated() { emit editMenuEnabled(false); }

void frmShipments::showFieldHelp()
{
    // The Canceled tab is passed along because the help text for a column can depend on it.
    const bool canceledTab = SelectedTab() == views::CanceledTab;
    emit fieldHelpShown(fieldhelp::fieldHelpText(fieldhelp::ShipmentsWindow, qint16(TDBGrid1->currentColumn()), canceledTab));
}

void frmShipments::EnableCommand(qint16 code, bool enabled)
{
    // An unknown code returns before the signal, so the frame's menu hears only of codes that also
    // have a button here.
    switch (code) {
    case basGlobals::MoveCommand: cmdMove->setEnabled(enabled); break;
    case basGlobals::UpdateCommand: cmdUpdate->setEnabled(enabled); break;
    case basGlobals::DeleteCommand: cmdDelete->setEnabled(enabled); break;
    default: return; // other codes name no command
    }
    emit commandEnabled(code, enabled);
}

void frmShipments::ActivateControls()
{
    using namespace basGlobals;
    // Update starts out withheld on each call; a change in the grid has to offer it again.
    EnableCommand(UpdateCommand, false);
    bool rowsMayChange = false;
    try {
        // The rows known so far are enough to tell: a large view need not read all its keys.
        const std::shared_ptr<engine::Recordset> rows = Data1->Recordset();
        // The tests run from left to right, so a missing record set is not asked anything. If a
        // question throws, the assignment does not happen and the value stays false.
        rowsMayChange = rows && rows->KnownRecordCount() > 0 && rows->Updatable();
    } catch (const engine::EngineError&) {
        // A record set that cannot be asked has nothing to change.
    }
    // On the line for a new row there is no saved row to act on.
    const bool onSavedRow = rowsMayChange && shipments::offersRowCommands(*this);
    // Move needs a saved row but no particular status, unlike Delete below.
    EnableCommand(MoveCommand, onSavedRow);
    // A shipment that has left is not canceled or deleted; without a status nothing forbids it.
    const bool rowMayGo = !rowStatus_ || rowstatus::offersDelete(*rowStatus_);
    // Both conditions must hold. On the new-row line Delete is off whatever rowStatus_ still says;
    // on a saved row without a status the first condition decides alone.
    EnableCommand(DeleteCommand, onSavedRow && rowMayGo);
    // Ship +/- has no code in EnableCommand and no menu item to keep in step, so its button is set
    // directly.
    cmdShipPlusMinus->setEnabled(onSavedRow);
    // The keyboard goes back to the grid, which also covers the case that the button just disabled
    // held the focus.
    TDBGrid1->setFocus();
}

void frmShipments::showRowStatus()
{
    // Cleared first, so that a failed read below leaves no status instead of the previous row's.
    rowStatus_.reset();
    try {
        if (const std::shared_ptr<engine::Recordset> row = Data1->Recordset()) {
            // The status is worked out afresh from four fields of the current row; an error while
            // reading one of them leaves rowStatus_ empty.
            rowStatus_ = rowstatus::statusOf(rowstatus::StatusFields::fromValues(
                row->Fields(schema::shipment::Late).Value(), row->Fields(schema::shipment::ReqShipDate).Value(),
                row->Fields(schema::shipment::ActShipDate).Value(), row->Fields(schema::shipment::Canceled).Value()));
        }
    } catch (const engine::EngineError&) {
        // No current row (an empty view) has no status.
    }
    Data1->setCaption(rowStatus_ ? rowstatus::statusText(*rowStatus_) : QString());
    EnableCommand(basGlobals::DeleteCommand, rowStatus_ && rowstatus::offersDelete(*rowStatus_));
    // Must come after rowStatus_ is set, since ActivateControls reads it to decide on Delete.
    ActivateControls();
}

void frmShipments::refreshTimerTick()
{
    if (refreshTicks_ < basGlobals::RefreshInterval)
        ++refreshTicks_;
    else
        refreshAutomatically();
    followOtherUsers();
}

void frmShipments::refreshAutomatically()
{
    using namespace basGlobals;
    // The frame, minimized, shows no view to refresh.
    if (showsSearchResults() || window()->isMinimized()) {
        RefreshPending = true;
        changeWaiting_ = false;
        return;
    }
    // A row the user is typing into is not lost to a refresh: the next tick tries again.
    if (Data1->EditMode() != engine::dbEditNone || TDBGrid1->isEditingCell())
        return;
    refreshTicks_ = 0;
    changeWaiting_ = false;
    emit refreshRequested();
}

void frmShipments::followOtherUsers()
{
    const QStringList tables = otherUsersChanges_->take();
    if (basGlobals::AutoRefreshOn && tables.contains(schema::ShipmentsTable, Qt::CaseInsensitive))
        changeWaiting_ = true;
    // An open dialog is a command halfway through or a question to the user: a new view now
    // would take away the rows they are about. The change waits for the next tick.
    if (changeWaiting_ && !QApplication::activeModalWidget())
        refreshAutomatically();
}

bool frmShipments::showsSearchResults() const
{
    // The title is the state here: the comparison is exact, so a change to either caption constant
    // or to the way the title is set changes what this returns.
    const QString caption = windowTitle();
    return caption == SearchResultsCaption || caption == SearchResultsCaption + ReadOnlySuffix;
}

void frmShipments::DoUpdate() { shipments::doUpdate(*this); }
void frmShipments::DoMove() { shipments::doMove(*this); }
void frmShipments::DoDelete() { shipments::doDelete(*this); }
void frmShipments::DoAdd() { shipments::doAdd(*this); }

void frmShipments::cmdPrint_Click() { emit printPreviewRequested(); }

// The bar counts from 0 and the views from 1; a bar without a selection gives -1 and so tab 0.
int frmShipments::SelectedTab() const { return tsTab->currentIndex() + 1; }

void frmShipments::SelectTab(int tab)
{
    // Setting the index a bar already has sends no signal, so the refresh is asked for directly in
    // this case.
    if (tab == SelectedTab()) {
        emit refreshRequested();
        return;
    }
    tsTab->setCurrentIndex(tab - 1); // its change asks for the view
}

void frmShipments::ReloadRows()
{
    // A tab's view is rebuilt by whoever answers the signal; search rows are read again below,
    // because no tab describes them.
    if (!showsSearchResults()) {
        emit refreshRequested();
        return;
    }
    forms::WaitCursor wait;
    if (const std::shared_ptr<engine::Recordset> rows = Data1->Recordset()) {
        // The record set runs its own statement again and the same object is handed back to Data1,
        // so the search conditions need not be known here.
        rows->Requery();
        Data1->setRecordset(rows);
    }
}

void frmShipments::ApplyColumnSet(bool sales) { shipments::applyColumnSet(*TDBGrid1, sales); }
void frmShipments::SetDefaultColumnWidths() { shipments::applyDefaultColumnWidths(*TDBGrid1); }
void frmShipments::SetDefaultRowHeight() { TDBGrid1->setRowHeight(shipments::DefaultRowHeight); }

void frmShipments::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void frmShipments::layOut()
{
    QWidget* outer = outerWindow(this);
    // A minimized window has no useful size, and the minimum check below would try to enlarge it.
    if (outer->isMinimized())
        return;
    // The buttons stand on the bottom edge. At the designed height of 6285 and a button height of
    // 375, their top is at 5910.
    const double buttonTop = runtime::RoundHalfEven(heightTwips(this) - heightTwips(cmdUpdate));
    // One side below its minimum is enough. Each side is then raised to at least its minimum, so a
    // large enough width is kept while the height grows.
    if (pixelsToTwips(outer->width(), Qt::Horizontal) < MinimumOuterWidth
        || pixelsToTwips(outer->height(), Qt::Vertical) < MinimumOuterHeight) {
        // The new size lays the window out again.
        outer->resize(std::max(outer->width(), twipsToPixels(MinimumOuterWidth, Qt::Horizontal)),
                      std::max(outer->height(), twipsToPixels(MinimumOuterHeight, Qt::Vertical)));
        return;
    }

    // The buttons keep their sizes and line up from the right edge, leftwards.
    double right = widthTwips(this);
    // At the designed width of 9435, an Update button 1095 wide starts at 8340. The next button
    // then ends at 8235, 105 further left, and so on down the list.
    for (QPushButton* button : {cmdUpdate, cmdDelete, cmdMove, cmdRefresh, cmdPrint, cmdShipPlusMinus, cmdLateShipmentReport}) {
        const double left = right - widthTwips(button);
        setGeometryTwips(button, left, buttonTop, widthTwips(button), heightTwips(button));
        right = left - ButtonGap;
    }
    const double tabWidth = widthTwips(this);
    // Heights are worked out from the bottom up. With the buttons at 5910 the strip is 5805 high,
    // the navigation bar of 345 starts at 5355, and the grid gets the 4995 between 360 and there.
    const double tabHeight = buttonTop - ButtonGap;
    setGeometryTwips(tsTab, 0, 0, tabWidth, tabHeight);
    const double dataTop = tabHeight - heightTwips(Data1) - ButtonGap;
    // Taking off 210 leaves the 120 at the left and 90 at the right: 9435 gives a bar 9225 wide.
    setGeometryTwips(Data1, ControlsLeft, dataTop, tabWidth - 210, heightTwips(Data1));
    // The grid copies the bar's width, so the bar has to be placed first.
    setGeometryTwips(TDBGrid1, ControlsLeft, GridTop, widthTwips(Data1), dataTop - GridTop);
}

void frmShipments::closeEvent(QCloseEvent* event)
{
    // A window showing a tab's view closes freely; one showing search results stays open and sends
    // the user to the search window.
    if (!showsSearchResults()) {
        event->accept();
        return;
    }
    event->ignore();
    forms::MsgBox(QStringLiteral("Please close the Search Criteria form before closing this one."));
    QMdiArea* area = childWindow() ? childWindow()->mdiArea() : nullptr;
    if (!area)
        return;
    // The search window is found by its object name among the area's children. When there is none,
    // the message is all that happens.
    for (QMdiSubWindow* child : area->subWindowList()) {
        if (child->widget() && child->widget()->objectName() == QStringLiteral("frmSearch"))
            area->setActiveSubWindow(child);
    }
}
