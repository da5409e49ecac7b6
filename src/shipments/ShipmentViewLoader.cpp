// Builds the view of the selected tab for the calendar's date and binds it to the
// shipments window. Nothing is kept between calls: every refresh reads the database again.

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "data/Schema.h"
#include "data/ShipmentViews.h"
#include "maint/frmCalendarForm.h"
#include "platform/engine/Database.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/WaitCursor.h"
#include "platform/runtime/Dates.h"
#include "shipments/ShipmentsGrid.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QCalendarWidget>
#include <QPushButton>

namespace basGlobals {

void RefreshShipmentView()
{
    forms::WaitCursor wait;
    frmShipments& form = ShipmentsForm();
    const views::ShipmentView& view = views::shipmentView(form.SelectedTab());
    // The calendar holds a date alone, without a time of day.
    const QDate date = CalendarForm().calCalendar->selectedDate();

    const std::shared_ptr<engine::QueryDef> query = form.Data1->Database()->QueryDefs(schema::SelectCurrentShipmentsQuery);
    query->Parameters(QStringLiteral("ThatDate")).setValue(date);
    std::shared_ptr<engine::Recordset> rows = query->OpenRecordset(engine::dbOpenDynaset);
    if (!view.filter.isEmpty()) {
        rows->setFilter(view.filter);
        rows = rows->OpenRecordset(engine::dbOpenDynaset);
    }
    form.Data1->setRecordset(rows);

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
