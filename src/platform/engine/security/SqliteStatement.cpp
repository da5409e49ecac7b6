/*
 * Wraps a prepared statement from preparation to finalizing and turns SQLite's result codes into
 * exceptions. A caller binds values, then either reads columns after each next() that returned
 * true or calls run() to step to the end. Failures in preparing, binding and stepping all go
 * through throwSqliteError().
 */
#include "platform/engine/security/SqliteStatement.h"

#include "platform/engine/EngineError.h"

namespace engine::security {

void throwSqliteError(sqlite3* db, int code)
{
    // The message describes the latest call on the connection, so it is fetched before anything
    // else can use it.
    const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
    // The low byte is the primary code, so extended codes fall into the same cases:
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw EngineError(err::FileInUse,
                          QStringLiteral("The file is in use by another program; try again in a moment."));
    case SQLITE_AUTH:
        throw EngineError(err::NoPermission, QStringLiteral("No permission: %1.").arg(detail));
    case SQLITE_READONLY:
        throw EngineError(err::ReadOnly, QStringLiteral("The file can only be read: %1.").arg(detail));
    case SQLITE_NOTADB:
        throw EngineError(err::UnrecognizedFormat, QStringLiteral("The file is not a database."));
    case SQLITE_CORRUPT:
        throw EngineError(err::UnrecognizedFormat, QStringLiteral("The file is damaged: %1.").arg(detail));
    default:
        throw EngineError(err::DiskOrIo, QStringLiteral("The file could not be used: %1.").arg(detail));
    }
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db)
{
    const int code = sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr);
    // The destructor does not run when a constructor throws, but a failed prepare leaves a null
    // statement, so nothing is left to finalize.
    if (code != SQLITE_OK)
        throwSqliteError(db_, code);
}

Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone once this method returns. A
    // null QString is bound as empty text, not as NULL.
    const int code = sqlite3_bind_text(statement_, index, utf8.constData(), static_cast<int>(utf8.size()),
                                       SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        throwSqliteError(db_, code);
    return *this;
}

Statement& Statement::bind(int index, qint64 number)
{
    const int code = sqlite3_bind_int64(statement_, index, number);
    if (code != SQLITE_OK)
        throwSqliteError(db_, code);
    return *this;
}

bool Statement::next()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    throwSqliteError(db_, code);
}

void Statement::run()
{
    while (next()) {
    }
}

QString Statement::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The length is asked for after the text, so it counts the bytes of the UTF-8 form. A NULL
    // column yields an empty string.
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

void execute(sqlite3* db, const char* sql)
{
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        throwSqliteError(db, code);
}

} // namespace engine::security
