#pragma once

// The workspace a command works in: the default one, or with --workgroup and --user the
// given account, its password read from standard input.

#include "CommandLine.h"

#include <memory>

namespace engine {
class DBEngine;
class Workspace;
} // namespace engine

namespace admin {

// Declares --workgroup and --user on the command line.
void addSignInOptions(CommandLine& line);
// UsageError when only one of the two is given.
std::shared_ptr<engine::Workspace> signIn(engine::DBEngine& engine, const CommandLine& line, const QString& command);

} // namespace admin
