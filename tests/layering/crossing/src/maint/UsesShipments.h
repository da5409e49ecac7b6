#include "shipments/frmShipments.h"
