/*
 * Checks database paths, opens and sets up SQLite connections, and answers questions about the
 * file and its folder. openConnection tests the header bytes first, then whether a write-ahead log
 * could be read here, and only then runs its first statement, so a foreign file is refused before
 * SQLite parses it. setUpJournal settles the journal: openConnection calls it for new files, and
 * for an existing file that step is left to the caller. DBEngine supplies the busy timeout, the
 * network test and the place for notices.
 */
#include "platform/engine/DatabaseFile.h"

#include "platform/engine/Connection.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/sql/Functions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace engine {

// Asks SQLite for its open file object and reads the first 16 bytes with it. An empty or shorter
// file makes xRead report a short read, so it counts as having no header.
bool hasDatabaseHeader(sqlite3* db, const QString& schema)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, schema.toUtf8().constData(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return false;
    // The length is given because the header's 16th byte is a zero, which a length taken from the
    // text would leave out.
    static const QByteArray header("SQLite format 3\0", 16);
    QByteArray start(header.size(), '\0');
    return file->pMethods->xRead(file, start.data(), int(start.size()), 0) == SQLITE_OK && start == header;
}

void checkDatabasePath(const QString& givenPath, const QString& filePath)
{
    // The order decides the error: a path in a missing folder is an invalid path, and only a
    // missing name in an existing folder is a file not found.
    const QFileInfo file(filePath);
    if (!file.absoluteDir().exists())
        throw EngineError(err::InvalidPath, QStringLiteral("'%1' is not a valid path: its folder does not exist.").arg(givenPath));
    if (!file.exists())
        throw EngineError(err::FileNotFound, QStringLiteral("Could not find the database file '%1'.").arg(givenPath));
    if (file.isDir())
        throw EngineError(err::InvalidPath, QStringLiteral("'%1' is a folder, not a database file.").arg(givenPath));
}

bool isDatabaseInUse(const QString& filePath)
{
    try {
        Connection probe(filePath, false, false);
        // With a write-ahead log, BEGIN EXCLUSIVE alone still lets readers in. Setting this mode
        // first makes SQLite take the exclusive lock on the file itself, which it then keeps past
        // the COMMIT until the connection closes.
        probe.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        probe.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        probe.exec(QStringLiteral("COMMIT"));
    } catch (const EngineError& error) {
        // Only the two lock errors mean in use; another failure to open or read the file gives
        // false.
        return error.number() == err::RecordLocked || error.number() == err::TableInUse;
    }
    return false;
}

void removeJournals(const QString& filePath)
{
    // SQLite adds these endings to the whole file name, as in orders.db-wal. One that does not
    // exist is passed over, since the result of remove is ignored.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(filePath + QLatin1String(suffix));
}

void removeDatabaseFile(const QString& filePath)
{
    QFile::remove(filePath);
    removeJournals(filePath);
}

bool isNetworkFileSystem(const QString& filePath)
{
    struct statfs info {};
    // The folder is examined, not the file, so the answer does not depend on the file existing
    // yet. If statfs fails the folder counts as local.
    const QString folder = QFileInfo(filePath).absolutePath();
    if (statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE (sshfs and the like)
    case 0x01021997UL:  // 9P
    case 0x5346414FUL:  // AFS
    case 0x00C36400UL:  // Ceph
    case 0x01161970UL:  // GFS2
        return true;
    default:
        return false;
    }
}

bool isFolderWritable(const QString& filePath)
{
    // Making a file in a folder takes both write and search permission, hence the two flags. A
    // folder that does not exist gives false.
    return access(QFile::encodeName(QFileInfo(filePath).absolutePath()).constData(), W_OK | X_OK) == 0;
}

namespace {

// Whether the file's header says it keeps a write-ahead log (format bytes 18 and 19 are 2).
bool keepsWriteAheadLog(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    char format[2] = {};
    return file->pMethods->xRead(file, format, 2, 18) == SQLITE_OK && format[0] == 2 && format[1] == 2;
}

QString journalMode(Connection& connection)
{
    PreparedStatement mode(connection, QStringLiteral("PRAGMA journal_mode"));
    return mode.step() ? mode.column(0).toString().toLower() : QString();
}

} // namespace

std::unique_ptr<Connection> openConnection(const DBEngine& engine, const QString& filePath, bool readOnly, bool create,
                                           const QString& shownPath)
{
    const QString shown = shownPath.isEmpty() ? filePath : shownPath;
    auto connection = std::make_unique<Connection>(filePath, readOnly, create, shown);
    // A new file is still empty and has no header, so the test is for existing files only.
    if (!create && !hasDatabaseHeader(connection->handle()))
        throw EngineError(err::UnrecognizedFormat,
                          QStringLiteral("The file '%1' is not a database of a recognized format.").arg(shown));
    // Reading a write-ahead log needs its index file, which only a writable folder can hold
    // while no program has the file open.
    if (!create && keepsWriteAheadLog(connection->handle()) && !isFolderWritable(filePath)
        && !QFileInfo::exists(filePath + QStringLiteral("-shm")))
        throw EngineError(err::ReadOnly,
                          QStringLiteral("The database '%1' keeps a write-ahead log, which cannot be read in the folder "
                                         "'%2': this account may only read there. An administrator can make it readable "
                                         "with \"tarvelo-admin journal %1 rollback\".")
                              .arg(shown, QFileInfo(filePath).absolutePath()));
    // Set before the first statement below, so that reading the schema already waits for another
    // program's lock.
    sqlite3_busy_timeout(connection->handle(), engine.busyTimeout());
    sql::registerFunctions(connection->handle());
    // SQLite opens files lazily; this query makes it read the schema now, so a damaged file fails
    // here and not in a later statement.
    connection->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (create) {
        const bool network = engine.onNetworkFileSystem(filePath);
        connection->exec(network ? QStringLiteral("PRAGMA journal_mode = DELETE") : QStringLiteral("PRAGMA journal_mode = WAL"));
        setUpJournal(engine, *connection, true);
    }
    return connection;
}

void setUpJournal(const DBEngine& engine, Connection& connection, bool mayChange)
{
    const QString filePath = connection.filePath();
    if (mayChange && engine.onNetworkFileSystem(filePath)) {
        // The mode is changed only if it is a write-ahead log, but the notice is given either way;
        // the engine drops a repeat of the same text.
        if (journalMode(connection) == QLatin1String("wal"))
            connection.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        engine.notice(QStringLiteral("The database folder '%1' is on a network file system: "
                                     "using a rollback journal instead of a write-ahead log.")
                          .arg(QFileInfo(filePath).absolutePath()));
    }
    // Asked again so that a switch made above is seen. The synchronous setting belongs to the
    // connection, not the file, so it has to be made at each open. With a write-ahead log, NORMAL
    // spares a disk sync at each commit: a power cut may lose the latest commits but does not
    // corrupt the file.
    if (journalMode(connection) == QLatin1String("wal")) {
        connection.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        connection.setWriteAheadLog(true);
    }
}

} // namespace engine
