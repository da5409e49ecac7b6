#pragma once

// The program's shared variables, its one database engine and its end. They live for the
// whole run; every window may use them, and none of them knows a window.

#include <QString>
#include <QtGlobal>

#include <memory>

class CKelvaneOptions;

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

// Command codes of EnableCommand.
constexpr qint16 MoveCommand = 2;
constexpr qint16 UpdateCommand = 3;
constexpr qint16 DeleteCommand = 4;

// Ends the program at once: no question, and no closing events of the windows.
[[noreturn]] void EndProgram();

// The shared variables as a fresh process has them, and the engine closed with no account
// or workgroup file: for a second start-up in the same process.
void ResetSharedState();

} // namespace basGlobals
