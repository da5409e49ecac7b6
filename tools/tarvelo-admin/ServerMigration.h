#pragma once

// Moving a shipments database to a server: one copy (engine::postgres::copyToServer) for
// migrate, and for create and demo on a server, which build their file first.

#include <QString>

#include <functional>

namespace engine {
class Database;
}

namespace admin {

// Copies the open file to the empty server database `serverName` names, with the
// program's indexes and the change notices of the shipments, and prints what was copied.
void copyToServer(engine::Database& file, const QString& serverName);

// Builds a shipments file in a temporary folder with `build` and copies it to the server.
void buildOnServer(const QString& serverName, const std::function<void(const QString& filePath)>& build);

} // namespace admin
