#include "platform/engine/sql/SqlitePrinter.h"

#include "platform/engine/sql/Functions.h"
#include "platform/engine/sql/Values.h"
#include "platform/runtime/Dates.h"

#include <QScopeGuard>

#include <algorithm>

namespace engine::sql {

namespace {

// The value of a constant: a literal, possibly negated; dates as their canonical text.
QVariant constantValue(const ast::Expr& expr)
{
    if (expr.kind == ast::Expr::Kind::Literal)
        return expr.value.typeId() == QMetaType::QDateTime ? QVariant(runtime::CanonicalDateText(expr.value.toDateTime()))
                                                           : expr.value;
    if (expr.kind == ast::Expr::Kind::Unary && expr.op == ast::Operator::Negate) {
        const QVariant value = constantValue(*expr.operands.front());
        if (value.typeId() == QMetaType::LongLong)
            return -value.toLongLong();
        if (value.typeId() == QMetaType::Double)
            return -value.toDouble();
    }
    throw SyntaxError(syntax::InExpression, QStringLiteral("The headings after PIVOT ... IN must be constants."));
}

// A heading written as text for a pivot of dates is the date it names.
QVariant headingValue(const QVariant& constant, const ast::Expr& pivot)
{
    if (pivot.type != dbDate || constant.typeId() != QMetaType::QString || values::isStoredDate(constant))
        return constant;
    const std::optional<QDateTime> date = runtime::ParseDate(constant.toString());
    return date ? QVariant(runtime::CanonicalDateText(*date)) : constant;
}

// The SQLite aggregate behind a dialect aggregate's name.
QString aggregateSql(const QString& function)
{
    if (function == QLatin1String("first") || function == QLatin1String("last"))
        return QStringLiteral("tv_") + function;
    return function;
}

// The type of an aggregate's results: counts are whole numbers; sums of whole numbers too,
// other sums and the means and spreads are numbers; the others keep their argument's type.
std::optional<DataType> aggregateType(const QString& function, const ast::Expr& aggregate)
{
    if (function == QLatin1String("count"))
        return dbLong;
    const std::optional<DataType> argument = aggregate.star ? std::nullopt : aggregate.operands.front()->type;
    if (function == QLatin1String("sum")) {
        const bool whole = argument && (*argument == dbBoolean || *argument == dbByte || *argument == dbInteger
                                        || *argument == dbLong);
        return whole ? dbLong : (argument == dbCurrency ? dbCurrency : dbDouble);
    }
    if (function == QLatin1String("min") || function == QLatin1String("max") || function == QLatin1String("first")
        || function == QLatin1String("last"))
        return argument;
    return dbDouble;
}

} // namespace

Crosstab SqlitePrinter::crosstab(const ast::CrosstabStatement& statement) const
{
    const ast::Expr& value = *statement.value;
    const BuiltInFunction* function = value.kind == ast::Expr::Kind::Call ? findBuiltInFunction(value.name) : nullptr;
    if (!function || !function->aggregate || (!value.star && value.operands.size() != 1))
        throw SyntaxError(syntax::InExpression,
                          QStringLiteral("TRANSFORM needs one aggregate function, such as Count(x) or Sum(x)."));
    const ast::SelectCore& core = statement.select->cores.front();
    if (core.from.empty())
        throw SyntaxError(syntax::InFrom, QStringLiteral("A crosstab needs a FROM clause."));
    Crosstab crosstab;
    crosstab.valueFunction = QString(function->name).toLower();
    crosstab.valueArgument = value.star ? QStringLiteral("*") : expression(*value.operands.front());
    crosstab.valueIsText = (crosstab.valueFunction == QLatin1String("min") || crosstab.valueFunction == QLatin1String("max"))
        && mayBeText(*value.operands.front());
    crosstab.valueType = aggregateType(crosstab.valueFunction, value);
    crosstab.valueAlias = statement.valueAlias;
    crosstab.rowColumns = items(core);
    crosstab.from = from(core.from);
    crosstab.where = core.where ? condition(*core.where) : QString();
    crosstab.groupBy = groupBy(core);
    crosstab.having = core.having ? condition(*core.having) : QString();
    crosstab.orderBy = orderBy(statement.select->orderBy);
    if (crosstab.orderBy.isEmpty())
        crosstab.orderBy = groupOrder(core);
    crosstab.pivotExpression = expression(*statement.pivot);
    crosstab.pivotIsText = mayBeText(*statement.pivot);
    crosstab.headingsFixed = statement.headingsFixed;
    crosstab.dialect = options_.dialect;
    for (const ast::ExprPtr& heading : statement.fixedHeadings)
        crosstab.fixedHeadings << headingValue(constantValue(*heading), *statement.pivot);
    groupedParts(statement, crosstab);
    if (!statement.headingsFixed)
        crosstab.pivotValuesSql = QStringLiteral("SELECT DISTINCT %1 FROM %2")
                                      .arg(collated(crosstab.pivotExpression, *statement.pivot), crosstab.from)
            + clause(QStringLiteral("WHERE"), crosstab.where) + QStringLiteral(" ORDER BY 1") + direction(false);
    return crosstab;
}

void SqlitePrinter::groupedParts(const ast::CrosstabStatement& statement, Crosstab& crosstab) const
{
    const ast::SelectCore& core = statement.select->cores.front();
    const bool plainItems = std::none_of(core.items.begin(), core.items.end(), [](const ast::SelectItem& item) {
        return item.expr->kind == ast::Expr::Kind::Star;
    });
    // The pivot of the grouped rows takes a row group's items from any of its rows, which
    // the server refuses: there the crosstab keeps one aggregate per heading.
    if (server() || core.groupBy.empty() || core.distinct || !plainItems)
        return;
    overRowGroup_ = true;
    partsFailed_ = false;
    const auto restore = qScopeGuard([&] { overRowGroup_ = false; });
    crosstab.groupedItems = items(core);
    crosstab.groupedKeep = core.having ? condition(*core.having) : QString();
    for (const ast::OrderItem& item : statement.select->orderBy) {
        // A whole number orders by that column, as SQLite reads it.
        const ast::Expr* term = item.expr.get();
        if (term->kind == ast::Expr::Kind::Literal && term->value.typeId() == QMetaType::LongLong) {
            const qint64 column = term->value.toLongLong();
            if (column < 1 || column > qint64(core.items.size())) {
                partsFailed_ = true;
                break;
            }
            term = core.items[size_t(column - 1)].expr.get();
        }
        crosstab.groupedOrder << collated(expression(*term), *term);
        crosstab.groupedDirections << (item.descending ? QStringLiteral(" DESC") : QString());
    }
    if (partsFailed_) {
        crosstab.groupedItems.clear();
        crosstab.groupedKeep.clear();
        crosstab.groupedOrder.clear();
        crosstab.groupedDirections.clear();
    }
}

// Dates are headed in the short date form, numbers in their shortest.
QString pivotHeading(const QVariant& value)
{
    return values::isNull(value) ? QStringLiteral("<>") : values::text(value);
}

namespace {

QString textCollation(Dialect dialect)
{
    return QStringLiteral(" COLLATE %1").arg(dialect == Dialect::Postgres ? quoteIdentifier(QLatin1String(TextCollation))
                                                                         : QLatin1String(TextCollation));
}

// Whether a value is the heading: equal as text compares, or both null. On the server text
// columns carry the collation, and only text takes one.
QString isHeading(const Crosstab& crosstab, const QVariant& heading)
{
    if (!heading.isValid() || heading.isNull())
        return QStringLiteral("%1 IS NULL").arg(crosstab.pivotExpression);
    const bool collated = crosstab.pivotIsText
        && (crosstab.dialect != Dialect::Postgres || heading.typeId() == QMetaType::QString);
    return QStringLiteral("%1 = %2%3")
        .arg(crosstab.pivotExpression, literalSql(heading, crosstab.dialect),
             collated ? textCollation(crosstab.dialect) : QString());
}

QString valueArgument(const Crosstab& crosstab)
{
    return crosstab.valueArgument == QLatin1String("*") ? QStringLiteral("1") : crosstab.valueArgument;
}

// The grouped pass without its order; the columns of its ORDER BY follow the cells.
QString groupedPass(const Crosstab& crosstab, const QVariantList* headings)
{
    const QString collation = textCollation(crosstab.dialect);
    const QString pivot = crosstab.pivotExpression + (crosstab.pivotIsText ? collation : QString());
    QString column;
    if (headings && headings->isEmpty()) {
        column = QStringLiteral("NULL");
    } else if (headings) {
        column = QStringLiteral("CASE");
        for (qsizetype i = 0; i < headings->size(); ++i)
            column += QStringLiteral(" WHEN %1 THEN %2").arg(isHeading(crosstab, headings->at(i)), QString::number(i + 1));
        column += QStringLiteral(" END");
    } else {
        column = QStringLiteral("dense_rank() OVER (ORDER BY %1)").arg(pivot);
    }
    QStringList columns{
        crosstab.groupedItems,
        crosstab.groupedKeep.isEmpty() ? QStringLiteral("1 AS tv_keep")
                                       : QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END AS tv_keep").arg(crosstab.groupedKeep),
        QStringLiteral("dense_rank() OVER (ORDER BY %1) AS tv_row").arg(crosstab.groupBy),
        column + QStringLiteral(" AS tv_column"),
        pivot + QStringLiteral(" AS tv_heading"),
        QStringLiteral("%1(%2%3) AS tv_value")
            .arg(aggregateSql(crosstab.valueFunction), valueArgument(crosstab), crosstab.valueIsText ? collation : QString()),
    };
    for (qsizetype i = 0; i < crosstab.groupedOrder.size(); ++i)
        columns << QStringLiteral("%1 AS tv_order%2").arg(crosstab.groupedOrder[i], QString::number(i + 1));
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), crosstab.from)
        + clause(QStringLiteral("WHERE"), crosstab.where)
        + QStringLiteral(" GROUP BY %1, %2 WINDOW tv_group AS (PARTITION BY %1)").arg(crosstab.groupBy, pivot);
}

// The order of the grouped rows: the crosstab's, its row groups together.
QString groupedOrder(const Crosstab& crosstab)
{
    QStringList terms;
    for (qsizetype i = 0; i < crosstab.groupedOrder.size(); ++i)
        terms << QStringLiteral("tv_order%1%2").arg(i + 1).arg(crosstab.groupedDirections[i]);
    return clause(QStringLiteral("ORDER BY"), (terms << QStringLiteral("tv_row")).join(QStringLiteral(", ")));
}

} // namespace

QString cellsSql(const Crosstab& crosstab, const QVariantList* headings)
{
    return groupedPass(crosstab, headings) + groupedOrder(crosstab);
}

QString crosstabSql(const Crosstab& crosstab, const QVariantList& headings)
{
    if (crosstab.grouped() && !crosstab.rowNames.isEmpty()) {
        // The grouped rows pivoted: a heading's cell is the value of its row in the group, a
        // count of no rows 0.
        QStringList columns;
        for (const QString& name : crosstab.rowNames)
            columns << quoteIdentifier(name);
        const bool count = crosstab.valueFunction == QLatin1String("count");
        for (qsizetype i = 0; i < headings.size(); ++i)
            columns << QStringLiteral("%1(CASE WHEN tv_column = %2 THEN tv_value%3 END) AS %4")
                           .arg(count ? QStringLiteral("sum") : QStringLiteral("max"))
                           .arg(i + 1)
                           .arg(count ? QStringLiteral(" ELSE 0") : QString(), quoteIdentifier(pivotHeading(headings[i])));
        return QStringLiteral("SELECT %1 FROM (%2) WHERE tv_keep GROUP BY tv_row")
                   .arg(columns.join(QStringLiteral(", ")), groupedPass(crosstab, &headings))
            + groupedOrder(crosstab);
    }
    QStringList columns;
    if (!crosstab.rowColumns.isEmpty())
        columns << crosstab.rowColumns;
    // A heading takes the rows whose pivot value equals it as text compares (First and Last
    // too, of those rows alone); Min and Max of text find the least and greatest as text
    // compares, on the server by the text's own collation.
    const QString valueCollation = crosstab.valueIsText && crosstab.dialect != Dialect::Postgres
        ? textCollation(crosstab.dialect) : QString();
    for (const QVariant& heading : headings)
        columns << QStringLiteral("%1(%2%3) FILTER (WHERE %4) AS %5")
                       .arg(aggregateSql(crosstab.valueFunction), valueArgument(crosstab), valueCollation,
                            isHeading(crosstab, heading), quoteIdentifier(pivotHeading(heading)));
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), crosstab.from)
        + clause(QStringLiteral("WHERE"), crosstab.where) + clause(QStringLiteral("GROUP BY"), crosstab.groupBy)
        + clause(QStringLiteral("HAVING"), crosstab.having) + clause(QStringLiteral("ORDER BY"), crosstab.orderBy);
}

} // namespace engine::sql
