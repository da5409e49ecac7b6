#include "CommandLine.h"
#include "Commands.h"
#include "PasswordInput.h"
#include "SharedOptions.h"

#include "platform/engine/postgres/ServerName.h"
#include "settings/ProgramFolder.h"

#include <QTextStream>

namespace admin {

namespace {

// Tells an option left out (nullopt) from one given blank, which throws. Trimming serves the test
// alone: a value of spaces is refused, while one with spaces around a name is returned with them.
std::optional<QString> optionValue(const CommandLine& line, const QString& name)
{
    if (!line.isSet(name))
        return std::nullopt;
    if (line.value(name).trimmed().isEmpty())
        throw UsageError(QStringLiteral("options: --%1 needs a value.").arg(name));
    return line.value(name);
}

// The options are kept in the clear: a server's password comes from the login or from the
// password file libpq reads, never from them.
std::optional<QString> databaseName(const CommandLine& line, const QString& name)
{
    std::optional<QString> value = optionValue(line, name);
    if (value && engine::isServerName(*value) && !engine::passwordInServerName(*value).isEmpty())
        throw UsageError(QStringLiteral("options: --%1 names a server with a password; the options are stored in the "
                                        "clear, so leave the password out (the login gives it, or the password file).")
                             .arg(name));
    return value;
}

} // namespace

int runOptions(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("options"),
                     QStringLiteral("Writes the shared options of application \"Kelvane\" for the current "
                                    "user: DBName, SystemDB, DefaultUser, DefaultPW and ProgramFolder. Options "
                                    "not given keep their values."));
    line.addOption(QStringLiteral("db"), QStringLiteral("PATH"), QStringLiteral("The shipments database (DBName): a file, or a database on a server "
                                                                   "(postgresql://host/db)."));
    line.addOption(QStringLiteral("workgroup"), QStringLiteral("PATH"),
                   QStringLiteral("The workgroup file (SystemDB), or the server database whose accounts "
                                  "the login signs in with."));
    line.addOption(QStringLiteral("default-user"), QStringLiteral("NAME"),
                   QStringLiteral("The account used before login (DefaultUser); its password "
                                  "(DefaultPW) becomes empty unless --default-password-stdin is given."));
    line.addOption(QStringLiteral("program-folder"), QStringLiteral("DIR"),
                   QStringLiteral("A folder of the site's own report and label definitions, read instead of "
                                  "the installed ones (ProgramFolder); an empty DIR goes back to those."));
    line.addFlag(QStringLiteral("default-password-stdin"),
                 QStringLiteral("Read the default account's password from standard input."));
    if (!line.parse(arguments))
        return 0;

    ConnectionOptions options{databaseName(line, QStringLiteral("db")),
                              databaseName(line, QStringLiteral("workgroup")),
                              optionValue(line, QStringLiteral("default-user")), std::nullopt};
    const bool passwordFromInput = line.isSet(QStringLiteral("default-password-stdin"));
    if (passwordFromInput && !options.defaultUser)
        throw UsageError(QStringLiteral("options: --default-password-stdin goes with --default-user."));
    const bool programFolder = line.isSet(QStringLiteral("program-folder"));
    if (!options.databasePath && !options.workgroupPath && !options.defaultUser && !programFolder)
        throw UsageError(QStringLiteral("options: give at least one of --db, --workgroup, --default-user and "
                                        "--program-folder."));
    // The folder first: one that does not exist stops the command before anything is written.
    if (programFolder)
        settings::SetProgramFolder(line.value(QStringLiteral("program-folder")));
    if (options.defaultUser)
        options.defaultPassword = passwordFromInput ? readPasswordLine(QStringLiteral("Default password: ")) : QString();
    writeConnectionOptions(options);
    QTextStream(stdout) << QStringLiteral("Wrote the shared options.\n");
    return 0;
}

} // namespace admin
