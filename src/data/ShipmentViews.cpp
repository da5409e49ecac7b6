/*
 * Opens the shipments one tab shows for a given day. A fixed table holds each tab's captions and
 * filter; the saved query first selects the rows for the day, and the tab's filter then narrows
 * them. A filter can only remove rows, so even the tab for all shipments stays within what the
 * query returns for that day.
 */
#include "data/ShipmentViews.h"

#include "data/Schema.h"
#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"

#include <stdexcept>

namespace views {
namespace {

const QString CancelButton = QStringLiteral("&Cancel Ship");
const QString CancelMenu = QStringLiteral("Cancel Shipment");
const QString ActualShipDate = QStringLiteral("Actual Ship Date");

} // namespace

const std::array<ShipmentView, 6>& shipmentViews()
{
    // Entries must stay in tab order, because shipmentView finds them by position and doesn't
    // compare the number each one starts with. The table is built on the first call and lives
    // until the program ends, so references to its entries stay valid.
    static const std::array<ShipmentView, 6> all = {{
        {1, QStringLiteral("Today"), QStringLiteral("Today's shipments"),
         QStringLiteral("Shipments.OKToShip = Yes AND Shipments.Canceled = No"),
         QStringLiteral("Shipments for "), CancelButton, CancelMenu, ActualShipDate},
        {2, QStringLiteral("All"), QStringLiteral("All shipments, regardless of status"), QString(),
         QStringLiteral("All Shipments for "), CancelButton, CancelMenu, ActualShipDate},
        {3, QStringLiteral("Scheduled"), QStringLiteral("On-time scheduled shipments only"),
         QStringLiteral("Shipments.Late <> Yes AND Shipments.ActShipDate IS NULL AND Shipments.Canceled = No"),
         QStringLiteral("Scheduled Shipments for "), CancelButton, CancelMenu, ActualShipDate},
        {4, QStringLiteral("Late"), QStringLiteral("Late shipments only"), QStringLiteral("Shipments.Late = Yes"),
         QStringLiteral("Late Shipments as of "), CancelButton, CancelMenu, ActualShipDate},
        {5, QStringLiteral("Shipped"), QStringLiteral("Only shipments that have already been shipped"),
         QStringLiteral("Shipments.ActShipDate IS NOT NULL"), QStringLiteral("Orders Shipped as of "), CancelButton,
         CancelMenu, ActualShipDate},
        {6, QStringLiteral("Canceled"), QStringLiteral("Canceled shipments only"),
         QStringLiteral("Shipments.Canceled = Yes"), QStringLiteral("Orders Canceled on "), QStringLiteral("&Delete"),
         QStringLiteral("Delete Canceled Shipment"), QStringLiteral("Cancel Date")},
    }};
    return all;
}

const ShipmentView& shipmentView(int tabIndex)
{
    if (tabIndex < 1 || tabIndex > int(shipmentViews().size()))
        throw std::out_of_range("a shipment view's tab index is 1 to 6");
    // Tabs count from 1 and the array from 0, so tab 6 reads element 5; the check above keeps 0
    // and 7 from reaching this.
    return shipmentViews()[size_t(tabIndex - 1)];
}

std::shared_ptr<engine::Recordset> openShipmentView(engine::Database& database, int tabIndex, const QDate& day)
{
    const ShipmentView& view = shipmentView(tabIndex);
    const std::shared_ptr<engine::QueryDef> query = database.QueryDefs(schema::SelectCurrentShipmentsQuery);
    // The query takes the day as a parameter, so it has to be set before the recordset is opened.
    query->Parameters(QStringLiteral("ThatDate")).setValue(day);
    std::shared_ptr<engine::Recordset> rows = query->OpenRecordset(engine::dbOpenDynaset);
    if (!view.filter.isEmpty()) {
        rows->setFilter(view.filter);
        // As in DAO, a filter acts on recordsets opened from this one afterwards, not on the rows
        // already open, so the second recordset replaces the first.
        rows = rows->OpenRecordset(engine::dbOpenDynaset);
    }
    query->Close();
    return rows;
}

} // namespace views
