/*
 * Sends a parameterized statement over the caller's connection and decodes its rows as they
 * arrive, so that the cost of reading values is part of the pass. rawStream asks for binary
 * results, which readRawRow relies on when it picks a decoder by column type.
 */
#include "RawLibpq.h"

#include <QString>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace bench {

void readRawRow(const PGresult* result, int row)
{
    const int columns = PQnfields(result);
    for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result, row, c))
            continue;
        const char* bytes = PQgetvalue(result, row, c);
        switch (PQftype(result, c)) {
        case 21: benchmark::DoNotOptimize(qFromBigEndian<qint16>(bytes)); break;
        case 23: benchmark::DoNotOptimize(qFromBigEndian<qint32>(bytes)); break;
        // These types share one eight-byte read in network byte order.
        case 20:
        case 701:
        case 1114: benchmark::DoNotOptimize(qFromBigEndian<qint64>(bytes)); break;
        default: benchmark::DoNotOptimize(QString::fromUtf8(bytes, PQgetlength(result, row, c)));
        }
    }
}

qint64 rawStream(PGconn* conn, const QByteArray& sql, const std::vector<RawParameter>& parameters, qint64 limit)
{
    std::vector<Oid> types;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const RawParameter& parameter : parameters) {
        types.push_back(parameter.type);
        // Points into the caller's bytes, which must stay unchanged until the statement is sent.
        values.push_back(parameter.value.constData());
        lengths.push_back(int(parameter.value.size()));
        formats.push_back(parameter.binary ? 1 : 0);
    }
    if (!PQsendQueryParams(conn, sql.constData(), int(parameters.size()), types.data(), values.data(), lengths.data(),
                           formats.data(), 1))
        throw std::runtime_error(PQerrorMessage(conn));
    // Takes effect only between the send and the first PQgetResult.
    PQsetSingleRowMode(conn);
    qint64 rows = 0;
    std::string error;
    // Runs until PQgetResult returns null, even past the limit or an error, since the connection
    // accepts no new statement before that: with limit 50 and 1000 rows, 50 are decoded and 950
    // only cleared.
    while (PGresult* result = PQgetResult(conn)) {
        if (PQresultStatus(result) == PGRES_SINGLE_TUPLE && rows < limit) {
            readRawRow(result, 0);
            ++rows;
        } else if (PQresultStatus(result) == PGRES_FATAL_ERROR) {
            error = PQresultErrorMessage(result);
        }
        PQclear(result);
    }
    if (!error.empty())
        throw std::runtime_error(error);
    return rows;
}

} // namespace bench
