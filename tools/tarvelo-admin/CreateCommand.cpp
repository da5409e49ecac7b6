/*
 * Creates a shipments database at the place the user names, either a local file or an empty server
 * database. The arguments are settled first, then one shared lambda makes the database file for
 * both targets. For a server that file is made in a folder buildOnServer hands over; otherwise
 * buildFile supplies the path to build at.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "DemoData.h"
#include "FileBuild.h"
#include "ServerMigration.h"
#include "ShipmentsFile.h"

#include "platform/engine/postgres/ServerName.h"

#include <QTextStream>

namespace admin {

int runCreate(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("create"),
                     QStringLiteral("Creates a shipments database with every table and saved query, "
                                    "empty or filled with demo data."));
    line.addPositional(QStringLiteral("DB"), QStringLiteral("The database file to create, or the URI of an empty "
                                                          "server database (postgresql://host/db) to fill."));
    line.addFlag(QStringLiteral("demo"), QStringLiteral("Fill in the demo data."));
    line.addOption(QStringLiteral("shipments"), QStringLiteral("N"),
                   QStringLiteral("Number of demo shipments (default %1); implies --demo.")
                       .arg(demo::DefaultShipmentCount));
    line.addFlag(QStringLiteral("force"), QStringLiteral("Replace an existing file."));
    if (!line.parse(arguments))
        return 0;

    const QString path = line.positional(0);
    // Read even when no demo data is wanted, so a bad number is refused before anything is built.
    const int shipments = line.count(QStringLiteral("shipments"), demo::DefaultShipmentCount);
    // Asking for --shipments 0 still counts as demo data: the lambda then passes 0, not nullopt.
    const bool withDemo = line.isSet(QStringLiteral("demo")) || line.isSet(QStringLiteral("shipments"));
    const auto make = [&](const QString& buildPath) {
        makeShipmentsDatabase(buildPath, withDemo ? std::optional<int>(shipments) : std::nullopt);
    };
    if (engine::isServerName(path)) {
        if (line.isSet(QStringLiteral("force")))
            throw UsageError(QStringLiteral("create: --force does not replace a server database; give an empty one."));
        buildOnServer(path, [&](const QString& folder) {
            const QString file = folder + QStringLiteral("/shipments.db");
            make(file);
            // Only the file is filled in; a plain create has no workgroup or accounts to hand on.
            return BuiltBook{file, {}, {}, {}, {}};
        });
        return 0;
    }
    buildFile(path, line.isSet(QStringLiteral("force")) ? Existing::Replace : Existing::Refuse,
              make);
    // The two-argument form of arg replaces both markers in one pass, so a path that contains %2
    // is printed unchanged.
    QTextStream(stdout) << QStringLiteral("Created %1%2.\n")
                               .arg(path, withDemo ? QStringLiteral(" with %1 demo shipments").arg(shipments)
                                                   : QString());
    return 0;
}

} // namespace admin
