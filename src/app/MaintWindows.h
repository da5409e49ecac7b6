#pragma once

// The maintenance windows as the frame makes them and wires them to the others.

class frmTruckLines;

// The truck lines window, made, loaded and centred in the frame on first use and again
// after it was closed; the frame shows it. When loading fails no window is left behind.
frmTruckLines& TruckLinesForm();

// Opens the automatic refresh dialog modally, centred over the frame, and returns once it
// has closed.
void ShowRefreshDialog();
