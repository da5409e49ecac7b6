#pragma once

// Copies a shipments database file to an empty database on a server, whole or not at all:
// in one server transaction the server schema (ServerSchema.h), the file's tables with their
// keys, defaults, checks and indexes (printed by the translator's server dialect from the
// file's table definitions), every row (COPY), the identity counters set past the highest
// key the file gave out, the saved queries (stored once, in the dialect, in the server's
// tv_querydefs; each plain SELECT also as a view of its name, on which rights can be
// granted), the accounts and the file's rights as roles and grants, and the change notices
// of the announced tables (ChangeNotices.h). Before the
// commit, every table's rows are read back from the server and counted and digested the
// same way as the file's; any difference, and any refusal on the way, rolls all of it back.

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {
class Database;
}

namespace engine::postgres {

class Connection;

// An index the program defines, in the dialect ("CREATE INDEX name ON table (...) WHERE
// ..."). The file keeps the condition of an index of some rows only in SQLite's SQL, so an
// index of the file with this name is made on the server from this definition.
struct IndexDefinition {
    QString name;
    QString statement;
};

// An account of the file's workgroup, made a role on the server (ServerSecurity.h). The
// workgroup keeps only hashes of passwords, so a user's password is set where it is known
// and is otherwise set on the server before the user signs in there.
struct CopiedAccount {
    QString name;
    bool group = false;
    QStringList groups;   // a user's groups
    QString password;
};

struct CopyOptions {
    QStringList announcedTables;            // their changes are announced on ChangesChannel
    QList<IndexDefinition> knownIndexes;
    // The accounts the file's rights name. With none, a file with rights is copied without
    // them (noted); a file without rights makes no accounts, as it guards nothing.
    QList<CopiedAccount> accounts;
};

struct CopiedTable {
    QString name;
    qint64 rows = 0;
    QString digest;   // the rows' digest, the same on the file and on the server
};

struct CopyResult {
    QList<CopiedTable> tables;
    QStringList queries;   // the saved queries stored
    QStringList views;     // those that became views
    QStringList accounts;  // made on the server
    int grants = 0;        // of the file's rights, those granted on the server
    QStringList notes;     // what could not be carried as it is in the file, and what became of it
};

// Copies `source` (open for an account that may read all of it) into the database of
// `server`, which must hold no table, view or sequence yet (3010 naming what it holds).
// Throws EngineError, leaving the server database as it was, when anything is refused or
// the verification finds a difference.
CopyResult copyToServer(Database& source, Connection& server, const CopyOptions& options = {});

} // namespace engine::postgres
