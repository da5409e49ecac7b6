#include "ShipmentsCopyOptions.h"

#include "data/Schema.h"

namespace admin {

engine::postgres::CopyOptions shipmentsCopyOptions()
{
    engine::postgres::CopyOptions options;
    options.announcedTables = {schema::ShipmentsTable};
    for (const schema::IndexStatement& index : schema::indexStatements())
        options.knownIndexes.append({index.name, index.statement});
    return options;
}

} // namespace admin
