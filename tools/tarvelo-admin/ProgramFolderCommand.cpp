/*
 * Prints the folder the report and label definitions are read from, or the full path of one file
 * in it. Both answers come from the settings functions, so a script sees the path they resolve,
 * and standard output carries nothing but that path.
 */
#include "CommandError.h"
#include "CommandLine.h"
#include "Commands.h"

#include "settings/ProgramFolder.h"

#include <QFileInfo>
#include <QTextStream>

namespace admin {

int runProgramFolder(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("program-folder"),
                     QStringLiteral("Prints the program's folder, where the programs find the report and label "
                                    "definitions: the folder of the shared option ProgramFolder when it is set "
                                    "(see options --program-folder), else the installed one. With --file, prints "
                                    "the full path of that file in it, or fails naming where it was looked for."));
    line.addOption(QStringLiteral("file"), QStringLiteral("NAME"), QStringLiteral("A file in the program's folder."));
    if (!line.parse(arguments))
        return 0;
    QTextStream out(stdout);
    // The folder is printed as the settings give it, without a test that it exists; only the
    // --file form looks at the disk.
    if (!line.isSet(QStringLiteral("file"))) {
        out << settings::ProgramFolder() << '\n';
        return 0;
    }
    const QString name = line.value(QStringLiteral("file"));
    const QString path = settings::ProgramFile(name);
    // isFile is false for a folder as well as for a missing name, so naming a subfolder fails too.
    if (!QFileInfo(path).isFile())
        throw CommandError(QStringLiteral("There is no file \"%1\" in the program's folder %2 (looked for %3).")
                               .arg(name, settings::ProgramFolder(), path));
    out << path << '\n';
    return 0;
}

} // namespace admin
