#pragma once

// Copies a server database made by copyToServer (ServerCopy.h) back into a new, empty
// shipments file: the tables with their keys, defaults and indexes (the dialect read back
// from the server's catalog), every row, the counters past the server's, and the saved
// queries, read from the server in one snapshot and written in one file transaction;
// afterwards every table's rows are read back from the file and compared with the
// server's by count and digest. The server's accounts and rights stay on the server.

#include "platform/engine/postgres/copy/ServerCopy.h"

namespace engine::postgres {

// Throws EngineError when anything is refused or the verification finds a difference; the
// file is then to be thrown away (it is a new one).
CopyResult copyToFile(Connection& server, Database& emptyFile, const CopyOptions& options = {});

} // namespace engine::postgres
