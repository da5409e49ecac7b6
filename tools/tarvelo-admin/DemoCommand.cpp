/*
 * Sets up a complete demo, either in a local folder or in an empty server database. Both ways
 * build a workgroup file and a shipments database through the same helpers, driven by one list of
 * accounts. The local way then points the current user's options and report settings at the
 * result, while the server way hands the files and the accounts' passwords to buildOnServer and
 * ends there.
 */
#include "CommandError.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DemoData.h"
#include "FileBuild.h"
#include "Grants.h"
#include "ServerMigration.h"
#include "SharedOptions.h"
#include "ShipmentsFile.h"

#include "platform/engine/postgres/ServerName.h"
#include "platform/engine/security/RightBits.h"
#include "platform/engine/security/Workgroup.h"
#include "settings/ReportPassword.h"

#include <QDir>
#include <QTextStream>

namespace admin {

namespace {

namespace R = engine::security::Rights;

// One sign-in account of the demo. The list of these drives the accounts, the rights and the
// server passwords, so a new entry reaches all three.
struct DemoAccount {
    QString name;   // the password is the name
    unsigned rights;
};

// "visitor" may sign in but open nothing: once rights exist, no rights means no entry.
const QList<DemoAccount> DemoAccounts = {
    {QStringLiteral("shipping"), R::All},
    {QStringLiteral("sales"), R::Open | R::Read},
    {QStringLiteral("visitor"), 0},
};

// Reports log on as this account, with a seven-letter password (its name, like the others).
const QString reportAccount = QStringLiteral("reports");

void makeWorkgroup(const QString& filePath)
{
    // The file has to exist before it can be opened to add users.
    engine::security::Workgroup::create(filePath);
    auto workgroup = engine::security::Workgroup::open(filePath);
    for (const DemoAccount& account : DemoAccounts)
        workgroup.addUser(account.name, account.name);
    workgroup.addUser(reportAccount, reportAccount);
}

void grantDemoRights(const QString& databasePath)
{
    for (const DemoAccount& account : DemoAccounts) {
        // An account with rights of 0 gets no grant at all. What keeps visitor out is that the
        // grants to shipping and sales exist.
        if (account.rights != 0)
            grantRights(databasePath, account.name, account.rights);
    }
}

} // namespace

int runDemo(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("demo"),
                     QStringLiteral("Sets up a folder to try the program in: shipments.db with demo data, "
                                    "workgroup.db with the accounts shipping, sales and visitor (each with "
                                    "its name as password: full rights, reading only, no entry) and reports (the account the "
                                    "reports log on with, its password stored in the settings), and the "
                                    "current user's shared options pointing at both."));
    line.addPositional(QStringLiteral("DIR"), QStringLiteral("The folder; made when missing. Or the URI of an empty "
                                                           "server database (postgresql://host/db), which gets the "
                                                           "demo book with the same accounts as roles (and their "
                                                           "rights) and no options."));
    line.addOption(QStringLiteral("shipments"), QStringLiteral("N"),
                   QStringLiteral("Number of demo shipments (default %1).").arg(demo::DefaultShipmentCount));
    line.addFlag(QStringLiteral("force"), QStringLiteral("Replace the demo files of an earlier run."));
    if (!line.parse(arguments))
        return 0;

    // Read before the target is chosen, so a bad number stops the command before a folder or
    // server is touched.
    const int shipments = line.count(QStringLiteral("shipments"), demo::DefaultShipmentCount);
    // On a server the accounts are roles and their rights grants; their passwords are
    // their names there too.
    if (engine::isServerName(line.positional(0))) {
        if (line.isSet(QStringLiteral("force")))
            throw UsageError(QStringLiteral("demo: --force does not replace a server database; give an empty one."));
        buildOnServer(line.positional(0), [shipments](const QString& folder) {
            // The first entry of DemoAccounts is shipping, the one with full rights, and its name
            // fills two fields because it is also its password. Reordering that list would change
            // the account named here. The last field stays empty until the workgroup has been
            // made.
            BuiltBook book{folder + QStringLiteral("/shipments.db"), folder + QStringLiteral("/workgroup.db"),
                           DemoAccounts.front().name, DemoAccounts.front().name, {}};
            makeWorkgroup(book.workgroup);
            makeShipmentsDatabase(book.file, shipments);
            // The rights are written into the database file, so this has to follow
            // makeShipmentsDatabase.
            grantDemoRights(book.file);
            QHash<QString, QString> passwords;
            for (const DemoAccount& account : DemoAccounts)
                passwords.insert(account.name, account.name);
            // The reports account is not in DemoAccounts, so its password is added by hand,
            // matching the one makeWorkgroup gave it.
            passwords.insert(reportAccount, reportAccount);
            book.accounts = workgroupAccounts(book.workgroup, passwords);
            return book;
        });
        return 0;
    }
    const QDir folder(line.positional(0));
    const Existing existing = line.isSet(QStringLiteral("force")) ? Existing::Replace : Existing::Refuse;
    // Absolute paths, because they are stored in the options below and must still hold when a
    // program starts in another working directory.
    const QString databasePath = folder.absoluteFilePath(QStringLiteral("shipments.db"));
    const QString workgroupPath = folder.absoluteFilePath(QStringLiteral("workgroup.db"));
    // mkpath also succeeds when the folder is already there, so only a real failure ends up here.
    if (!QDir().mkpath(folder.absolutePath()))
        throw CommandError(QStringLiteral("Could not make the folder %1.").arg(folder.absolutePath()));
    // Both are checked first, so a refusal leaves the folder as it was.
    checkWritable(databasePath, existing);
    checkWritable(workgroupPath, existing);

    buildFile(workgroupPath, existing, makeWorkgroup);
    // Rights are granted inside the build step, on the path being built, so the database is not
    // finished without them.
    buildFile(databasePath, existing, [shipments](const QString& buildPath) {
        makeShipmentsDatabase(buildPath, shipments);
        grantDemoRights(buildPath);
    });
    // The options and report settings come last: if either build throws, they keep their earlier
    // values.
    writeConnectionOptions({databasePath, workgroupPath, QStringLiteral("Admin"), QString()});
    settings::WriteReportUser(reportAccount);
    // The account's name is its password, and this must stay the same as what makeWorkgroup sets,
    // or the reports could not log on.
    settings::WriteReportPassword(reportAccount);

    QTextStream(stdout) << QStringLiteral("Demo ready in %1: %2 shipments; sign in as shipping, sales or visitor "
                                          "(password: the same word).\n")
                               .arg(folder.absolutePath())
                               .arg(shipments);
    return 0;
}

} // namespace admin
