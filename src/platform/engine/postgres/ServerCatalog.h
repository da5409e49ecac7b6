#pragma once

// The tables and saved queries of a server database, as the dialect translator asks for
// them: the tables of the current schema (not the engine's own tv_ tables), their columns
// and primary keys, each column's type read back as the dialect declares it (varchar(n)
// TEXT(n), text MEMO, a smallint held to -1/0 YESNO and to 0..255 BYTE, an identity
// COUNTER, ...), and the saved queries of tv_querydefs. Names match without regard to case.

#include "platform/engine/sql/Translator.h"

#include <optional>

using Oid = unsigned int;

namespace engine::postgres {

class Connection;

class ServerCatalog final : public sql::Catalog {
public:
    explicit ServerCatalog(Connection& connection) : connection_(connection) {}
    std::optional<QStringList> tableColumns(const QString& table) const override;
    std::optional<QString> savedQuery(const QString& name) const override;
    QList<QStringList> uniqueKeys(const QString& table) const override;
    QStringList primaryKey(const QString& table) const override;
    QString columnType(const QString& table, const QString& column) const override;

    // The dialect's declared type of column number `column` of the table `table`; empty
    // when it is no column of a table.
    QString columnType(Oid table, int column) const;

private:
    Connection& connection_;
};

} // namespace engine::postgres
