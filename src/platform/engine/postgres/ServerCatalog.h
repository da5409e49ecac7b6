#pragma once

// The tables and saved queries of a database on the server, as the dialect translator asks
// for them, with the meanings of the file's catalog: the tables and views of the current
// schema, names matched without regard to case (the file's way: ASCII letters only), the
// engine's own tv_ tables hidden, column types in the words a file declares them with
// ("TEXT(50)", "DATETIME", "INTEGER", "BOOLEAN", ...), each column's comparison as the
// file names it ("TEXT NOCASE" for text under the text collation), unique keys and primary
// keys from the server's indexes, and the saved queries of tv_querydefs.
//
// Everything is read at once, in one snapshot of the server's catalog, and kept: as SQLite
// keeps a file's schema until its schema cookie moves, refresh() compares a stamp of the
// catalog rows and the saved queries (one statement) and reads again only when it moved.
// A catalog made for one statement needs no refresh: it reads on first use. What table()
// gives stays valid until refresh() reads again or invalidate().

#include "platform/engine/FieldTypes.h"
#include "platform/engine/sql/Translator.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

using Oid = unsigned int;

namespace engine::postgres {

class Connection;

struct ServerColumn {
    QString name;
    int number = 0;           // attnum
    FieldShape shape;         // autoIncrement for an identity column
    bool known = true;        // a server type the dialect has a field type for
    QString declared;         // the file's declared type words; the server's type when unknown
    QString comparison;       // as the file's catalog gives it
    bool notNull = false;
    QString defaultSql;       // the server's default expression; empty when none
};

struct ServerIndex {
    QString name;
    QStringList columns;      // key columns in order; empty text for an expression
    bool unique = false;
    bool primary = false;
    bool partial = false;
    bool wholeColumns = true; // no expression, each column under its own collation
};

struct ServerTable {
    Oid oid = 0;
    QString name;
    bool view = false;
    std::vector<ServerColumn> columns;
    std::vector<ServerIndex> indexes;

    const ServerColumn* column(const QString& wanted) const;
    // The column numbered `number` (attnum); null when there is none.
    const ServerColumn* column(int number) const;
    QStringList primaryKey() const;
};

class ServerCatalog final : public sql::Catalog {
public:
    explicit ServerCatalog(Connection& connection);
    ~ServerCatalog() override;

    std::optional<QStringList> tableColumns(const QString& table) const override;
    std::optional<QString> savedQuery(const QString& name) const override;
    QList<QStringList> uniqueKeys(const QString& table) const override;
    QStringList primaryKey(const QString& table) const override;
    std::optional<QString> columnComparison(const QString& table, const QString& column) const override;
    QString columnType(const QString& table, const QString& column) const override;
    // The declared type of column number `column` (attnum) of the table with that oid, as
    // a result column names its source; empty when it is no column of a table here.
    QString columnType(Oid table, int column) const;

    // A table or view by name in any case (an exact match first), the engine's own
    // included; null when there is none.
    const ServerTable* table(const QString& name) const;
    // The same by its oid, as a result column names its source.
    const ServerTable* table(Oid oid) const;
    // The tables, without views and the engine's own, in name order regardless of case.
    QStringList tableNames() const;
    // The saved queries' names in name order.
    QStringList savedQueryNames() const;

    // Reads the catalog again when it changed since it was read.
    void refresh();
    // Forgets what was read: the next question reads again.
    void invalidate();

private:
    struct Snapshot;
    const Snapshot& snapshot() const;
    QString stamp(bool withQueries) const;
    std::shared_ptr<const Snapshot> read() const;

    Connection& connection_;
    mutable std::shared_ptr<const Snapshot> snapshot_;
};

// Whether a name is one of the engine's own tables, which the program's lists never show.
bool isEngineTable(const QString& name);

} // namespace engine::postgres
