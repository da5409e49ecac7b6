#pragma once

// Signing a command in: the engine's default account, or with --workgroup FILE and
// --user NAME that account, its password read from standard input.

#include "CommandLine.h"

#include <memory>

namespace engine {
class DBEngine;
class Workspace;
} // namespace engine

namespace admin {

// Declares --workgroup and --user on the command.
void addSignInOptions(CommandLine& line);
// The workspace of the account the command line names; UsageError when only one of the
// two options is given.
std::shared_ptr<engine::Workspace> signIn(engine::DBEngine& engine, const CommandLine& line, const QString& command);

} // namespace admin
