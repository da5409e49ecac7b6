/*
 * Creates the schema in a new database file and writes rows through a record set, one AddNew and
 * Update per row.
 */
#include "ShipmentsDatabase.h"

#include "data/Schema.h"
#include "platform/engine/Recordset.h"

ShipmentsDatabase::ShipmentsDatabase()
    : database_(engine_.CreateDatabase(folder_.file(QStringLiteral("shipments.db"))))
{
    schema::create(*database_);
}

void ShipmentsDatabase::addRow(const QString& table, Values values)
{
    const auto rows = database_->OpenRecordset(table, engine::dbOpenDynaset);
    rows->AddNew();
    for (const auto& [field, value] : values)
        rows->Fields(field).setValue(value);
    rows->Update();
    rows->Close();
}

void ShipmentsDatabase::addShipment(Values values)
{
    Values row = {{QStringLiteral("Late"), false},
                  {QStringLiteral("Canceled"), false},
                  {QStringLiteral("OKToShip"), true}};
    // Appended after the defaults because addRow sets fields in order: Late false, then Late true,
    // leaves true.
    row.insert(row.end(), values.begin(), values.end());
    addRow(schema::ShipmentsTable, row);
}
