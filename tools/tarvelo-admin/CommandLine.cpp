/*
 * Checks the arguments of one subcommand against the positionals, flags and options it declares,
 * on top of QCommandLineParser. The declarations must come before parse, which fills the
 * positionals, and the values can be read once parse has returned true. Bad input leaves as a
 * UsageError whose text starts with the command's name.
 */
#include "CommandLine.h"

#include <QTextStream>

namespace admin {

CommandLine::CommandLine(const QString& command, const QString& description)
    : command_(command)
{
    parser_.setApplicationDescription(description);
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addHelpOption();
    // The command's own name comes first, so the usage line shows it.
    parser_.addPositionalArgument(command, QStringLiteral("This command."), command);
}

void CommandLine::addPositional(const QString& name, const QString& description)
{
    parser_.addPositionalArgument(name, description);
    // The command's own name is not counted, since parse drops it before comparing.
    ++positionalCount_;
}

void CommandLine::addFlag(const QString& name, const QString& description)
{
    parser_.addOption(QCommandLineOption(name, description));
}

void CommandLine::addOption(const QString& name, const QString& valueName,
                            const QString& description)
{
    parser_.addOption(QCommandLineOption(name, description, valueName));
}

bool CommandLine::parse(const QStringList& arguments)
{
    // The parser skips the first entry as the program name and takes the second, the command, as a
    // positional; mid(1) below removes it.
    if (!parser_.parse(QStringList{QStringLiteral("tarvelo-admin"), command_} + arguments))
        throw UsageError(QStringLiteral("%1: %2").arg(command_, parser_.errorText()));
    // Help is answered before the count check, so --help works without the positionals.
    if (parser_.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser_.helpText();
        return false;
    }
    positionals_ = parser_.positionalArguments().mid(1);
    if (positionals_.size() != positionalCount_)
        throw UsageError(QStringLiteral("%1 takes %2 argument(s), %3 given; see %1 --help.")
                             .arg(command_)
                             .arg(positionalCount_)
                             .arg(positionals_.size()));
    return true;
}

int CommandLine::count(const QString& name, int fallback) const
{
    if (!parser_.isSet(name))
        return fallback;
    bool ok = false;
    const int number = parser_.value(name).toInt(&ok);
    // A value of -1 converts without error, so the sign needs its own test.
    if (!ok || number < 0)
        throw UsageError(QStringLiteral("%1: --%2 needs a whole number of 0 or more, not \"%3\".")
                             .arg(command_, name, parser_.value(name)));
    return number;
}

} // namespace admin
