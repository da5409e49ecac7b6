#include "ServerDatabase.h"

#include "pg/TestServer.h"
#include "platform/engine/postgres/ServerSchema.h"
#include "platform/engine/sql/Translator.h"

#include <libpq-fe.h>

#include <stdexcept>

namespace {

// Type numbers of the server's catalog (pg_type.oid).
constexpr Oid Bool = 16, Bytea = 17, Int8 = 20, Int2 = 21, Int4 = 23, Float4 = 700, Float8 = 701, Numeric = 1700;

pg_conn* connect(const QString& conninfo)
{
    // ISO dates are the engine's canonical text.
    const QByteArray text = (conninfo + QStringLiteral(" options='-c datestyle=ISO,MDY -c client_min_messages=warning'")).toUtf8();
    pg_conn* connection = PQconnectdb(text.constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection);
        PQfinish(connection);
        throw std::runtime_error("cannot connect to the test server: " + message);
    }
    return connection;
}

void execute(pg_conn* connection, const QString& sql)
{
    PGresult* result = PQexec(connection, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(message + " -- in: " + sql.toStdString());
}

QVariant storedForm(const PGresult* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return {};
    const char* text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case Bool: return qint64(text[0] == 't' ? -1 : 0);
    case Int2:
    case Int4:
    case Int8: return QByteArray(text).toLongLong();
    case Float4:
    case Float8:
    case Numeric: return QByteArray(text).toDouble();
    case Bytea: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        const QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return value;
    }
    default: return QString::fromUtf8(text);
    }
}

} // namespace

ServerDatabase::ServerDatabase(const QString& name) : name_(name)
{
    pg_conn* server = connect(test_pg::superuserConninfo());
    try {
        execute(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(engine::sql::quoteIdentifier(name)));
        execute(server, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(engine::sql::quoteIdentifier(name)));
    } catch (...) {
        PQfinish(server);
        throw;
    }
    PQfinish(server);
    connection_ = connect(test_pg::conninfoFor(name));
    for (const QString& statement : engine::postgres::serverSchemaStatements())
        execute(connection_, statement);
}

ServerDatabase::~ServerDatabase()
{
    PQfinish(connection_);
    if (pg_conn* server = PQconnectdb(test_pg::superuserConninfo().toUtf8().constData())) {
        PGresult* result = PQexec(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(engine::sql::quoteIdentifier(name_)).toUtf8().constData());
        PQclear(result);
        PQfinish(server);
    }
}

std::vector<QVariantList> ServerDatabase::run(const QString& sql, const QVariantList& values)
{
    std::vector<Oid> types;
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    for (const QVariant& value : values) {
        const bool null = !value.isValid() || value.isNull();
        types.push_back(null ? 0 : value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int ? Int8
                                 : value.typeId() == QMetaType::Double                                         ? Float8
                                                                                                               : 0);
        texts.push_back(null ? QByteArray() : value.typeId() == QMetaType::Double ? QByteArray::number(value.toDouble(), 'g', 17)
                                                                                  : value.toString().toUtf8());
    }
    // Pointers only once the texts have stopped moving.
    for (size_t i = 0; i < texts.size(); ++i)
        pointers.push_back(values[qsizetype(i)].isNull() || !values[qsizetype(i)].isValid() ? nullptr : texts[i].constData());
    PGresult* result = PQexecParams(connection_, sql.toUtf8().constData(), int(values.size()), types.data(), pointers.data(),
                                    nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error(message + " -- in: " + sql.toStdString());
    }
    std::vector<QVariantList> rows;
    for (int row = 0; row < PQntuples(result); ++row) {
        QVariantList cells;
        for (int column = 0; column < PQnfields(result); ++column)
            cells << storedForm(result, row, column);
        rows.push_back(cells);
    }
    PQclear(result);
    return rows;
}
