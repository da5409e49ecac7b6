#pragma once

// A real SQLite file for one test, opened on its own connection.

#include <QString>

#include <sqlite3.h>

class SqliteFile {
public:
    explicit SqliteFile(const QString& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* handle() const { return db_; }
    // The result of preparing the statement (SQLITE_AUTH when it is refused).
    int prepareCode(const char* sql) const;
    // Runs statements that must succeed; throws with SQLite's message otherwise.
    void run(const char* sql) const;
    // The first column of the first row of a query.
    qint64 number(const char* sql) const;

private:
    sqlite3* db_ = nullptr;
};
