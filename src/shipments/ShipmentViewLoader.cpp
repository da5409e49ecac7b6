// Builds the view of a tab for a day and binds it to the shipments window. Nothing is kept
// between calls: every refresh reads the database again.

#include "data/ShipmentViews.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/WaitCursor.h"
#include "platform/runtime/Dates.h"
#include "shipments/ShipmentsGrid.h"
#include "shipments/frmShipments.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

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

void selectTab(QTabBar& tabs, int tab)
{
    if (tab == tabs.currentIndex() + 1)
        return;
    // The tab follows the view shown; its change would ask for the view again.
    const QSignalBlocker quiet(tabs);
    tabs.setCurrentIndex(tab - 1);
}

} // namespace

bool frmShipments::ShowView(int tab, const QDate& day)
{
    forms::WaitCursor wait;
    // What the user typed is written first, with its checks; refused, it stays where it is.
    if (Data1->Recordset() && !TDBGrid1->updateRow()) {
        selectTab(*tsTab, shownView_.tab);
        return false;
    }
    selectTab(*tsTab, tab);
    const views::ShipmentView& view = views::shipmentView(tab);
    const QVariant shipment = currentShipment(*Data1);

    const std::shared_ptr<engine::Recordset> rows = views::openShipmentView(*Data1->Database(), tab, day);
    findShipment(*rows, shipment);
    Data1->setRecordset(rows);
    shownView_ = {tab, day};

    cmdDelete->setText(view.deleteButtonCaption);
    emit deleteCommandNamed(view.deleteMenuCaption);
    TDBGrid1->Columns(shipments::ActualShipDateColumn).setCaption(view.shipDateColumnCaption);
    QString caption = view.captionPrefix + runtime::LongDate(day);
    if (!rows->Updatable())
        caption += QStringLiteral(" (Read Only)");
    setWindowTitle(caption);
    return true;
}
