#pragma once

// A database file reached as another program reaches it: plain SQLite on a connection of
// its own, without the engine's functions or conversions.

#include <QString>
#include <QStringList>

#include <ostream>

struct sqlite3;

class RawFile {
public:
    enum class Open { Existing, Create };
    explicit RawFile(const QString& path, Open open = Open::Existing);
    ~RawFile();
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // Runs SQLite text; returns the extended result code (SQLITE_OK = 0 when it ran).
    int run(const QString& sql);
    // Rows of a query as "a|b;c|d", NULL for Null.
    QString rows(const QString& sql);
    // The schema and every row of every table, each value with its storage class:
    // equal before and after exactly when nothing in the file changed.
    QString contents();

private:
    sqlite3* db_ = nullptr;
};

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
