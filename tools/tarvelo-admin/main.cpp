// tarvelo-admin: the database administrator's tool for Tarvelo's shipments database.

#include "CommandError.h"
#include "CommandLine.h"
#include "Commands.h"

#include "settings/SettingsError.h"
#include "platform/engine/EngineError.h"

#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace {

// Exit statuses: 2 when the command line itself is wrong, 1 when a command fails while running;
// success is 0.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

QString overview()
{
    QString text = QStringLiteral("Usage: tarvelo-admin COMMAND [ARGUMENTS]...\n"
                                  "  or:  tarvelo-admin --help | --version\n\n"
                                  "Makes and looks after Tarvelo's shipments databases, workgroup files and "
                                  "shared options.\n\nCommands:\n");
    // The width -16 pads the name on the right to 16 columns so the summaries line up: "passwd"
    // gets ten spaces after it. A longer name is not cut.
    for (const admin::Command& command : admin::commands())
        text += QStringLiteral("  %1%2\n").arg(command.name, -16).arg(command.summary);
    return text + QStringLiteral("\nEach command explains itself with --help.\n");
}

// Picks the command named by the first argument, runs it and turns exceptions into a message on
// stderr and an exit status.
int run(const QStringList& arguments)
{
    QTextStream err(stderr);
    if (arguments.isEmpty()) {
        // With no arguments the help goes to stderr with the usage status, whereas --help prints
        // the same text to stdout and returns 0.
        err << overview();
        return ExitUsage;
    }
    if (arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")) {
        QTextStream(stdout) << overview();
        return 0;
    }
    if (arguments.first() == QLatin1String("--version")) {
        QTextStream(stdout) << QStringLiteral("tarvelo-admin %1\n").arg(QCoreApplication::applicationVersion());
        return 0;
    }
    const auto& table = admin::commands();
    const auto command = std::find_if(table.begin(), table.end(),
                                      [&](const admin::Command& c) { return c.name == arguments.first(); });
    try {
        // Thrown inside the try block so that an unknown command is reported like a usage error
        // from a command.
        if (command == table.end())
            throw admin::UsageError(QStringLiteral("Unknown command \"%1\"; see tarvelo-admin --help.")
                                        .arg(arguments.first()));
        // The command receives only what follows its name: "add-group FILE Staff" passes on FILE
        // and Staff.
        return command->run(arguments.mid(1));
    } catch (const admin::UsageError& error) {
        err << error.text() << '\n';
        return ExitUsage;
    } catch (const admin::CommandError& error) {
        // This handler and those below it do not return, so they fall through to ExitFailure. The
        // std::exception handler stays last because handlers are tried in order and it would catch
        // derived types first.
        err << error.text() << '\n';
    } catch (const engine::EngineError& error) {
        err << error.message() << '\n';
    } catch (const settings::SettingsError& error) {
        err << error.text() << '\n';
    } catch (const std::exception& error) {
        err << error.what() << '\n';
    }
    return ExitFailure;
}

} // namespace

int main(int argc, char** argv)
{
    // Reports are drawn with fonts and sent to printers: that needs the GUI library (not a
    // display); the other commands do without it.
    std::unique_ptr<QCoreApplication> application;
    // Looks at argv directly because QCoreApplication::arguments() needs the application object
    // that is being chosen here.
    if (argc > 1 && qstrcmp(argv[1], "print") == 0) {
        // Must be set before QGuiApplication is constructed, which is when Qt loads its platform
        // plugin. A value already in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Name and version are set before run, where --version reads the version back.
    QCoreApplication::setApplicationName(QStringLiteral("tarvelo-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVELO_VERSION));
    // Drops the program name, so the first argument run sees is the command or an option.
    return run(QCoreApplication::arguments().mid(1));
}
