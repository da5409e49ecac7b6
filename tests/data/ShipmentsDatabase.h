#pragma once

// A fresh shipments database with the schema, in a folder of its own, and a way to add rows
// the way the program does (AddNew, fields by name, Update).

#include "TempFolder.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

class ShipmentsDatabase {
public:
    ShipmentsDatabase();

    engine::Database& database() { return *database_; }
    engine::DBEngine& engine() { return engine_; }

    using Values = std::vector<std::pair<QString, QVariant>>;
    void addRow(const QString& table, Values values);
    // A shipment with the defaults of a new grid row (not late, not canceled, OK to ship).
    void addShipment(Values values);

private:
    TempFolder folder_;
    engine::DBEngine engine_;
    std::shared_ptr<engine::Database> database_;
};
