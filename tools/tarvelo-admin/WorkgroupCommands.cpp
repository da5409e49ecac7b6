/*
 * Implements the commands that create a workgroup file and add users, add groups or set passwords
 * in it. Each one declares its arguments, parses them, works on a Workgroup and then reports on
 * standard output. Failures leave as exceptions, so a report is printed only after the change has
 * returned.
 */
#include "CommandError.h"
#include "CommandLine.h"
#include "Commands.h"
#include "PasswordInput.h"

#include "platform/engine/security/Names.h"
#include "platform/engine/security/Workgroup.h"
#include "platform/runtime/Paths.h"

#include <QTextStream>

namespace admin {

using engine::security::Workgroup;

namespace {

// Maps the path as runWorkgroup does when creating the file, so the same argument leads to the
// same file in every command here.
Workgroup openWorkgroup(const QString& path)
{
    return Workgroup::open(runtime::MapPath(path));
}

void report(const QString& text)
{
    // The temporary stream is destroyed at the end of the statement, which flushes the line at
    // once.
    QTextStream(stdout) << text << '\n';
}

} // namespace

int runWorkgroup(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("workgroup"),
                     QStringLiteral("Creates a workgroup file. It holds the user \"Admin\" with the empty "
                                    "password and the groups \"Admins\" and \"Users\"."));
    line.addPositional(QStringLiteral("FILE"), QStringLiteral("The workgroup file to create."));
    if (!line.parse(arguments))
        return 0;
    Workgroup::create(runtime::MapPath(line.positional(0)));
    // Shows the path as typed, not the mapped one.
    report(QStringLiteral("Created the workgroup file %1.").arg(line.positional(0)));
    return 0;
}

// Checks the requested groups first, then adds the user, then the memberships. Without --group
// both loops over the groups do nothing and the user is simply added.
int runAddUser(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("add-user"),
                     QStringLiteral("Adds a user with the empty password (set one with passwd)."));
    line.addPositional(QStringLiteral("WORKGROUP"), QStringLiteral("The workgroup file."));
    line.addPositional(QStringLiteral("NAME"), QStringLiteral("The new user's name."));
    line.addOption(QStringLiteral("group"), QStringLiteral("G"),
                   QStringLiteral("A group the user joins; may be given more than once."));
    if (!line.parse(arguments))
        return 0;
    Workgroup workgroup = openWorkgroup(line.positional(0));
    const QString user = line.positional(1);
    const QStringList groups = line.values(QStringLiteral("group"));
    // Every group is checked before anything changes, so a misspelled one adds no user.
    QStringList known;
    // Names are folded on both sides of the comparison, so a group is found by the engine's folded
    // form of its name and not by exact spelling.
    for (const QString& group : workgroup.groups())
        known << engine::security::foldName(group);
    for (const QString& group : groups) {
        if (!known.contains(engine::security::foldName(group)))
            throw CommandError(QStringLiteral("There is no group \"%1\" in %2.").arg(group, line.positional(0)));
    }
    // The user has to exist before addMember can name it. The empty QString is the empty password
    // the help text promises.
    workgroup.addUser(user, QString());
    for (const QString& group : groups)
        workgroup.addMember(user, group);
    report(QStringLiteral("Added the user %1.").arg(user));
    return 0;
}

int runAddGroup(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("add-group"), QStringLiteral("Adds a group of users."));
    line.addPositional(QStringLiteral("WORKGROUP"), QStringLiteral("The workgroup file."));
    line.addPositional(QStringLiteral("NAME"), QStringLiteral("The new group's name."));
    if (!line.parse(arguments))
        return 0;
    // The temporary Workgroup lives until the end of this statement, so it is gone before the
    // report is printed.
    openWorkgroup(line.positional(0)).addGroup(line.positional(1));
    report(QStringLiteral("Added the group %1.").arg(line.positional(1)));
    return 0;
}

int runPasswd(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("passwd"),
                     QStringLiteral("Sets a user's password, read as one line from standard input."));
    line.addPositional(QStringLiteral("WORKGROUP"), QStringLiteral("The workgroup file."));
    line.addPositional(QStringLiteral("NAME"), QStringLiteral("The user."));
    if (!line.parse(arguments))
        return 0;
    // Opened before the prompt, so a file that cannot be opened ends the command without asking
    // for a password.
    Workgroup workgroup = openWorkgroup(line.positional(0));
    // The password line is read before setPassword is entered; if reading throws, the old password
    // stays.
    workgroup.setPassword(line.positional(1), readPasswordLine(QStringLiteral("New password: ")));
    report(QStringLiteral("Changed the password of %1.").arg(line.positional(1)));
    return 0;
}

} // namespace admin
