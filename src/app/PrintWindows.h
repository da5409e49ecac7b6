#pragma once

// The printing the frame offers: the standard report of the shipments window and the
// customer production schedule window, with the report cache database routines and the
// preview windows they are handed.

class frmPrtVirirezuzo;
class frmShipments;

namespace reports {
class StandardReport;
}

// The standard report with the report control of this shipments window; made on first use,
// its settings kept for later prints.
reports::StandardReport& StandardReportOf(frmShipments& form);

// Prints the rows the shipments window shows under its caption.
void PrintShipments(frmShipments& form);

// The production schedule window, made and loaded on first use and again after it was
// closed; the frame shows it. When loading fails no window is left behind.
frmPrtVirirezuzo& VirirezuzoForm();
