/*
 * Tells from the form of its two names which way a shipments database is to be copied, and hands
 * the work to the matching function. A server name in first place goes to copyToFile; a server
 * name in second place means the file is opened through a signed-in workspace and passed to
 * copyToServer. The options are checked against the direction before a database is opened, so a
 * wrong combination ends in UsageError with nothing touched. Other failures leave as exceptions
 * too, and 0 is returned once the copy is done or when parse reports that there is nothing to run.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "FileBuild.h"
#include "ServerMigration.h"
#include "SignIn.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/postgres/ServerName.h"

namespace admin {

int runMigrate(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("migrate"),
                     QStringLiteral("Copies a shipments database file to an empty database on a server, in one "
                                    "transaction: its tables with their keys and indexes, every row, the saved "
                                    "queries, the workgroup's accounts as server roles (without their passwords, which the workgroup keeps only as hashes: set them on the server) with the file's rights as grants, and a trigger announcing changes to the shipments. Every table's "
                                    "rows are counted and compared by digest before the copy is kept; on any "
                                    "failure the server database stays empty. The file is only read. Given a server database first and a new file second, copies it back the same way (without the accounts and rights, which stay on the server). The server's "
                                    "password comes from the URI, the password file (PGPASSFILE) or, when the "
                                    "server asks for one, from standard input (after the file account's)."));
    line.addPositional(QStringLiteral("FROM"), QStringLiteral("The shipments database file, or a server database URI "
                                                            "(postgresql://host/db or host=… dbname=…) to copy back "
                                                            "into a new file."));
    line.addPositional(QStringLiteral("TO"), QStringLiteral("The server database URI, or the new file."));
    addSignInOptions(line);
    line.addFlag(QStringLiteral("force"), QStringLiteral("Replace an existing file (copying back)."));
    if (!line.parse(arguments))
        return 0;
    const bool back = engine::isServerName(line.positional(0));
    // Both names go through the same test, and equal answers mean two files or two servers. For a
    // file followed by a URI, back is false and the second answer is true, so the command goes on.
    if (back == engine::isServerName(line.positional(1)))
        throw UsageError(QStringLiteral("migrate: give a database file and a server database URI, one of each."));
    if (back) {
        if (line.isSet(QStringLiteral("workgroup")) || line.isSet(QStringLiteral("user")))
            throw UsageError(QStringLiteral("migrate: the server's accounts stay on the server; --workgroup and --user "
                                            "are for copying a file."));
        copyToFile(line.positional(0), line.positional(1),
                   line.isSet(QStringLiteral("force")) ? Existing::Replace : Existing::Refuse);
        return 0;
    }
    // Reached only when copying to a server, since the other direction has returned above.
    if (line.isSet(QStringLiteral("force")))
        throw UsageError(QStringLiteral("migrate: --force does not replace a server database; give an empty one."));

    engine::DBEngine engine;
    const auto workspace = signIn(engine, line, QStringLiteral("migrate"));
    const auto database = workspace->OpenDatabase(line.positional(0), false, true);
    const QString workgroup = line.value(QStringLiteral("workgroup"));
    // No --workgroup gives an empty account list. With one, workgroupAccounts is called without
    // its password table, so every user it lists has an empty password.
    copyToServer(*database, line.positional(1), workgroup.isEmpty() ? QList<engine::postgres::CopiedAccount>() : workgroupAccounts(workgroup));
    database->Close();
    return 0;
}

} // namespace admin
