#pragma once

// The options of application "Kelvane" that tell the program (and the companion system)
// where the shipments database and the workgroup file are and which account to start with.

#include <QString>

#include <optional>

namespace admin {

struct ConnectionOptions {
    std::optional<QString> databasePath;
    std::optional<QString> workgroupPath;
    std::optional<QString> defaultUser;
    std::optional<QString> defaultPassword;   // stored sealed
};

// Writes the options that are set, for the current user; file paths become absolute, a
// server's database name stays as it is.
void writeConnectionOptions(const ConnectionOptions& options);

} // namespace admin
