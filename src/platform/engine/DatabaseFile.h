#pragma once

// Opening database files: what a path must be before SQLite sees it, and how every
// connection is set up (busy timeout, the dialect's functions, the journal).

#include <QString>

#include <memory>

struct sqlite3;

namespace engine {

class Connection;
class DBEngine;

// 3044 when the folder does not exist or the path names a folder, 3024 when the file does
// not exist. Looks at the path only: the file itself is opened by SQLite alone, because
// closing any other descriptor of it would drop this process's locks on it.
void checkDatabasePath(const QString& givenPath, const QString& filePath);

// Whether the file SQLite has open under `schema` begins with a database header; read
// through SQLite's own descriptor of it.
bool hasDatabaseHeader(sqlite3* db, const QString& schema = QStringLiteral("main"));

// Whether any program, this one included, has a connection to the file: tried by taking
// its exclusive lock through SQLite. A file SQLite cannot read as a database has none.
bool isDatabaseInUse(const QString& filePath);

// Removes the journals SQLite keeps beside a database file that no connection uses (see
// isDatabaseInUse): they must not be applied to a new file of that name.
void removeJournals(const QString& filePath);
// Removes such a file with its journals.
void removeDatabaseFile(const QString& filePath);

// True for NFS, SMB/CIFS, FUSE and other file systems whose locks and shared memory
// cannot be trusted for a write-ahead log.
bool isNetworkFileSystem(const QString& filePath);

// Whether this account may make files in the database's folder (SQLite keeps its journals
// beside the file).
bool isFolderWritable(const QString& filePath);

// Opens and sets up a connection (busy timeout, functions) and reads the schema, which
// tells a damaged or foreign file from a database. Nothing is written to an existing file:
// one that does not begin with a database header is refused with 3343, one that keeps a
// write-ahead log in a folder this account may only read with 3027 saying how to mend it.
// A new file (create) gets its journal at once, as setUpJournal does. Errors name
// `shownPath` (the path as the caller gave it).
std::unique_ptr<Connection> openConnection(const DBEngine& engine, const QString& filePath,
                                           bool readOnly, bool create, const QString& shownPath = {});

// Settles the journal of an open connection. Only an open that may write (`mayChange`),
// after the file has been read as a sound database, changes the file's journal mode: on a
// network file system, whose locks and shared memory cannot be trusted for a write-ahead
// log, to a rollback journal (with one notice per folder). Otherwise the file keeps the
// journal it has: new files get a write-ahead log on a local disk, and one an
// administrator turned to a rollback journal (so that accounts that may only read its
// folder can read it) stays so.
void setUpJournal(const DBEngine& engine, Connection& connection, bool mayChange);

} // namespace engine
