#pragma once

// A new shipments database file: the schema, and the demo book when asked for.

#include <QString>

#include <optional>

namespace admin {

// Makes the file at filePath (which must not exist). With demoShipments, fills in the demo
// book with that many shipments.
void makeShipmentsDatabase(const QString& filePath, std::optional<int> demoShipments);

} // namespace admin
