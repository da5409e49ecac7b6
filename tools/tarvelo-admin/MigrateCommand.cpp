#include "CommandLine.h"
#include "Commands.h"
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
                                    "failure the server database stays empty. The file is only read. The server's "
                                    "password comes from the URI, the password file (PGPASSFILE) or, when the "
                                    "server asks for one, from standard input (after the file account's)."));
    line.addPositional(QStringLiteral("FILE"), QStringLiteral("The shipments database file."));
    line.addPositional(QStringLiteral("URI"), QStringLiteral("The server database: postgresql://host/db or host=… dbname=…."));
    addSignInOptions(line);
    if (!line.parse(arguments))
        return 0;
    if (engine::isServerName(line.positional(0)) || !engine::isServerName(line.positional(1)))
        throw UsageError(QStringLiteral("migrate: give a database file first, then a server database URI."));

    engine::DBEngine engine;
    const auto workspace = signIn(engine, line, QStringLiteral("migrate"));
    const auto database = workspace->OpenDatabase(line.positional(0), false, true);
    const QString workgroup = line.value(QStringLiteral("workgroup"));
    copyToServer(*database, line.positional(1), workgroup.isEmpty() ? QList<engine::postgres::CopiedAccount>() : workgroupAccounts(workgroup));
    database->Close();
    return 0;
}

} // namespace admin
