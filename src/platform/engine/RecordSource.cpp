#include "platform/engine/RecordSource.h"

#include "platform/engine/Backend.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/sql/Lookups.h"

namespace engine {

namespace {

QString compose(const sql::SelectParts& p, const QString& columns, bool withOrder = true, const QString& from = {})
{
    QString text = QStringLiteral("SELECT ");
    if (p.distinct)
        text += QStringLiteral("DISTINCT ");
    text += columns;
    if (!p.from.isEmpty())
        text += QStringLiteral(" FROM ") + (from.isEmpty() ? p.from : from);
    if (!p.where.isEmpty())
        text += QStringLiteral(" WHERE ") + p.where;
    if (!p.groupBy.isEmpty())
        text += QStringLiteral(" GROUP BY ") + p.groupBy;
    if (!p.having.isEmpty())
        text += QStringLiteral(" HAVING ") + p.having;
    if (withOrder && !p.orderBy.isEmpty())
        text += QStringLiteral(" ORDER BY ") + p.orderBy;
    if (!p.limit.isEmpty())
        text += QStringLiteral(" LIMIT ") + p.limit;
    return text;
}

const QString FilteredRows = QStringLiteral("tv_filtered");

// The finished rows of a source, named as one table for the filter's names.
class FinishedRows final : public sql::Catalog {
public:
    FinishedRows(const sql::Catalog& catalog, const QStringList& columns) : catalog_(catalog), columns_(columns) {}
    std::optional<QStringList> tableColumns(const QString& table) const override
    {
        if (table == FilteredRows)
            return columns_;
        return catalog_.tableColumns(table);
    }
    std::optional<QString> savedQuery(const QString& name) const override { return catalog_.savedQuery(name); }
    QString columnType(const QString& table, const QString& column) const override
    {
        return table == FilteredRows ? QString() : catalog_.columnType(table, column);
    }

private:
    const sql::Catalog& catalog_;
    QStringList columns_;
};

} // namespace

bool RecordSource::keyable() const
{
    const sql::SelectParts& p = statement.select;
    return statement.kind == sql::Statement::Kind::Select && !p.compound && !p.distinct
        && !p.aggregate && !p.baseTable.isEmpty() && p.limit.isEmpty() && !p.rowKey.isEmpty();
}

QStringList RecordSource::keyColumns() const
{
    // Each is printed qualified by the base table's qualifier.
    const sql::SelectParts& p = statement.select;
    QStringList columns;
    for (const QString& key : p.rowKey)
        columns << key.mid(p.baseQualifier.size() + 1);
    return columns;
}

QString RecordSource::selectSql() const
{
    const sql::SelectParts& p = statement.select;
    if (statement.kind != sql::Statement::Kind::Select || p.compound)
        return statement.sql;
    return compose(p, p.columns);
}

QString RecordSource::keySql(Keys keys, bool withLookups) const
{
    const sql::SelectParts& p = statement.select;
    const QString from = withLookups ? p.from : p.keyFrom;
    if (keys == Keys::Count)
        return compose(p, QStringLiteral("count(*)"), false, from);
    // Ties are broken alike both ways, so that the keys read from the end are the same.
    const bool forward = keys == Keys::Forward;
    const QString order = forward ? p.orderBy : p.reversedOrderBy;
    const QString direction = forward ? QString() : QStringLiteral(" DESC");
    return compose(p, p.rowKey.join(QStringLiteral(", ")), false, from) + QStringLiteral(" ORDER BY ")
        + (order.isEmpty() ? QString() : order + QStringLiteral(", ")) + p.rowKey.join(direction + QStringLiteral(", "))
        + direction;
}

LookupChecks::LookupChecks(BackendConnection& connection, const RecordSource& source)
    // An ordered statement reads its keys as written: with its joins SQLite may walk an index
    // in that order and give the first keys at once, where the table alone is sorted whole.
    : leaveOut_(!source.statement.select.keyFrom.isEmpty() && source.statement.select.orderBy.isEmpty())
{
    for (const QString& check : source.statement.select.keyFromChecks) {
        if (!leaveOut_)
            break;
        checks_.push_back(connection.prepare(check));
        leaveOut_ = checks_.back()->step() && checks_.back()->columnInt(0) == 0;
    }
}

LookupChecks::~LookupChecks() = default;

std::unique_ptr<BackendStatement> prepareKeys(BackendConnection& connection, const RecordSource& source,
                                              RecordSource::Keys keys, bool leaveOut)
{
    return connection.prepare(source.keySql(keys, !leaveOut));
}

QString placeholder(sql::Dialect dialect, int n)
{
    return (dialect == sql::Dialect::Sqlite ? QStringLiteral("?") : QStringLiteral("$")) + QString::number(n);
}

QString RecordSource::rowsByKeySql(int keys) const
{
    const sql::SelectParts& p = statement.select;
    const int columns = int(p.rowKey.size());
    const int first = parameterCount() + 1;
    // SQLite numbers each bare placeholder after the one before (a long list of numbered ones
    // it reads slowly); the server's are all numbered.
    QStringList placeholders;
    for (int n = first; n < first + keys * columns; ++n)
        placeholders << (dialect == sql::Dialect::Sqlite && n > first ? QStringLiteral("?") : placeholder(dialect, n));
    QStringList byKey;
    for (int k = 0; columns > 1 && k < keys; ++k)
        byKey << u'(' + placeholders.mid(k * columns, columns).join(u',') + u')';
    const QString keyList = p.rowKey.join(QStringLiteral(", "));
    // Rows stay in the set by key even when they no longer meet the conditions, so the
    // conditions are not repeated here: only the joins.
    return QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 IN (%5)")
        .arg(p.columns, keyList, p.from, columns == 1 ? keyList : u'(' + keyList + u')',
             (columns == 1 ? placeholders : byKey).join(u','));
}

QString RecordSource::rowsByKeyRangeSql() const
{
    const sql::SelectParts& p = statement.select;
    return QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 BETWEEN %4 AND %5")
        .arg(p.columns, p.rowKey.front(), p.from, placeholder(dialect, parameterCount() + 1),
             placeholder(dialect, parameterCount() + 2));
}

namespace {

// And-s the filter into the source's own conditions, or for a source whose rows are
// finished before a filter can see them (unions, groups, crosstabs, TOP) filters those.
void filterInto(RecordSource& result, const QString& filter, const sql::Catalog& catalog, const QStringList& tables,
                const QStringList& resultColumns, const sql::Options& options)
{
    sql::SelectParts& p = result.statement.select;
    QStringList parameters = result.statement.parameters;
    if (result.statement.kind != sql::Statement::Kind::Select || p.compound || !p.groupBy.isEmpty() || !p.limit.isEmpty()) {
        // Filter the finished rows: wrap the statement and let the filter name its columns.
        const FinishedRows rows(catalog, resultColumns);
        const QString condition = sql::translateExpression(filter, rows, {FilteredRows}, parameters, {}, options);
        const QString wrapped = QStringLiteral("SELECT * FROM (%1) AS %2 WHERE %3")
                                    .arg(result.selectSql(), sql::quoteIdentifier(FilteredRows), condition);
        result.statement.kind = sql::Statement::Kind::Select;
        result.statement.sql = wrapped;
        p = sql::SelectParts();
        p.compound = true;
    } else {
        const QString condition = sql::translateExpression(filter, catalog, tables, parameters, p.aliases, options);
        p.where = p.where.isEmpty() ? condition : QStringLiteral("(%1) AND (%2)").arg(p.where, condition);
        if (!p.keyFrom.isEmpty() && sql::namesAny(filter, p.leftOut, p.leftOutColumns))
            p.keyFrom.clear();   // the filter reads a lookup's table: the keys are read with it
        result.statement.sql = result.selectSql();
    }
    if (parameters.size() > result.statement.parameters.size())
        throw EngineError(err::TooFewParameters,
                          QStringLiteral("Too few parameters. The filter names %1, which has no value.")
                              .arg(parameters.mid(result.statement.parameters.size()).join(QStringLiteral(", "))));
}

} // namespace

RecordSource filtered(const RecordSource& source, const QString& filter, const sql::Catalog& catalog,
                      const QStringList& tables, const QStringList& resultColumns, const sql::Options& options)
{
    RecordSource result = source;
    if (filter.trimmed().isEmpty())
        return result;
    try {
        filterInto(result, filter, catalog, tables, resultColumns, options);
    } catch (const sql::SyntaxError& error) {
        throw EngineError(error.number(), error.text());
    }
    return result;
}

} // namespace engine
