#include "CommandLine.h"
#include "Commands.h"
#include "PasswordInput.h"
#include "SharedOptions.h"

#include <QTextStream>

namespace admin {

namespace {

std::optional<QString> optionValue(const CommandLine& line, const QString& name)
{
    if (!line.isSet(name))
        return std::nullopt;
    if (line.value(name).trimmed().isEmpty())
        throw UsageError(QStringLiteral("options: --%1 needs a value.").arg(name));
    return line.value(name);
}

} // namespace

int runOptions(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("options"),
                     QStringLiteral("Writes the shared options of application \"Kelvane\" for the current "
                                    "user: DBName, SystemDB, DefaultUser and DefaultPW. Options not given "
                                    "keep their values."));
    line.addOption(QStringLiteral("db"), QStringLiteral("PATH"), QStringLiteral("The shipments database (DBName)."));
    line.addOption(QStringLiteral("workgroup"), QStringLiteral("PATH"),
                   QStringLiteral("The workgroup file (SystemDB)."));
    line.addOption(QStringLiteral("default-user"), QStringLiteral("NAME"),
                   QStringLiteral("The account used before login (DefaultUser); its password "
                                  "(DefaultPW) becomes empty unless --default-password-stdin is given."));
    line.addFlag(QStringLiteral("default-password-stdin"),
                 QStringLiteral("Read the default account's password from standard input."));
    if (!line.parse(arguments))
        return 0;

    ConnectionOptions options{optionValue(line, QStringLiteral("db")),
                              optionValue(line, QStringLiteral("workgroup")),
                              optionValue(line, QStringLiteral("default-user")), std::nullopt};
    const bool passwordFromInput = line.isSet(QStringLiteral("default-password-stdin"));
    if (passwordFromInput && !options.defaultUser)
        throw UsageError(QStringLiteral("options: --default-password-stdin goes with --default-user."));
    if (!options.databasePath && !options.workgroupPath && !options.defaultUser)
        throw UsageError(QStringLiteral("options: give at least one of --db, --workgroup and --default-user."));
    if (options.defaultUser)
        options.defaultPassword = passwordFromInput ? readPasswordLine(QStringLiteral("Default password: ")) : QString();
    writeConnectionOptions(options);
    QTextStream(stdout) << QStringLiteral("Wrote the shared options.\n");
    return 0;
}

} // namespace admin
