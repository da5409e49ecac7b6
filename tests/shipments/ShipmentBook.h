#pragma once

// A small order book made by hand in a fresh database file, with the Clock fixed on
// Wednesday, March 4, 2026: shipments added as the program adds them, the shipment view as
// the window's record set, and every stored row read back for comparing.

#include "TempFolder.h"
#include "forms/ScriptedPrompter.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"

#include <QDate>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class ShipmentBook : public testing::Test {
protected:
    ShipmentBook();
    ~ShipmentBook() override;

    static QDate today() { return QDate(2026, 3, 4); }

    using Values = std::vector<std::pair<QString, QVariant>>;
    // A shipment not late, not canceled, OK to ship, with these values; its ShipmentID.
    int addShipment(const Values& values);

    // The shipment view over every row, its current record on this shipment.
    std::shared_ptr<engine::Recordset> viewOn(int shipmentId);
    // A field of a stored shipment.
    QVariant stored(int shipmentId, const QString& field);
    // Every stored shipment, every field, in ShipmentID order.
    std::vector<QVariantList> allRows();

    QString path() const { return folder_.file(QStringLiteral("shipments.db")); }
    engine::Database& database() { return *database_; }

    ScriptedPrompter prompter;

private:
    TempFolder folder_;
    engine::DBEngine engine_;
    std::shared_ptr<engine::Database> database_;
};
