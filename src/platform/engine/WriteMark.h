#pragma once

// Where a connection's writing stands while it holds its file's write lock (see
// Connection::writeMark).

#include <QtGlobal>

namespace engine {

struct WriteMark {
    quint64 transaction = 0;   // transactions ended on the connection before this one
    qint64 changes = 0;        // rows the connection has changed in all
    quint64 generation = 0;    // the connection's generation (bumped by rollbacks)
    friend bool operator==(const WriteMark&, const WriteMark&) = default;
};

} // namespace engine
