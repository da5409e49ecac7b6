#include "platform/engine/sql/SqlitePrinter.h"

#include "platform/engine/sql/Functions.h"
#include "platform/engine/sql/Values.h"
#include "platform/runtime/Dates.h"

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
    if (!statement.headingsFixed)
        crosstab.pivotValuesSql = QStringLiteral("SELECT DISTINCT %1 FROM %2")
                                      .arg(collated(crosstab.pivotExpression, *statement.pivot), crosstab.from)
            + clause(QStringLiteral("WHERE"), crosstab.where) + QStringLiteral(" ORDER BY 1") + direction(false);
    return crosstab;
}

// Dates are headed in the short date form, numbers in their shortest.
QString pivotHeading(const QVariant& value)
{
    return values::isNull(value) ? QStringLiteral("<>") : values::text(value);
}

QString crosstabSql(const Crosstab& crosstab, const QVariantList& headings)
{
    QStringList columns;
    if (!crosstab.rowColumns.isEmpty())
        columns << crosstab.rowColumns;
    const QString argument = crosstab.valueArgument == QLatin1String("*") ? QStringLiteral("1") : crosstab.valueArgument;
    // A heading takes the rows whose pivot value equals it as text compares; Min and Max of
    // text find the least and greatest as text compares.
    // On the server text columns carry the collation, and only text takes one.
    const bool server = crosstab.dialect == Dialect::Postgres;
    const QString textCollation = QStringLiteral(" COLLATE %1").arg(server ? quoteIdentifier(QLatin1String(TextCollation))
                                                                           : QLatin1String(TextCollation));
    const QString valueCollation = crosstab.valueIsText && !server ? textCollation : QString();
    for (const QVariant& heading : headings) {
        const bool isNull = !heading.isValid() || heading.isNull();
        const QString condition = isNull ? QStringLiteral("%1 IS NULL").arg(crosstab.pivotExpression)
                                         : QStringLiteral("%1 = %2%3").arg(crosstab.pivotExpression, literalSql(heading, crosstab.dialect),
                                                                           crosstab.pivotIsText && (!server || heading.typeId() == QMetaType::QString)
                                                                               ? textCollation : QString());
        columns << QStringLiteral("%1(CASE WHEN %2 THEN %3 END%4) AS %5")
                       .arg(aggregateSql(crosstab.valueFunction), condition, argument,
                            valueCollation,
                            quoteIdentifier(pivotHeading(heading)));
    }
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), crosstab.from)
        + clause(QStringLiteral("WHERE"), crosstab.where) + clause(QStringLiteral("GROUP BY"), crosstab.groupBy)
        + clause(QStringLiteral("HAVING"), crosstab.having) + clause(QStringLiteral("ORDER BY"), crosstab.orderBy);
}

} // namespace engine::sql
