#pragma once

// Moving a shipments database to a server: one copy (engine::postgres::copyToServer) for
// migrate, and for create and demo on a server, which build their file first.

#include "FileBuild.h"

#include "platform/engine/postgres/copy/ServerCopy.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace engine {
class Database;
}

namespace admin {

// The users and groups of a workgroup file, to be made on the server; a user's password
// only where `passwords` knows it (the file keeps hashes alone).
QList<engine::postgres::CopiedAccount> workgroupAccounts(const QString& workgroupPath,
                                                         const QHash<QString, QString>& passwords = {});

// Copies the open file to the empty server database `serverName` names, with the
// program's indexes, the accounts and the change notices of the shipments, and prints what
// was copied.
void copyToServer(engine::Database& file, const QString& serverName,
                  const QList<engine::postgres::CopiedAccount>& accounts = {});

// Copies the server database back into the new file `filePath`, built beside it and moved
// into place when complete and checked; prints what was copied.
void copyToFile(const QString& serverName, const QString& filePath, Existing existing);

// A shipments file built for a server in a temporary folder: the file, and the workgroup and
// account it is read with when it has rights.
struct BuiltBook {
    QString file;
    QString workgroup;
    QString user;
    QString password;
    QList<engine::postgres::CopiedAccount> accounts;
};

// Builds the book in a temporary folder with `build` and copies it to the server.
void buildOnServer(const QString& serverName, const std::function<BuiltBook(const QString& folder)>& build);

} // namespace admin
