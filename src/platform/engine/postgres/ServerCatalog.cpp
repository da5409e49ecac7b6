#include "platform/engine/postgres/ServerCatalog.h"

#include "platform/engine/postgres/Connection.h"

namespace engine::postgres {

namespace {

// A table of the current schema by its name in any case.
const QString TableByName = QStringLiteral(
    "SELECT c.oid FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace "
    "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') AND lower(c.relname) = lower($1) "
    "AND c.relname NOT LIKE 'tv\\_%' ORDER BY c.relname = $1 DESC LIMIT 1");

// The dialect's type of a column from its server type, identity and range check.
QString declaredType(const QString& serverType, bool identity, const QString& check)
{
    if (serverType.startsWith(QLatin1String("character varying(")))
        return QStringLiteral("TEXT") + serverType.mid(int(qstrlen("character varying")));
    if (serverType == QLatin1String("text"))
        return QStringLiteral("MEMO");
    if (serverType == QLatin1String("smallint"))
        return check.contains(QLatin1String("-1")) ? QStringLiteral("YESNO")
             : check.contains(QLatin1String("255")) ? QStringLiteral("BYTE")
                                                    : QStringLiteral("SMALLINT");
    if (serverType == QLatin1String("integer"))
        return identity ? QStringLiteral("COUNTER") : QStringLiteral("LONG");
    if (serverType == QLatin1String("real"))
        return QStringLiteral("SINGLE");
    if (serverType == QLatin1String("double precision"))
        return QStringLiteral("DOUBLE");
    if (serverType.startsWith(QLatin1String("numeric")))
        return QStringLiteral("CURRENCY");
    if (serverType.startsWith(QLatin1String("timestamp")))
        return QStringLiteral("DATETIME");
    if (serverType == QLatin1String("bytea"))
        return QStringLiteral("LONGBINARY");
    return {};
}

} // namespace

std::optional<QStringList> ServerCatalog::tableColumns(const QString& table) const
{
    PreparedStatement& columns = connection_.cached(QStringLiteral(
        "SELECT a.attname FROM pg_attribute AS a WHERE a.attrelid = (%1) AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY a.attnum").arg(TableByName));
    columns.reset();
    columns.bind(1, table);
    QStringList names;
    while (columns.step())
        names << columns.column(0).toString();
    columns.reset();
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

std::optional<QString> ServerCatalog::savedQuery(const QString& name) const
{
    PreparedStatement& exists = connection_.cached(QStringLiteral("SELECT to_regclass('tv_querydefs') IS NOT NULL"));
    exists.reset();
    const bool stored = exists.step() && exists.columnInt(0) != 0;
    exists.reset();
    if (!stored)
        return std::nullopt;
    // The name column compares without regard to case.
    PreparedStatement& find = connection_.cached(QStringLiteral("SELECT sql FROM tv_querydefs WHERE name = $1"));
    find.reset();
    find.bind(1, name);
    std::optional<QString> text;
    if (find.step())
        text = find.column(0).toString();
    find.reset();
    return text;
}

QStringList ServerCatalog::primaryKey(const QString& table) const
{
    PreparedStatement& key = connection_.cached(QStringLiteral(
        "SELECT a.attname FROM pg_index AS i JOIN pg_attribute AS a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) "
        "WHERE i.indrelid = (%1) AND i.indisprimary ORDER BY array_position(i.indkey::smallint[], a.attnum)").arg(TableByName));
    key.reset();
    key.bind(1, table);
    QStringList columns;
    while (key.step())
        columns << key.column(0).toString();
    key.reset();
    return columns;
}

QList<QStringList> ServerCatalog::uniqueKeys(const QString& table) const
{
    const QStringList key = primaryKey(table);
    return key.isEmpty() ? QList<QStringList>() : QList<QStringList>{key};
}

QString ServerCatalog::columnType(const QString& table, const QString& column) const
{
    PreparedStatement& number = connection_.cached(QStringLiteral(
        "SELECT a.attrelid, a.attnum FROM pg_attribute AS a WHERE a.attrelid = (%1) AND lower(a.attname) = lower($2) "
        "AND a.attnum > 0 AND NOT a.attisdropped").arg(TableByName));
    number.reset();
    number.bind(1, table);
    number.bind(2, column);
    QString type;
    if (number.step())
        type = columnType(Oid(number.columnInt(0)), int(number.columnInt(1)));
    number.reset();
    return type;
}

QString ServerCatalog::columnType(Oid table, int column) const
{
    if (table == 0 || column <= 0)
        return {};
    // A column's range check is named after it.
    PreparedStatement& type = connection_.cached(QStringLiteral(
        "SELECT format_type(a.atttypid, a.atttypmod), a.attidentity <> '', "
        "coalesce((SELECT pg_get_constraintdef(k.oid) FROM pg_constraint AS k WHERE k.conrelid = a.attrelid "
        "AND k.contype = 'c' AND k.conname = a.attname LIMIT 1), '') "
        "FROM pg_attribute AS a WHERE a.attrelid = $1 AND a.attnum = $2"));
    type.reset();
    type.bind(1, qint64(table));
    type.bind(2, qint64(column));
    QString declared;
    if (type.step())
        declared = declaredType(type.column(0).toString(), type.columnInt(1) != 0, type.column(2).toString());
    type.reset();
    return declared;
}

} // namespace engine::postgres
