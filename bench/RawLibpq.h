#pragma once

// The raw side of the server benchmarks: libpq stepping a statement row by row (single-row
// mode, binary results), every column read as a program would.

#include <QByteArray>

#include <libpq-fe.h>

#include <limits>
#include <vector>

namespace bench {

struct RawParameter {
    Oid type;
    QByteArray value;
    bool binary;
};

// Reads every column of the row: numbers from their bytes, the rest as QString.
void readRawRow(const PGresult* result, int row);

// Streams the statement row by row and reads the first `limit` rows; the rest is read and
// dropped, as the statement must end before the next one. Returns the rows read; throws
// with the server's message when it fails.
qint64 rawStream(PGconn* conn, const QByteArray& sql, const std::vector<RawParameter>& parameters = {},
                 qint64 limit = std::numeric_limits<qint64>::max());

} // namespace bench
