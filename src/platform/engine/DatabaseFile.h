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

// True for NFS, SMB/CIFS, FUSE and other file systems whose locks and shared memory
// cannot be trusted for a write-ahead log.
bool isNetworkFileSystem(const QString& filePath);

// Opens and sets up a connection: busy timeout, functions, write-ahead log on a local
// disk, rollback journal on a network file system (with one notice per folder). An
// existing file that does not begin with a database header is refused with 3343 before
// anything is written to it; errors name `shownPath` (the path as the caller gave it).
std::unique_ptr<Connection> openConnection(const DBEngine& engine, const QString& filePath,
                                           bool readOnly, bool create, const QString& shownPath = {});

} // namespace engine
