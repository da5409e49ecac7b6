// Builds the view of the selected tab for the calendar's date and binds it to the
// shipments window. Nothing is kept between calls: every refresh reads the database again.

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "data/Schema.h"
#include "data/ShipmentViews.h"
#include "maint/frmCalendarForm.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/WaitCursor.h"
#include "platform/runtime/Dates.h"
#include "shipments/ShipmentsGrid.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

namespace basGlobals {
namespace {

const QString KeyField = QStringLiteral("ShipmentID");

// The shipment the user is on, to be found again in the new view; none on a new row.
QVariant currentShipment(const forms::DataSource& data)
{
    const std::shared_ptr<engine::Recordset> rows = data.Recordset();
    if (!rows || !rows->IsOpen() || rows->EditMode() == engine::dbEditAdd || data.currentPosition() < 0)
        return QVariant();
    try {
        return rows->Fields(KeyField).Value();
    } catch (const engine::EngineError&) {
        return QVariant(); // the record is gone: the view starts at its first row
    }
}

void findShipment(engine::Recordset& rows, const QVariant& shipment)
{
    if (shipment.isValid() && !rows.FindFirst(QStringLiteral("%1 = %2").arg(KeyField).arg(shipment.toLongLong()))
        && rows.RecordCount() > 0)
        rows.MoveFirst();
}

// The tab and the day of the rows shown, put back when the user's pending row keeps the
// new ones from being shown.
void showViewChoice(frmShipments& form)
{
    const QSignalBlocker quietTabs(form.tsTab);
    form.tsTab->setCurrentIndex(form.shownView.tab - 1);
    QCalendarWidget* calendar = CalendarForm().calCalendar;
    const QSignalBlocker quietCalendar(calendar);
    calendar->setSelectedDate(form.shownView.date);
}

} // namespace

void RefreshShipmentView()
{
    forms::WaitCursor wait;
    frmShipments& form = ShipmentsForm();
    // What the user typed is written first, with its checks; refused, it stays where it is.
    if (form.Data1->Recordset() && !form.TDBGrid1->updateRow()) {
        showViewChoice(form);
        return;
    }
    const views::ShipmentView& view = views::shipmentView(form.SelectedTab());
    // The calendar holds a date alone, without a time of day.
    const QDate date = CalendarForm().calCalendar->selectedDate();
    const QVariant shipment = currentShipment(*form.Data1);

    const std::shared_ptr<engine::QueryDef> query = form.Data1->Database()->QueryDefs(schema::SelectCurrentShipmentsQuery);
    query->Parameters(QStringLiteral("ThatDate")).setValue(date);
    std::shared_ptr<engine::Recordset> rows = query->OpenRecordset(engine::dbOpenDynaset);
    if (!view.filter.isEmpty()) {
        rows->setFilter(view.filter);
        rows = rows->OpenRecordset(engine::dbOpenDynaset);
    }
    findShipment(*rows, shipment);
    form.Data1->setRecordset(rows);
    form.shownView = {form.SelectedTab(), date};

    form.cmdDelete->setText(view.deleteButtonCaption);
    MainForm().mnuEditDelete->setText(view.deleteMenuCaption);
    form.TDBGrid1->Columns(shipments::ActualShipDateColumn).setCaption(view.shipDateColumnCaption);
    QString caption = view.captionPrefix + runtime::LongDate(date);
    if (!rows->Updatable())
        caption += QStringLiteral(" (Read Only)");
    form.setWindowTitle(caption);
    query->Close();
}

} // namespace basGlobals
