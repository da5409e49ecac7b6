#include "platform/engine/RecordSource.h"

#include "platform/engine/EngineError.h"

namespace engine {

namespace {

QString compose(const sql::SelectParts& p, const QString& columns, bool withOrder = true)
{
    QString text = QStringLiteral("SELECT ");
    if (p.distinct)
        text += QStringLiteral("DISTINCT ");
    text += columns;
    if (!p.from.isEmpty())
        text += QStringLiteral(" FROM ") + p.from;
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

} // namespace

bool RecordSource::keyable() const
{
    const sql::SelectParts& p = statement.select;
    return statement.kind == sql::Statement::Kind::Select && !p.compound && !p.distinct
        && !p.aggregate && !p.baseTable.isEmpty() && p.limit.isEmpty();
}

QString RecordSource::selectSql() const
{
    const sql::SelectParts& p = statement.select;
    if (statement.kind != sql::Statement::Kind::Select || p.compound)
        return statement.sql;
    return compose(p, p.columns);
}

QString RecordSource::keySql() const
{
    return compose(statement.select, statement.select.baseQualifier + QStringLiteral(".rowid"));
}

QString RecordSource::rowsByKeySql(int keys) const
{
    const sql::SelectParts& p = statement.select;
    QStringList placeholders;
    placeholders.reserve(keys);
    for (int i = 1; i <= keys; ++i)
        placeholders << QStringLiteral("?%1").arg(parameterCount() + i);
    // Rows stay in the set by key even when they no longer meet the conditions, so the
    // conditions are not repeated here: only the joins.
    return QStringLiteral("SELECT %1, %2.rowid FROM %3 WHERE %2.rowid IN (%4)")
        .arg(p.columns, p.baseQualifier, p.from, placeholders.join(QLatin1Char(',')));
}

RecordSource filtered(const RecordSource& source, const QString& filter, const sql::Catalog& catalog)
{
    RecordSource result = source;
    if (filter.trimmed().isEmpty())
        return result;
    sql::SelectParts& p = result.statement.select;
    QStringList parameters = result.statement.parameters;
    if (result.statement.kind != sql::Statement::Kind::Select || p.compound || !p.groupBy.isEmpty()) {
        // Filter the finished rows: wrap the statement and let the filter name its columns.
        const QString condition = sql::translateExpression(filter, catalog, {}, parameters);
        const QString wrapped = QStringLiteral("SELECT * FROM (%1) AS \"tv_filtered\" WHERE %2").arg(result.selectSql(), condition);
        result.statement.kind = sql::Statement::Kind::Select;
        result.statement.sql = wrapped;
        p = sql::SelectParts();
        p.compound = true;
    } else {
        QStringList scope;
        if (!p.baseTable.isEmpty())
            scope << p.baseTable;
        const QString condition = sql::translateExpression(filter, catalog, scope, parameters);
        p.where = p.where.isEmpty() ? condition : QStringLiteral("(%1) AND (%2)").arg(p.where, condition);
        result.statement.sql = result.selectSql();
    }
    if (parameters.size() > result.statement.parameters.size())
        throw EngineError(err::TooFewParameters,
                          QStringLiteral("Too few parameters. The filter names %1, which has no value.")
                              .arg(parameters.mid(result.statement.parameters.size()).join(QStringLiteral(", "))));
    return result;
}

} // namespace engine
