/*
 * Lets the user correct purchase order dates in a grid bound to POTable, then prints a schedule
 * for a range of them. load() has to run before printSchedule(), because it gives datPOs the
 * database that the schedule query is taken from. Printing keeps a fixed order: check the range,
 * write the pending grid edit, remove the old report table, run the query, print, remove the table
 * again. The window itself holds no copy of the dates; the grid and the query meet in the
 * database.
 */
#include "reports/frmPrtVirirezuzo.h"

#include "data/Schema.h"
#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Prompts.h"
#include "platform/forms/WaitCursor.h"
#include "platform/report/TableHolds.h"
#include "platform/runtime/Dates.h"
#include "session/basGlobals.h"
#include "settings/CKelvaneOptions.h"
#include "settings/ProgramFolder.h"
#include "settings/ReportPassword.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ScheduleFile = QStringLiteral("daily virirezuzo report.rpt");

// The customer's purchase orders that POTable does not know yet, each once, without a date.
QString newPurchaseOrdersStatement()
{
    // DISTINCT folds repeated orders into one, and the count of 0 drops those POTable already has,
    // so a second load adds no order twice. With shipments for orders A, A and B, and B already in
    // POTable, only A is inserted.
    return QStringLiteral("INSERT INTO POTable (PONumber) ") + QStringLiteral("SELECT DISTINCT CustomerPO ")
           + QStringLiteral("From Shipments ") + QStringLiteral("WHERE ((Shipments.Customer='Virirezuzo') ")
           + QStringLiteral("AND ((select count(*) ") + QStringLiteral("from POTable as p1 ")
           + QStringLiteral("Where p1.PONumber = shipments.CustomerPO) = 0));");
}

QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// The widgets and datPOs are created with this window as parent, so Qt deletes them with it;
// Report1 and cache_ are plain members.
frmPrtVirirezuzo::frmPrtVirirezuzo(reports::CacheDatabase cache, report::PreviewHost* preview, QWidget* parent)
    : QWidget(parent),
      Label1(label(this, "Label1", QStringLiteral("Please verify the dates on each Purchase Order before printing."))),
      TDBGrid1(new forms::DataGrid(this)),
      datPOs(new forms::DataSource(basGlobals::Engine(), this)),
      Label2(label(this, "Label2", QStringLiteral("Beginning PO Date to Print"))),
      txtBeginningDate(new QLineEdit(this)),
      Label3(label(this, "Label3", QStringLiteral("Ending PO Date to Print"))),
      txtEndingDate(new QLineEdit(this)),
      cmdPrint(button(this, "cmdPrint", QStringLiteral("Print"))),
      cmdCancel(button(this, "cmdCancel", QStringLiteral("Cancel"))),
      Report1(basGlobals::Engine()),
      cache_(std::move(cache))
{
    setObjectName(QStringLiteral("frmPrtVirirezuzo"));
    setWindowTitle(QStringLiteral("Print Virirezuzo Production Schedule"));
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->addColumn(QStringLiteral("PO Number"), QStringLiteral("PONumber")).setWidth(2000);
    TDBGrid1->addColumn(QStringLiteral("PO Date"), QStringLiteral("PODate")).setWidth(1500);
    // New orders come from load(), not from typing in the grid.
    TDBGrid1->setAllowAddNew(false);
    datPOs->setObjectName(QStringLiteral("datPOs"));
    // This only sets the statement; the database it runs against is named in load().
    datPOs->setRecordSource(QStringLiteral("Select * from POTable order by PONumber;"));
    TDBGrid1->setDataSource(datPOs);
    txtBeginningDate->setObjectName(QStringLiteral("txtBeginningDate"));
    txtEndingDate->setObjectName(QStringLiteral("txtEndingDate"));
    Report1.setDataFile(schema::ReportCacheDatabase);
    Report1.setDestination(report::Destination::Window);
    Report1.setWindowTitle(windowTitle());
    Report1.setPreviewHost(preview);

    auto* dates = new QGridLayout;
    dates->addWidget(Label2, 0, 0);
    dates->addWidget(txtBeginningDate, 0, 1);
    dates->addWidget(Label3, 1, 0);
    dates->addWidget(txtEndingDate, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(TDBGrid1, 1);
    layout->addWidget(datPOs);
    layout->addLayout(dates);
    layout->addLayout(buttons);
    resize(420, 460);

    connect(cmdPrint, &QPushButton::clicked, this, [this] { printSchedule(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmPrtVirirezuzo::closeWindow);
}

frmPrtVirirezuzo::~frmPrtVirirezuzo() = default;

void frmPrtVirirezuzo::load()
{
    const forms::WaitCursor wait;
    datPOs->setDatabaseName(basGlobals::SharedOptions->DatabaseName());
    // The first refresh comes after the name is set and before Database() is used, since the
    // insert runs on the data source's own connection.
    datPOs->Refresh();
    datPOs->Database()->Execute(newPurchaseOrdersStatement());
    // The rows just inserted are not in the set read above, so it is read again.
    datPOs->Refresh();
}

// Runs before the query and again after printing. A cache without the report table also gives
// true; false means that the cache database could not be opened.
bool frmPrtVirirezuzo::removeReportTable()
{
    const std::shared_ptr<engine::Database> cache = cache_.open(schema::ReportCacheDatabase);
    if (!cache)
        return false;
    // The comparison is exact: a table "report" is someone else's.
    for (const QString& name : cache->TableDefNames()) {
        if (name == schema::ReportTable)
            report::deleteTableWhenReleased(*cache, name);
    }
    cache->Close();
    return true;
}

bool frmPrtVirirezuzo::printSchedule()
{
    const QString low = txtBeginningDate->text().trimmed();
    const QString high = txtEndingDate->text().trimmed();
    if (!runtime::IsDate(low) || !runtime::IsDate(high)) {
        forms::MsgBox(QStringLiteral("Please enter a beginning and an ending PO date, such as 3/1/2026."),
                      forms::Buttons::OK, forms::Icon::Exclamation);
        return false;
    }
    // The texts are converted first, because as plain text 10/1/2026 would sort before 3/1/2026.
    // Equal dates pass and give a range of one day.
    if (runtime::CDate(low) > runtime::CDate(high)) {
        forms::MsgBox(QStringLiteral("The beginning PO date is after the ending PO date."), forms::Buttons::OK,
                      forms::Icon::Exclamation);
        return false;
    }
    // A row being edited in the grid is written first, so the schedule shows its date.
    if (!TDBGrid1->updateRow())
        return false;
    {
        const forms::WaitCursor wait;
        // The old table must go before the query runs, so that rows of an earlier range cannot end
        // up in this schedule.
        if (!removeReportTable()) {
            forms::MsgBox(QStringLiteral("The report cache database cannot be opened; nothing was printed."),
                          forms::Buttons::OK, forms::Icon::Exclamation);
            return false;
        }
        // The query is stored in the database that load() opened, not in the report cache.
        const std::shared_ptr<engine::QueryDef> schedule = datPOs->Database()->QueryDefs(schema::ProductionScheduleQuery);
        schedule->Parameters(QStringLiteral("LowDate")).setValue(low);
        schedule->Parameters(QStringLiteral("HighDate")).setValue(high);
        schedule->Execute();
    }
    // The file name and the account are set again for each print, so the settings are read anew
    // while the window stays open.
    Report1.setReportFileName(settings::ProgramFile(ScheduleFile));
    // It logs on like the standard report, so that it prints where reports need an account.
    Report1.setLogonUserName(settings::ReadReportUser());
    Report1.setLogonPassword(settings::ReadReportPassword());
    // A report that did not print is told (the user would otherwise wait for it in vain).
    if (const qint16 code = Report1.PrintReport(); code != 0) {
        // The detailed message goes to the log; the user is shown the code.
        qWarning("%s", qPrintable(Report1.LastFailure().message));
        forms::MsgBox(QStringLiteral("Error Printing Report, Code: ") + QString::number(code), forms::Buttons::OK,
                      forms::Icon::None);
    }
    const forms::WaitCursor wait;
    // A table that is still there after this is no obstacle to the next range, since the next
    // print starts with the same removal.
    removeReportTable();
    return true;
}

void frmPrtVirirezuzo::closeWindow()
{
    // Inside an MDI area the parent is the frame around this widget, and the frame is what has to
    // close. It closes its inner widget in turn, so closeEvent() is asked either way.
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

void frmPrtVirirezuzo::closeEvent(QCloseEvent* event)
{
    // An edit that cannot be written keeps the window open, so the date typed is not lost.
    if (!TDBGrid1->updateRow()) {
        event->ignore();
        return;
    }
    event->accept();
}
