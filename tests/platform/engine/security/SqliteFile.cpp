/*
 * Gives tests direct access to a SQLite file, past the engine's own classes. The constructor opens
 * the connection that the other methods share and the destructor closes it. SQLite errors become
 * std::runtime_error in run, while prepareCode hands back the code and never executes the
 * statement.
 */
#include "SqliteFile.h"

#include <stdexcept>
#include <string>

SqliteFile::SqliteFile(const QString& path)
{
    if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(db_);
}

int SqliteFile::prepareCode(const char* sql) const
{
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    // After a failed prepare the pointer is still null, which sqlite3_finalize accepts.
    sqlite3_finalize(statement);
    return code;
}

void SqliteFile::run(const char* sql) const
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = std::string(sql) + ": " + (message ? message : "failed");
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

qint64 SqliteFile::number(const char* sql) const
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
    // A query without rows gives -1, which no count(*) can return.
    const qint64 value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return value;
}
