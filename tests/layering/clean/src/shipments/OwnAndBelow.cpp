#include "shipments/frmShipments.h"
#include "session/basGlobals.h"
#include "platform/forms/DataGrid.h"
#include <QWidget>
