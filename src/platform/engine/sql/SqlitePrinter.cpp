/*
 * Turns the nodes of a syntax tree into SQL text by recursive descent, for SQLite or for the
 * PostgreSQL server. A caller enters through expression() when it needs a value and through
 * condition() when it needs a test; isTruthValue() decides whether the node already has the wanted
 * form or must be wrapped. Both reach value(), which switches on the node's kind and goes back
 * through the same two entries for the operands. Placeholder numbers and declared types are fixed
 * by the constructor, while depth_ and the row group flags change during printing, so one printer
 * carries state from call to call.
 */
#include "platform/engine/sql/SqlitePrinter.h"

#include "platform/engine/sql/Functions.h"
#include "platform/engine/sql/Nesting.h"
#include "platform/engine/sql/Values.h"
#include "platform/runtime/Dates.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <optional>

namespace engine::sql {

namespace {

QString realSql(double value, Dialect dialect)
{
    const bool server = dialect == Dialect::Postgres;
    // SQLite reads a too large number as infinity and has no literal for NaN.
    if (std::isnan(value))
        return QStringLiteral("NULL");
    if (std::isinf(value) && server)
        return value > 0 ? QStringLiteral("CAST('Infinity' AS double precision)") : QStringLiteral("CAST('-Infinity' AS double precision)");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("9e999") : QStringLiteral("-9e999");
    // The shortest form that reads back as the same double: 0.1 gives 0.1, not a long tail of
    // digits. NaN and the infinities must have returned before this, as their text is no SQL
    // number.
    QString text = QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
    // A real stays a real: 2.0, not 2, for SQLite; the server reads 2.0 as a decimal.
    if (server)
        return QStringLiteral("CAST(%1 AS double precision)").arg(text);
    // 2 becomes 2.0, while 1e+20 is left alone because an exponent already makes it a real.
    // Without the suffix SQLite would take 2 as an integer.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

// Empty for an operator that is not listed; the infix forms in value(), comparison() and
// balanced() all take their symbol from here.
QString operatorSql(ast::Operator op)
{
    switch (op) {
    case ast::Operator::Or: return QStringLiteral("OR");
    case ast::Operator::And: return QStringLiteral("AND");
    case ast::Operator::Equal: return QStringLiteral("=");
    case ast::Operator::NotEqual: return QStringLiteral("<>");
    case ast::Operator::Less: return QStringLiteral("<");
    case ast::Operator::LessEqual: return QStringLiteral("<=");
    case ast::Operator::Greater: return QStringLiteral(">");
    case ast::Operator::GreaterEqual: return QStringLiteral(">=");
    default: return {};
    }
}

// Operators whose dialect meaning SQLite lacks are registered functions: & treats Null
// as empty text, + and - add days to dates, \ and Mod round their operands first, * and /
// refuse text that is no number, / by zero fails, and whole numbers never wrap.
QString functionOf(ast::Operator op)
{
    switch (op) {
    case ast::Operator::Multiply: return QStringLiteral("tv_multiply");
    case ast::Operator::Divide: return QStringLiteral("tv_divide");
    case ast::Operator::Concat: return QStringLiteral("tv_concat");
    case ast::Operator::Add: return QStringLiteral("tv_add");
    case ast::Operator::Subtract: return QStringLiteral("tv_subtract");
    case ast::Operator::IntegerDivide: return QStringLiteral("tv_intdiv");
    case ast::Operator::Modulo: return QStringLiteral("tv_mod");
    case ast::Operator::Power: return QStringLiteral("tv_power");
    default: return {};
    }
}

// An aggregate over a row group put together from its parts, one per group of the row
// group's rows (see SqlitePrinter::overRowGroup_); none for an aggregate that cannot be.
std::optional<QString> overRowGroup(const BuiltInFunction& function, const QStringList& arguments)
{
    const QString part = function.print(arguments);
    const QString over = QStringLiteral(" OVER tv_group");
    // A count is added up, not counted again: parts of 2 and 3 rows give sum(count(x)) = 5, where
    // a count of the parts would give 2.
    if (function.name == QLatin1String("Count") || function.name == QLatin1String("Sum"))
        return QStringLiteral("sum(%1)").arg(part) + over;
    if (function.name == QLatin1String("Min") || function.name == QLatin1String("Max"))
        return QStringLiteral("%1(%2)").arg(QString(function.sqliteName), part) + over;
    // Averages of parts cannot be averaged, so sums and counts are combined: a part with 10 and a
    // part with 20, 20, 20 give 70 / 4 = 17.5, not 15. The cast keeps SQLite from dividing two
    // integers as whole numbers.
    if (function.name == QLatin1String("Avg"))
        return QStringLiteral("(CAST(sum(sum(%1))%2 AS REAL) / sum(count(%1))%2)").arg(arguments.front(), over);
    return std::nullopt;
}

} // namespace

QString literalSql(const QVariant& value, Dialect dialect)
{
    const bool server = dialect == Dialect::Postgres;
    // A variant may have a type and still hold no value; that prints as NULL too, not as a zero or
    // an empty text of its type.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return realSql(value.toDouble(), dialect);
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QString text = quoteText(value.typeId() == QMetaType::QDate ? runtime::CanonicalDateText(value.toDate())
                                                                         : runtime::CanonicalDateText(value.toDateTime()));
        return server ? QStringLiteral("TIMESTAMP ") + text : text;
    }
    case QMetaType::QByteArray: {
        // Hex digits need no escaping, so bytes of any value, quotes and zeros included, fit
        // between the quotes.
        const QString hex = QString::fromLatin1(value.toByteArray().toHex());
        return server ? QStringLiteral("'\\x%1'::bytea").arg(hex) : QStringLiteral("X'%1'").arg(hex);
    }
    default: return quoteText(value.toString());
    }
}

QString clause(const QString& keyword, const QString& body)
{
    // The leading space belongs to the clause, so callers join clauses without separators and an
    // absent one leaves no trace.
    return body.isEmpty() ? QString() : QStringLiteral(" %1 %2").arg(keyword, body);
}

SqlitePrinter::SqlitePrinter(const QStringList& parameters, const Options& options, const Catalog* catalog,
                             const QList<DeclaredParameter>& declared)
    : options_(options), catalog_(catalog)
{
    // Numbers are positions counted from 1, so the values must be bound in the order of this list.
    // Names that differ only in case share one entry, and a later one replaces the number of an
    // earlier one.
    for (qsizetype i = 0; i < parameters.size(); ++i)
        placeholders_.insert(parameters[i].toCaseFolded(), int(i) + 1);
    // A parameter whose declared type is not recognized gets no entry and is printed like an
    // undeclared one.
    for (const DeclaredParameter& parameter : declared)
        if (const std::optional<FieldShape> shape = shapeOfDeclaredType(parameter.typeName))
            declaredTypes_.insert(parameter.name.toCaseFolded(), shape->type);
}

QString SqlitePrinter::parameter(const QString& name) const
{
    // The name must be in the list given to the constructor: an unknown one yields 0, and
    // placeholder numbers start at 1.
    const int number = placeholders_.value(name.toCaseFolded());
    if (!server())
        return QStringLiteral("?%1").arg(number);
    // The server reads a declared parameter as its type (a date also from the text users
    // type); others take the type they are bound with.
    const auto declared = declaredTypes_.constFind(name.toCaseFolded());
    if (declared == declaredTypes_.constEnd())
        return QStringLiteral("$%1").arg(number);
    if (*declared == dbDate)
        return QStringLiteral("tv_todate($%1)").arg(number);
    return QStringLiteral("CAST($%1 AS %2)").arg(number).arg(serverValueType(*declared));
}

QString SqlitePrinter::list(const std::vector<ast::ExprPtr>& exprs, size_t from) const
{
    QStringList printed;
    for (size_t i = from; i < exprs.size(); ++i)
        printed << expression(*exprs[i]);
    return printed.join(QStringLiteral(", "));
}

namespace {

bool isLogical(ast::Operator op)
{
    return op == ast::Operator::Or || op == ast::Operator::And || op == ast::Operator::Xor || op == ast::Operator::Not;
}

bool isComparison(ast::Operator op)
{
    switch (op) {
    case ast::Operator::Equal:
    case ast::Operator::NotEqual:
    case ast::Operator::Less:
    case ast::Operator::LessEqual:
    case ast::Operator::Greater:
    case ast::Operator::GreaterEqual: return true;
    default: return false;
    }
}

// Tells which nodes print as an SQL condition. expression() and condition() both rely on it, so a
// new kind of node that value() prints as a condition must be added here, or the server gets a
// boolean where it expects a number. Names, calls and scalar subqueries count as values, whatever
// they hold.
bool isTruthValue(const ast::Expr& expr)
{
    using Kind = ast::Expr::Kind;
    switch (expr.kind) {
    case Kind::Like:
    case Kind::Between:
    case Kind::InList:
    case Kind::InSelect:
    case Kind::IsNull:
    case Kind::Exists: return true;
    case Kind::Unary: return expr.op == ast::Operator::Not;
    case Kind::Binary: return (isLogical(expr.op) && expr.op != ast::Operator::Not) || isComparison(expr.op);
    default: return false;
    }
}

// An unknown type is not a date, so compared() still converts such an operand when the other side
// is one.
bool isDate(const ast::Expr& expr) { return expr.type == dbDate; }

// The terms of a chain of one operator (a And b And c ...) in their order, gathered
// without recursion: a chain may be as long as the statement.
std::vector<const ast::Expr*> chainTerms(const ast::Expr& chain)
{
    std::vector<const ast::Expr*> terms;
    std::vector<const ast::Expr*> pending{&chain};
    while (!pending.empty()) {
        const ast::Expr* expr = pending.back();
        pending.pop_back();
        if (expr->kind == ast::Expr::Kind::Binary && expr->op == chain.op) {
            // The right operand goes on the stack first, so the left one comes off first. For (a
            // And b) And c the stack yields a, b, c. A nested node with another operator ends the
            // descent: a And (b Or c) has two terms.
            pending.push_back(expr->operands[1].get());
            pending.push_back(expr->operands[0].get());
        } else {
            terms.push_back(expr);
        }
    }
    return terms;
}

} // namespace

// And and Or are associative, so a chain of either is printed as a balanced tree: SQLite
// reads it with little nesting however many terms it has.
QString SqlitePrinter::balanced(const std::vector<const ast::Expr*>& terms, size_t from, size_t to, const QString& op) const
{
    // The range must not be empty, as an empty one would never reach this end; a chain has at
    // least two terms.
    if (to - from == 1)
        return condition(*terms[from]);
    // The left half takes the odd term: five terms split into three and two. Both halves are
    // non-empty from two terms up, and a thousand terms nest only ten deep.
    const size_t middle = from + (to - from + 1) / 2;
    // The texts go in through one arg() call. A printed operand may hold a literal with %1 in it,
    // which a further arg() would take for a place to fill.
    return QStringLiteral("(%1 %2 %3)").arg(balanced(terms, from, middle, op), op, balanced(terms, middle, to, op));
}

bool mayBeText(const ast::Expr& expr)
{
    // An unknown type counts as text because only the running statement can tell. For SQLite this
    // costs nothing when the value is a number, as a collation affects only the comparison of
    // texts.
    return !expr.type || *expr.type == dbText || *expr.type == dbMemo;
}

QString SqlitePrinter::collated(const QString& printed, const ast::Expr& expr) const
{
    // The server's columns (and the result columns named by an alias) carry the collation.
    const bool named = expr.kind == ast::Expr::Kind::Name && expr.role != ast::NameRole::Parameter;
    // PostgreSQL refuses COLLATE on a type that has no collation, so there an unknown type gets
    // none; SQLite accepts it on any value.
    const bool text = server() ? (expr.type == dbText || expr.type == dbMemo) && !named : mayBeText(expr);
    return text ? QStringLiteral("%1 COLLATE %2").arg(printed, server() ? quoteIdentifier(QLatin1String(TextCollation))
                                                                          : QLatin1String(TextCollation))
                : printed;
}

QString SqlitePrinter::compared(const ast::Expr& expr, const ast::Expr& other) const
{
    // Only the side that is not a date changes, and only when the other is one. Two dates, or two
    // operands without a date, print as they are.
    if (!isDate(other) || isDate(expr))
        return expression(expr);
    // What the operand holds is known only when the statement runs, so the conversion is left to a
    // function in the SQL.
    if (expr.kind != ast::Expr::Kind::Literal)
        return QStringLiteral("tv_asdate(%1)").arg(expression(expr));
    // A literal is converted while printing, so the statement compares with a constant. Text that
    // cannot be parsed as a date falls through and is printed unchanged.
    switch (expr.value.typeId()) {
    case QMetaType::QString:
        if (const std::optional<QDateTime> date = runtime::ParseDate(expr.value.toString()))
            return literal(*date);
        break;
    case QMetaType::LongLong:
    case QMetaType::Double:
        // A number compared with a date is taken as a day number, with its fraction kept.
        return literal(values::fromDayNumber(expr.value.toDouble()));
    default:
        break;
    }
    return expression(expr);
}

// Both sides are read as dates when one is a date; text compares through the collation.
QString SqlitePrinter::comparison(const ast::Expr& expr) const
{
    const ast::Expr& left = *expr.operands[0];
    const ast::Expr& right = *expr.operands[1];
    // Each side is printed with the other in view, since either may be the date that the other has
    // to follow.
    const QString text = QStringLiteral("%1 %2 %3").arg(compared(left, right), operatorSql(expr.op), compared(right, left));
    // The collation is appended to the whole text and so binds to the right operand, which ends
    // it; one operand with a collation settles the comparison. If either side is surely not text,
    // none is added.
    return QStringLiteral("(%1)").arg(mayBeText(left) && mayBeText(right) ? collated(text, right) : text);
}

QString SqlitePrinter::expression(const ast::Expr& expr) const
{
    // For x Is Null this wraps ("x" IS NULL) into a number, while condition() returns the same
    // text bare.
    return isTruthValue(expr) ? truthValue(condition(expr)) : value(expr);
}

QString SqlitePrinter::condition(const ast::Expr& expr) const
{
    // The mirror of expression(): here it is the plain value, such as a number column, that must
    // be turned into a test.
    return isTruthValue(expr) ? value(expr) : tested(expr);
}

QString SqlitePrinter::value(const ast::Expr& expr) const
{
    using Kind = ast::Expr::Kind;
    // Each node being printed counts against MaxPrintedNesting. A chain of And or Or counts once,
    // not once per term, because balanced() walks its terms without coming back here for the inner
    // links.
    const NestingScope level(depth_, 1, MaxPrintedNesting);
    // The operands of And, Or, Xor and Not are tested; all others are values.
    const auto operand = [&](size_t i) {
        // The kind is checked along with op, which has a meaning only for unary and binary nodes.
        return isLogical(expr.op) && (expr.kind == Kind::Unary || expr.kind == Kind::Binary)
            ? condition(*expr.operands[i]) : expression(*expr.operands[i]);
    };
    const QString notText = expr.negated ? QStringLiteral("NOT ") : QString();
    switch (expr.kind) {
    case Kind::Literal:
        return literal(expr.value);
    case Kind::Name:
        switch (expr.role) {
        case ast::NameRole::Parameter: return parameter(expr.name);
        case ast::NameRole::Alias:
            // The aliased expression is printed in place of the name, because SQL does not accept
            // an alias in places such as a server's WHERE. The parentheses keep it one operand of
            // whatever surrounds it.
            return QStringLiteral("(%1)").arg(expr.aliased ? expression(*expr.aliased) : expr.aliasSql);
        default: {
            // A written qualifier wins. Otherwise the column's source is added only when
            // qualifyColumns_ asks for it, which keeps a name shared by joined tables unambiguous.
            const QString qualifier = expr.qualifier.isEmpty() && qualifyColumns_ ? expr.source : expr.qualifier;
            return qualifier.isEmpty() ? quoteIdentifier(expr.name)
                                       : quoteIdentifier(qualifier) + u'.' + quoteIdentifier(expr.name);
        }
        }
    case Kind::Star:
        return expr.qualifier.isEmpty() ? QStringLiteral("*") : quoteIdentifier(expr.qualifier) + QStringLiteral(".*");
    case Kind::Unary:
        if (expr.op == ast::Operator::Not)
            return QStringLiteral("(NOT %1)").arg(operand(0));
        if (server())
            return QStringLiteral("(- %1)").arg(serverNumber(*expr.operands[0]));
        // A value that may be text is negated as a number, or refused.
        return mayBeText(*expr.operands[0]) ? QStringLiteral("tv_subtract(0, %1)").arg(operand(0))
                                            : QStringLiteral("(- %1)").arg(operand(0));
    case Kind::Binary:
        switch (expr.op) {
        case ast::Operator::Xor:
            // SQLite operands may be any numbers, so each is first reduced to 0 or 1: 2 Xor -1
            // becomes 1 <> 1, which is false, while 2 <> -1 would be true. On the server they are
            // booleans already.
            return server() ? QStringLiteral("(%1 <> %2)").arg(operand(0), operand(1))
                            : QStringLiteral("((%1 <> 0) <> (%2 <> 0))").arg(operand(0), operand(1));
        case ast::Operator::And:
        case ast::Operator::Or: {
            const std::vector<const ast::Expr*> terms = chainTerms(expr);
            return balanced(terms, 0, terms.size(), operatorSql(expr.op));
        }
        default:
            // Comparisons are taken out before the server's arithmetic, so both dialects share the
            // date and collation rules of comparison().
            if (isComparison(expr.op))
                return comparison(expr);
            if (server())
                return serverArithmetic(expr);
            if (const QString function = functionOf(expr.op); !function.isEmpty())
                return QStringLiteral("%1(%2, %3)").arg(function, operand(0), operand(1));
            return QStringLiteral("(%1 %2 %3)").arg(operand(0), operatorSql(expr.op), operand(1));
        }
    case Kind::Like:
        if (server())
            return serverLike(expr);
        return QStringLiteral("(%1tv_like(%2, %3))").arg(notText, operand(0), operand(1));
    case Kind::Between: {
        const ast::Expr& value = *expr.operands[0];
        const ast::Expr& low = *expr.operands[1];
        const ast::Expr& high = *expr.operands[2];
        // A bound that is a date makes the tested value read as a date. When neither is one,
        // compared() gets the upper bound and leaves the value alone.
        const ast::Expr& date = isDate(low) ? low : high;
        QString tested = compared(value, date);
        // The collation goes on the tested value, where it governs the comparison with both
        // bounds.
        if (mayBeText(value) && (mayBeText(low) || mayBeText(high)))
            tested = collated(tested, value);
        return QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(tested, notText, compared(low, value), compared(high, value));
    }
    case Kind::InList: {
        const ast::Expr& value = *expr.operands[0];
        QStringList members;
        bool textMember = false;
        // Operand 0 is the tested value, so the members start at 1. Each is converted towards that
        // value, which is printed once for the whole list.
        for (size_t i = 1; i < expr.operands.size(); ++i) {
            members << compared(*expr.operands[i], value);
            textMember = textMember || mayBeText(*expr.operands[i]);
        }
        // SQLite's IN compares by the collation of its left side, so one possible text member is
        // enough to put it there.
        const QString tested = textMember ? collated(expression(value), value) : expression(value);
        return QStringLiteral("(%1 %2IN (%3))").arg(tested, notText, members.join(QStringLiteral(", ")));
    }
    case Kind::InSelect:
        return QStringLiteral("(%1 %2IN (%3))").arg(collated(operand(0), *expr.operands[0]), notText, select(*expr.select));
    case Kind::IsNull:
        return QStringLiteral("(%1 IS %2NULL)").arg(operand(0), notText);
    case Kind::Exists:
        return QStringLiteral("EXISTS (%1)").arg(select(*expr.select));
    case Kind::Subquery:
        return QStringLiteral("(%1)").arg(select(*expr.select));
    case Kind::Call:
        return call(expr);
    }
    return {};
}

QString SqlitePrinter::call(const ast::Expr& call) const
{
    const BuiltInFunction* function = findBuiltInFunction(call.name);
    if (!function)
        throw SyntaxError(syntax::UndefinedFunction,
                          QStringLiteral("Undefined function '%1' in expression.").arg(call.name));
    // The star stands for one argument, so Count(*) passes the check of the argument count below.
    const int count = call.star ? 1 : int(call.operands.size());
    if (call.star && function->name != QLatin1String("Count"))
        throw SyntaxError(syntax::InExpression,
                          QStringLiteral("Only Count accepts * as its argument, not %1.").arg(call.name));
    if (count < function->minArguments || count > function->maxArguments)
        throw SyntaxError(syntax::InExpression,
                          QStringLiteral("Wrong number of arguments used with function '%1' in query expression.")
                              .arg(call.name));
    QStringList arguments;
    if (call.star)
        arguments << QStringLiteral("*");
    // Only the first argument can be a test, and the list is empty only while that one is printed.
    // The others are values, so a comparison among them becomes a number.
    for (const ast::ExprPtr& argument : call.operands)
        arguments << (arguments.isEmpty() && function->testsFirst ? condition(*argument) : expression(*argument));
    // The least and greatest text are found as text compares.
    if ((function->name == QLatin1String("Min") || function->name == QLatin1String("Max")) && !call.operands.empty())
        arguments[0] = collated(arguments[0], *call.operands[0]);
    if (server())
        return serverCall(call, arguments);
    // A function that is no aggregate needs no change within a row group: aggregates among its
    // arguments were already put together when those were printed.
    if (!function->aggregate || !overRowGroup_)
        return function->print(arguments);
    const std::optional<QString> whole = overRowGroup(*function, arguments);
    // The flag is only raised here, so one failing aggregate marks all that is printed until it is
    // reset. The text returned then covers a single part, not the row group.
    partsFailed_ = partsFailed_ || !whole;
    return whole.value_or(function->print(arguments));
}

bool hasAggregate(const ast::Expr& expr)
{
    if (expr.kind == ast::Expr::Kind::Call) {
        const BuiltInFunction* function = findBuiltInFunction(expr.name);
        if (function && function->aggregate)
            return true;
    }
    // An alias is followed to its expression, as a sum may hide behind a name; one without an
    // expression counts as having no aggregate.
    if (expr.kind == ast::Expr::Kind::Name && expr.role == ast::NameRole::Alias)
        return expr.aliased && hasAggregate(*expr.aliased);
    // A subquery hangs on the node's select, not among its operands, so its aggregates are not
    // found here. An unknown function is searched like any other node; call() is what refuses it.
    return std::any_of(expr.operands.begin(), expr.operands.end(),
                       [](const ast::ExprPtr& operand) { return hasAggregate(*operand); });
}

} // namespace engine::sql
