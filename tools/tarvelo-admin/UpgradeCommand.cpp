/*
 * Runs the upgrade command: it parses the arguments, opens the database under the chosen account,
 * lets schema::upgrade do the conversion and prints the counts it returns. Errors are not caught
 * here but leave as exceptions, so the success line appears only when every step has returned.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "SignIn.h"

#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/TableUpgrade.h"
#include "platform/engine/Workspace.h"

#include <QTextStream>

namespace admin {

int runUpgrade(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("upgrade"),
                     QStringLiteral("Brings a shipments database made by an older version up to date, keeping "
                                    "every row: the file itself then refuses values of the wrong kind, and the "
                                    "Yes/No fields get their defaults where they hold none (Late and Canceled "
                                    "No, OKToShip Yes). A value that cannot be converted is reported and nothing "
                                    "is changed. Run it while no one else has the file open, as an account that may "
                                    "change the design."));
    line.addPositional(QStringLiteral("DB"), QStringLiteral("The shipments database."));
    addSignInOptions(line);
    // When parse returns false the command ends with status 0, before a database is opened.
    if (!line.parse(arguments))
        return 0;
    // Declared before the database so that it is destroyed after it.
    engine::DBEngine engine;
    const auto database = signIn(engine, line, QStringLiteral("upgrade"))->OpenDatabase(line.positional(0));
    const engine::UpgradeResult result = schema::upgrade(*database);
    // Closing comes before the report, so an error raised while closing is not preceded by a
    // success message.
    database->Close();
    QTextStream(stdout) << QStringLiteral("Upgraded %1: %2 tables rebuilt, %3 empty Yes/No values set to their defaults.\n")
                               .arg(line.positional(0)).arg(result.tables).arg(result.defaulted);
    return 0;
}

} // namespace admin
