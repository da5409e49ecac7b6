#include "ServerMigration.h"

#include "CommandError.h"
#include "ServerSignIn.h"

#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/postgres/ChangeNotices.h"
#include "platform/engine/postgres/ServerCopy.h"

#include <QTemporaryDir>
#include <QTextStream>

namespace admin {

void copyToServer(engine::Database& file, const QString& serverName)
{
    const auto server = openServer(serverName);
    engine::postgres::CopyOptions options;
    options.announcedTables = {schema::ShipmentsTable};
    for (const schema::IndexStatement& index : schema::indexStatements())
        options.knownIndexes.append({index.name, index.statement});
    const engine::postgres::CopyResult copied = engine::postgres::copyToServer(file, *server, options);

    QTextStream out(stdout);
    out << QStringLiteral("Copied to %1, checked row by row:\n").arg(serverDescription(*server));
    for (const engine::postgres::CopiedTable& table : copied.tables)
        out << QStringLiteral("  %1: %2 rows\n").arg(table.name).arg(table.rows);
    out << QStringLiteral("  %1 saved queries, %2 of them also as views\n").arg(copied.queries.size()).arg(copied.views.size());
    out << QStringLiteral("Changes to %1 are announced on the channel %2.\n")
               .arg(schema::ShipmentsTable, engine::postgres::ChangesChannel);
    for (const QString& note : copied.notes)
        out << QStringLiteral("Note: %1\n").arg(note);
}

void buildOnServer(const QString& serverName, const std::function<void(const QString& filePath)>& build)
{
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw CommandError(QStringLiteral("Could not make a temporary folder to build the database in."));
    const QString path = folder.filePath(QStringLiteral("shipments.db"));
    build(path);
    engine::DBEngine engine;
    const auto database = engine.defaultWorkspace()->OpenDatabase(path, false, true);
    copyToServer(*database, serverName);
    database->Close();
}

} // namespace admin
