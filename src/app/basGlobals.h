#pragma once

// The program's shared variables and the routines any window may call. They live for the
// whole run.

#include <QString>
#include <QtGlobal>

#include <memory>

class CKelvaneOptions;
class QStatusBar;
class frmMain;
class frmShipments;
class frmCalendarForm;

namespace engine {
class DBEngine;
}

namespace basGlobals {

// The options shared with the companion system; created when the frame initializes.
extern std::unique_ptr<CKelvaneOptions> SharedOptions;
extern QString LoginUserName;
extern QString LoginPassword;
extern bool HighlightLineOn;
extern bool AutoRefreshOn;
extern qint16 RefreshInterval;   // minutes
extern bool RefreshPending;

// The program's one database engine.
engine::DBEngine& Engine();

// The windows, each created (and loaded) on first use and again after it was closed.
frmMain& MainForm();
frmShipments& ShipmentsForm();
frmCalendarForm& CalendarForm();
// Whether a window exists now (without creating it).
bool ShipmentsFormLoaded();
bool CalendarFormLoaded();

// Command codes of EnableCommand.
constexpr qint16 MoveCommand = 2;
constexpr qint16 UpdateCommand = 3;
constexpr qint16 DeleteCommand = 4;

void RefreshShipmentView();
void LoadTruckLines();
void LoadLateReasons();
void EnableCommand(qint16 code, bool enabled);
void ShowFieldHelp(const QString& windowName, qint16 columnIndex, QStatusBar* statusBar = nullptr);

// Ends the program at once: no question, and no closing events of the windows.
[[noreturn]] void EndProgram();

} // namespace basGlobals
