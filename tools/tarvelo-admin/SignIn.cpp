/*
 * Declares the two account options on a command line and later turns their parsed values into an
 * engine workspace. A command calls addSignInOptions before parsing and signIn after it.
 */
#include "SignIn.h"

#include "PasswordInput.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Workspace.h"

namespace admin {

void addSignInOptions(CommandLine& line)
{
    line.addOption(QStringLiteral("workgroup"), QStringLiteral("FILE"), QStringLiteral("The workgroup file."));
    line.addOption(QStringLiteral("user"), QStringLiteral("NAME"),
                   QStringLiteral("Sign in as this user; the password is read from standard input."));
}

std::shared_ptr<engine::Workspace> signIn(engine::DBEngine& engine, const CommandLine& line, const QString& command)
{
    const bool withWorkgroup = line.isSet(QStringLiteral("workgroup"));
    const bool withUser = line.isSet(QStringLiteral("user"));
    // Unequal flags mean exactly one option was given: --user alone makes false != true and
    // throws, before the engine is touched or a password read.
    if (withWorkgroup != withUser)
        throw UsageError(QStringLiteral("%1: --workgroup and --user go together.").arg(command));
    if (!withUser)
        return engine.defaultWorkspace();
    // The engine must know the workgroup file before the workspace signs in with an account from
    // it.
    engine.setSystemDB(line.value(QStringLiteral("workgroup")));
    return engine.CreateWorkspace(command, line.value(QStringLiteral("user")), readPasswordLine(QStringLiteral("Password: ")));
}

} // namespace admin
