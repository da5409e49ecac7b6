/*
 * Creates a database file through an engine of its own and fills it with either the bare schema or
 * the demo book.
 */
#include "ShipmentsFile.h"

#include "DemoData.h"

#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"

namespace admin {

void makeShipmentsDatabase(const QString& filePath, std::optional<int> demoShipments)
{
    engine::DBEngine engine;
    const auto database = engine.CreateDatabase(filePath);
    // Tests whether a count was given, not its value: 0 still takes the demo route.
    if (demoShipments)
        demo::createBook(*database, *demoShipments);
    else
        schema::create(*database);
    database->Close();
}

} // namespace admin
