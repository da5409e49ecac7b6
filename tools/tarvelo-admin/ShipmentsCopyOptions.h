#pragma once

// How a shipments database is copied between a file and a server: with the program's own
// definitions of its indexes, and the changes of the shipments announced on the server.
// One set of options for tarvelo-admin's migrate, create and demo and for the benchmarks
// that put a book on a server.

#include "platform/engine/postgres/copy/ServerCopy.h"

namespace admin {

engine::postgres::CopyOptions shipmentsCopyOptions();

} // namespace admin
