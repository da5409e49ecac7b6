#include "ServerMigration.h"

#include "CommandError.h"
#include "ServerSignIn.h"
#include "ShipmentsCopyOptions.h"

#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/postgres/ChangeNotices.h"
#include "platform/engine/postgres/copy/FileCopy.h"
#include "platform/engine/security/Workgroup.h"

#include <QTemporaryDir>
#include <QTextStream>

namespace admin {

// Lists all groups first, then the users. A user's entry takes what accountsFor returns except its
// first element, and a user missing from `passwords` gets an empty password, since value() returns
// a default string for an unknown key.
QList<engine::postgres::CopiedAccount> workgroupAccounts(const QString& workgroupPath, const QHash<QString, QString>& passwords)
{
    const engine::security::Workgroup workgroup = engine::security::Workgroup::open(workgroupPath);
    QList<engine::postgres::CopiedAccount> accounts;
    for (const QString& group : workgroup.groups())
        accounts.append({group, true, {}, {}});
    for (const QString& user : workgroup.users())
        accounts.append({user, false, workgroup.accountsFor(user).mid(1), passwords.value(user)});
    return accounts;
}

void copyToServer(engine::Database& file, const QString& serverName, const QList<engine::postgres::CopiedAccount>& accounts)
{
    const auto server = openServer(serverName);
    engine::postgres::CopyOptions options = shipmentsCopyOptions();
    options.accounts = accounts;
    const engine::postgres::CopyResult copied = engine::postgres::copyToServer(file, *server, options);

    QTextStream out(stdout);
    out << QStringLiteral("Copied to %1, checked row by row:\n").arg(serverDescription(*server));
    for (const engine::postgres::CopiedTable& table : copied.tables)
        out << QStringLiteral("  %1: %2 rows (digest %3)\n").arg(table.name).arg(table.rows).arg(table.digest);
    out << QStringLiteral("  %1 saved queries, %2 of them also as views\n").arg(copied.queries.size()).arg(copied.views.size());
    if (!copied.accounts.isEmpty())
        out << QStringLiteral("  %1 accounts (%2), %3 rights granted\n")
                   .arg(copied.accounts.size())
                   .arg(copied.accounts.join(QStringLiteral(", ")))
                   .arg(copied.grants);
    out << QStringLiteral("Changes to %1 are announced on the channel %2.\n")
               .arg(schema::ShipmentsTable, engine::postgres::ChangesChannel);
    for (const QString& note : copied.notes)
        out << QStringLiteral("Note: %1\n").arg(note);
}

void copyToFile(const QString& serverName, const QString& filePath, Existing existing)
{
    const auto server = openServer(serverName);
    const engine::postgres::CopyOptions options = shipmentsCopyOptions();
    engine::postgres::CopyResult copied;
    buildFile(filePath, existing, [&](const QString& buildPath) {
        engine::DBEngine engine;
        const auto database = engine.CreateDatabase(buildPath);
        copied = engine::postgres::copyToFile(*server, *database, options);
        database->Close();
    });
    QTextStream out(stdout);
    out << QStringLiteral("Copied %1 to %2, checked row by row:\n").arg(serverDescription(*server), filePath);
    for (const engine::postgres::CopiedTable& table : copied.tables)
        out << QStringLiteral("  %1: %2 rows (digest %3)\n").arg(table.name).arg(table.rows).arg(table.digest);
    out << QStringLiteral("  %1 saved queries\n").arg(copied.queries.size());
    for (const QString& note : copied.notes)
        out << QStringLiteral("Note: %1\n").arg(note);
}

void buildOnServer(const QString& serverName, const std::function<BuiltBook(const QString& folder)>& build)
{
    // Declared first so that it is destroyed last: the database, workspace and engine are gone
    // before the folder and the files in it are removed.
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw CommandError(QStringLiteral("Could not make a temporary folder to build the database in."));
    const BuiltBook book = build(folder.path());
    engine::DBEngine engine;
    std::shared_ptr<engine::Workspace> workspace = engine.defaultWorkspace();
    // A book with a workgroup is read under its own account, and the workgroup has to be set on
    // the engine before CreateWorkspace signs in with it. One without keeps the default workspace.
    if (!book.workgroup.isEmpty()) {
        engine.setSystemDB(book.workgroup);
        workspace = engine.CreateWorkspace(QStringLiteral("build"), book.user, book.password);
    }
    const auto database = workspace->OpenDatabase(book.file, false, true);
    copyToServer(*database, serverName, book.accounts);
    database->Close();
}

} // namespace admin
