#pragma once

// A prepared SQLite statement with bound values, and the engine errors SQLite failures
// become. Every value reaches SQL through a binding, never through the text.

#include <QString>

#include <sqlite3.h>

namespace engine::security {

// Raises the EngineError that fits a failed SQLite call on this connection.
[[noreturn]] void throwSqliteError(sqlite3* db, int code);

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, as in SQLite.
    Statement& bind(int index, const QString& text);
    Statement& bind(int index, qint64 number);

    // Steps once: true while a row is there to read.
    bool next();
    // Steps to the end (for statements that return no rows).
    void run();

    QString text(int column) const;
    qint64 integer(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Runs constant SQL text without parameters (several statements may follow each other).
void execute(sqlite3* db, const char* sql);

} // namespace engine::security
