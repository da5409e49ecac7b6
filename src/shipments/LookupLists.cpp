// The value lists of the shipments grid's truck line and late reason columns, from the
// shipments database.

#include "data/Schema.h"
#include "platform/engine/Database.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/WaitCursor.h"
#include "shipments/ShipmentsGrid.h"
#include "shipments/frmShipments.h"

// Fills one column's combo box from a saved query: the cell stores valueField and shows
// displayField. Data1 must have its database open, since the query runs on that connection.
void frmShipments::loadValueList(int column, const QString& savedQuery, const QString& valueField,
                                 const QString& displayField)
{
    forms::WaitCursor wait;
    forms::ValueItems& items = TDBGrid1->Columns(column).ValueItems();
    items.setTranslate(true);
    items.setPresentation(forms::ValuePresentation::ComboBox);
    // Cleared before filling, so that loading again replaces the entries instead of doubling them.
    items.clear();
    // The rows are read once from first to last, which a forward-only snapshot is enough for.
    const std::shared_ptr<engine::Recordset> rows =
        Data1->Database()->OpenRecordset(savedQuery, engine::dbOpenSnapshot, engine::dbForwardOnly);
    for (; !rows->IsEOF(); rows->MoveNext())
        items.add(rows->Fields(valueField).Value(), rows->Fields(displayField).Value().toString());
    rows->Close();
}

void frmShipments::LoadTruckLines()
{
    // The grid stores the truck line's abbreviation and shows its name.
    loadValueList(shipments::TruckLineColumn, schema::GetTruckLinesQuery, QStringLiteral("TruckLineAbbr"),
                  QStringLiteral("TruckLineName"));
}

void frmShipments::LoadLateReasons()
{
    // The grid stores the reason's ID and shows its description.
    loadValueList(shipments::LateReasonColumn, schema::GetLateReasonsQuery, QStringLiteral("LateReasonID"),
                  QStringLiteral("LateReasonDescription"));
}
