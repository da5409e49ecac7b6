#pragma once

// The routines of the program's shared module that reach the windows: the frame makes the
// windows and forwards to them. The shared variables themselves are in session/basGlobals.h.

#include "session/basGlobals.h"

#include <QString>
#include <QtGlobal>

class QStatusBar;
class frmMain;
class frmShipments;
class frmCalendarForm;

namespace basGlobals {

// The windows, each created (and loaded) on first use and again after it was closed.
frmMain& MainForm();
frmShipments& ShipmentsForm();
frmCalendarForm& CalendarForm();
// Whether a window exists now (without creating it).
bool ShipmentsFormLoaded();
bool CalendarFormLoaded();

void RefreshShipmentView();
void LoadTruckLines();
void LoadLateReasons();
void EnableCommand(qint16 code, bool enabled);
void ShowFieldHelp(const QString& windowName, qint16 columnIndex, QStatusBar* statusBar = nullptr);

// The program as it was before its start: every window gone, the shared state reset
// (ResetSharedState). A process that starts the program again, as the tests and the
// start-up benchmark do, closes it with this first.
void CloseProgram();

} // namespace basGlobals
