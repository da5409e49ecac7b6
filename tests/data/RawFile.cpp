/*
 * Holds its own SQLite connection to a database file, runs statements on it and turns query
 * results into one string that tests can compare. Failed statements come back from run as a code,
 * while rows throws if a query cannot be prepared. The full dump is built from several calls of
 * rows.
 */
#include "RawFile.h"

#include <sqlite3.h>

#include <stdexcept>

RawFile::RawFile(const QString& path, Open open)
{
    // Without the create flag, opening a missing file fails, so a wrong path throws instead of
    // leaving an empty database behind.
    const int flags = SQLITE_OPEN_READWRITE | (open == Open::Create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the test file");
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to five seconds for a lock held by another connection before reporting the file as
    // busy.
    sqlite3_busy_timeout(db_, 5000);
}

RawFile::~RawFile() { sqlite3_close_v2(db_); }

int RawFile::run(const QString& sql)
{
    return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

QString RawFile::rows(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
    QStringList rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // SQLite returns a null pointer for Null, which must be caught before the conversion.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            values << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
        }
        rows << values.join(u'|');
    }
    sqlite3_finalize(statement);
    return rows.join(u';');
}

QString RawFile::contents()
{
    QString all = rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    const QStringList tables = rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
                                   .split(u';', Qt::SkipEmptyParts);
    for (const QString& table : tables) {
        // Inside a quoted identifier a double quote is written twice.
        const QString quoted = QStringLiteral("\"%1\"").arg(QString(table).replace(u'"', QStringLiteral("\"\"")));
        // Each value is read as storage class and literal, so the number 1 gives integer:1 and the
        // text 1 gives text:'1'.
        QStringList columns;
        for (const QString& column : rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))
                                         .split(u';', Qt::SkipEmptyParts))
            columns << QStringLiteral("typeof(\"%1\") || ':' || quote(\"%1\")").arg(column);
        all += QStringLiteral("\n%1: %2").arg(table, rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                                              .arg(columns.join(QStringLiteral(", ")), quoted)));
    }
    return all;
}
