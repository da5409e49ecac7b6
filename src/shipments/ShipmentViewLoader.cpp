// Builds the view of a tab for a day and binds it to the shipments window. Nothing is kept
// between calls: every refresh reads the database again.

#include "data/Schema.h"
#include "data/ShipmentViews.h"
#include "platform/engine/Database.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/WaitCursor.h"
#include "platform/runtime/Dates.h"
#include "shipments/ShipmentsGrid.h"
#include "shipments/frmShipments.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

void frmShipments::ShowView(int tab, const QDate& day)
{
    forms::WaitCursor wait;
    if (tab != SelectedTab()) {
        // The tab follows the view shown; its change would ask for the view again.
        const QSignalBlocker quiet(tsTab);
        tsTab->setCurrentIndex(tab - 1);
    }
    const views::ShipmentView& view = views::shipmentView(tab);

    const std::shared_ptr<engine::QueryDef> query = Data1->Database()->QueryDefs(schema::SelectCurrentShipmentsQuery);
    query->Parameters(QStringLiteral("ThatDate")).setValue(day);
    std::shared_ptr<engine::Recordset> rows = query->OpenRecordset(engine::dbOpenDynaset);
    if (!view.filter.isEmpty()) {
        rows->setFilter(view.filter);
        rows = rows->OpenRecordset(engine::dbOpenDynaset);
    }
    Data1->setRecordset(rows);

    cmdDelete->setText(view.deleteButtonCaption);
    emit deleteCommandNamed(view.deleteMenuCaption);
    TDBGrid1->Columns(shipments::ActualShipDateColumn).setCaption(view.shipDateColumnCaption);
    QString caption = view.captionPrefix + runtime::LongDate(day);
    if (!rows->Updatable())
        caption += QStringLiteral(" (Read Only)");
    setWindowTitle(caption);
    query->Close();
}
