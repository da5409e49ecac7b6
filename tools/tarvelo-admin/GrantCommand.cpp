/*
 * Reads the grant command's arguments, checks them and passes them to grantRights, then prints
 * what was granted. Faults in the arguments become a UsageError before the database is touched,
 * while errors from the grant itself pass on to the caller.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "Grants.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/security/RightBits.h"

#include <QTextStream>

namespace admin {

int runGrant(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("grant"),
                     QStringLiteral("Grants an account (a user or a group) rights in a shipments database. "
                                    "Once any account has rights, accounts without any may not open it."));
    line.addPositional(QStringLiteral("DB"), QStringLiteral("The shipments database."));
    line.addPositional(QStringLiteral("ACCOUNT"), QStringLiteral("The user or group."));
    line.addPositional(QStringLiteral("RIGHTS"),
                       QStringLiteral("Comma-separated: open, read, update, insert, delete, administer, or all. "
                                      "\"open\" and \"administer\" are rights on the database itself."));
    line.addOption(QStringLiteral("object"), QStringLiteral("NAME"),
                   QStringLiteral("The table or saved query the row rights are on (default \"*\": all of them)."));
    if (!line.parse(arguments))
        return 0;
    // Without the option the row rights go to "*". An option given with only blanks is refused
    // below rather than taken as the default.
    const QString object = line.isSet(QStringLiteral("object")) ? line.value(QStringLiteral("object")) : EveryObject;
    if (object.trimmed().isEmpty())
        throw UsageError(QStringLiteral("grant: --object needs the name of a table or saved query, or \"*\"."));
    unsigned rights = 0;
    try {
        // The parser reports an unknown right as an engine error; it is turned into a UsageError
        // so that it reads as a mistake in the command.
        rights = engine::security::Rights::parse(line.positional(2));
    } catch (const engine::EngineError& error) {
        throw UsageError(QStringLiteral("grant: ") + error.text());
    }
    grantRights(line.positional(0), line.positional(1), rights, object);
    // Written from the parsed bits, so it shows the rights as understood, not as typed.
    QTextStream(stdout) << QStringLiteral("Granted %1 to %2.\n")
                               .arg(engine::security::Rights::text(rights), line.positional(1));
    return 0;
}

} // namespace admin
