// The value lists of the shipments grid's truck line and late reason columns, from the
// shipments database.

#include "app/basGlobals.h"
#include "data/Schema.h"
#include "platform/engine/Database.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/WaitCursor.h"
#include "shipments/ShipmentsGrid.h"
#include "shipments/frmShipments.h"

namespace basGlobals {
namespace {

void loadValueList(int column, const QString& savedQuery, const QString& valueField, const QString& displayField)
{
    forms::WaitCursor wait;
    frmShipments& form = ShipmentsForm();
    forms::ValueItems& items = form.TDBGrid1->Columns(column).ValueItems();
    items.setTranslate(true);
    items.setPresentation(forms::ValuePresentation::ComboBox);
    items.clear();
    const std::shared_ptr<engine::Recordset> rows =
        form.Data1->Database()->OpenRecordset(savedQuery, engine::dbOpenSnapshot, engine::dbForwardOnly);
    for (; !rows->IsEOF(); rows->MoveNext())
        items.add(rows->Fields(valueField).Value(), rows->Fields(displayField).Value().toString());
    rows->Close();
}

} // namespace

void LoadTruckLines()
{
    loadValueList(shipments::TruckLineColumn, schema::GetTruckLinesQuery, QStringLiteral("TruckLineAbbr"),
                  QStringLiteral("TruckLineName"));
}

void LoadLateReasons()
{
    loadValueList(shipments::LateReasonColumn, schema::GetLateReasonsQuery, QStringLiteral("LateReasonID"),
                  QStringLiteral("LateReasonDescription"));
}

} // namespace basGlobals
