/*
 * Switches a shipments database between SQLite's write-ahead log and its rollback journal. The
 * mode is checked before the file is opened, and success is judged by the mode SQLite reports
 * back, not by the statement having run.
 */
#include "CommandError.h"
#include "CommandLine.h"
#include "Commands.h"

#include "platform/engine/Connection.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/DatabaseFile.h"
#include "platform/runtime/Paths.h"

#include <QTextStream>

namespace admin {

int runJournal(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("journal"),
                     QStringLiteral("Sets how a shipments database keeps its journal, which the program then keeps. "
                                    "\"wal\" (a write-ahead log, what new files on a local disk get) lets readers and "
                                    "a writer work at once; \"rollback\" (a rollback journal) can also be read by "
                                    "accounts that may only read the database's folder. No other program may have "
                                    "the file open meanwhile."));
    line.addPositional(QStringLiteral("DB"), QStringLiteral("The shipments database."));
    line.addPositional(QStringLiteral("MODE"), QStringLiteral("wal or rollback."));
    if (!line.parse(arguments))
        return 0;
    // Lower case lets "WAL" pass as well; the message below quotes the argument as it was typed.
    const QString mode = line.positional(1).toLower();
    if (mode != QLatin1String("wal") && mode != QLatin1String("rollback"))
        throw UsageError(QStringLiteral("journal: MODE is wal or rollback, not \"%1\".").arg(line.positional(1)));
    const bool wal = mode == QLatin1String("wal");

    const QString path = line.positional(0);
    const QString filePath = runtime::MapPath(path);
    engine::checkDatabasePath(path, filePath);
    const engine::DBEngine engine;
    const auto connection = engine::openConnection(engine, filePath, false, false, path);
    // DELETE is SQLite's name for the rollback journal that is deleted when a transaction ends.
    // WAL mode is recorded in the database file, so later connections use it too.
    engine::PreparedStatement change(*connection, wal ? QStringLiteral("PRAGMA journal_mode = WAL")
                                                      : QStringLiteral("PRAGMA journal_mode = DELETE"));
    // SQLite answers with the mode the file has afterwards: the old one while others have it open.
    const QString now = change.step() ? change.column(0).toString().toLower() : QString();
    // SQLite answers "delete" for what this command calls rollback, so the answer cannot be
    // compared with mode. No answer at all leaves now empty, which counts as a failure too.
    if (now != (wal ? QLatin1String("wal") : QLatin1String("delete")))
        throw CommandError(QStringLiteral("%1 is in use by another program; close it there first.").arg(path));
    QTextStream(stdout) << (wal ? QStringLiteral("%1 now keeps a write-ahead log.\n")
                                : QStringLiteral("%1 now keeps a rollback journal.\n"))
                               .arg(path);
    return 0;
}

} // namespace admin
