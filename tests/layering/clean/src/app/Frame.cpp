#include "maint/frmCalendarForm.h"
#include "shipments/frmShipments.h"
