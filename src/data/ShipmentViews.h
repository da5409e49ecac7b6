#pragma once

// The six views of the shipments window: each tab of its tab strip applied to the calendar's
// date. A view filters the day's rows and names the window, the delete command and the
// column that holds the actual ship date (the cancel date on the Canceled tab).

#include <QDate>
#include <QString>

#include <array>
#include <memory>

namespace engine {
class Database;
class Recordset;
}

namespace views {

struct ShipmentView {
    int tabIndex;                 // 1 to 6, the tab's place in the strip
    QString tabCaption;
    QString toolTip;
    QString filter;               // and-ed into the day's rows; empty keeps them all
    QString captionPrefix;        // the window caption before the date
    QString deleteButtonCaption;
    QString deleteMenuCaption;
    QString shipDateColumnCaption;
};

constexpr int TodayTab = 1;
constexpr int CanceledTab = 6;

const std::array<ShipmentView, 6>& shipmentViews();
// The view of a tab index from 1 to 6.
const ShipmentView& shipmentView(int tabIndex);

// The rows of a tab's view for a day, read from the database now: "Select Current Shipments
// Query" for the day, with the tab's filter applied, as an updatable record set.
std::shared_ptr<engine::Recordset> openShipmentView(engine::Database& database, int tabIndex, const QDate& day);

} // namespace views
