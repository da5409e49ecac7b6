#include "platform/engine/sql/SqlitePrinter.h"

#include <QScopeGuard>

#include <functional>
#include <utility>

namespace engine::sql {

namespace {

bool hasRightJoin(const ast::TableSource& source)
{
    return source.kind == ast::TableSource::Kind::Join
        && (source.join == ast::JoinType::Right || hasRightJoin(*source.left) || hasRightJoin(*source.right));
}

// The quoted qualifier of every source in written order; false when one has none.
bool qualifiers(const ast::TableSource& source, QStringList& out)
{
    switch (source.kind) {
    case ast::TableSource::Kind::Join:
        return qualifiers(*source.left, out) && qualifiers(*source.right, out);
    case ast::TableSource::Kind::Subquery:
        if (source.alias.isEmpty())
            return false;
        out << quoteIdentifier(source.alias);
        return true;
    case ast::TableSource::Kind::Table:
        out << quoteIdentifier(source.alias.isEmpty() ? source.name : source.alias);
        return true;
    }
    return false;
}

const ast::TableSource& leftmost(const ast::TableSource& source)
{
    return source.kind == ast::TableSource::Kind::Join ? leftmost(*source.left) : source;
}

void leavesOf(const ast::TableSource& source, std::vector<const ast::TableSource*>& leaves)
{
    if (source.kind == ast::TableSource::Kind::Join) {
        leavesOf(*source.left, leaves);
        leavesOf(*source.right, leaves);
    } else {
        leaves.push_back(&source);
    }
}

// The qualifiers of the sources whose columns the expression reads, outside subqueries.
void sourcesRead(const ast::Expr& expr, QStringList& qualifiers)
{
    if (expr.kind == ast::Expr::Kind::Name && expr.role == ast::NameRole::Column) {
        const QString qualifier = expr.qualifier.isEmpty() ? expr.source : expr.qualifier;
        if (!qualifiers.contains(qualifier, Qt::CaseInsensitive))
            qualifiers << qualifier;
    }
    if (expr.kind == ast::Expr::Kind::Name && expr.role == ast::NameRole::Alias)
        sourcesRead(*expr.aliased, qualifiers);
    for (const ast::ExprPtr& operand : expr.operands)
        sourcesRead(*operand, qualifiers);
}

bool hasStar(const ast::SelectCore& core)
{
    return std::any_of(core.items.begin(), core.items.end(),
                       [](const ast::SelectItem& item) { return item.expr->kind == ast::Expr::Kind::Star; });
}

bool isLiteral(const ast::SelectItem& item) { return item.expr->kind == ast::Expr::Kind::Literal; }

bool aggregates(const ast::SelectCore& core)
{
    return !core.groupBy.empty() || core.having
        || std::any_of(core.items.begin(), core.items.end(),
                       [](const ast::SelectItem& item) { return hasAggregate(*item.expr); });
}

} // namespace

// A DISTINCT of plain items is a GROUP BY of them, which compares text as the dialect does.
// Literals are left out of it (there a number names a column by its position); they are
// the same in every row anyway.
bool SqlitePrinter::distinctByGroups(const ast::SelectCore& core) const
{
    return core.distinct && !hasStar(core) && !aggregates(core)
        && !std::all_of(core.items.begin(), core.items.end(), isLiteral);
}

// One row per record of the tables whose fields are selected: grouped by their row keys.
// Nothing to do when the fields come from every table, or from a subquery.
QString SqlitePrinter::distinctRowKeys(const ast::SelectCore& core) const
{
    if (!core.distinctRow || core.distinct || aggregates(core))
        return {};
    std::vector<const ast::TableSource*> leaves;
    for (const ast::TableSourcePtr& source : core.from)
        leavesOf(*source, leaves);
    QStringList selected;
    for (const ast::SelectItem& item : core.items) {
        if (item.expr->kind == ast::Expr::Kind::Star && item.expr->qualifier.isEmpty())
            return {};
        if (item.expr->kind == ast::Expr::Kind::Star)
            selected << item.expr->qualifier;
        else
            sourcesRead(*item.expr, selected);
    }
    QStringList keys, shown;
    for (const ast::TableSource* leaf : leaves) {
        const QString qualifier = leaf->alias.isEmpty() ? leaf->name : leaf->alias;
        if (!selected.contains(qualifier, Qt::CaseInsensitive))
            continue;
        if (leaf->kind != ast::TableSource::Kind::Table)
            return {};
        keys << rowKey(quoteIdentifier(qualifier));
        for (const ast::SelectItem& item : core.items)
            if (item.expr->kind == ast::Expr::Kind::Star && item.expr->qualifier.compare(qualifier, Qt::CaseInsensitive) == 0
                && catalog_)
                for (const QString& column : catalog_->tableColumns(leaf->name).value_or(QStringList()))
                    shown << quoteIdentifier(qualifier) + u'.' + quoteIdentifier(column);
    }
    if (keys.size() >= qsizetype(leaves.size()))
        return {};
    // The server groups only by what the select list shows or what it follows from: the
    // row keys, and with them the selected columns.
    if (server())
        for (const ast::SelectItem& item : core.items)
            if (item.expr->kind != ast::Expr::Kind::Star)
                shown << expression(*item.expr);
    return (server() ? keys + shown : keys).join(QStringLiteral(", "));
}

QString SqlitePrinter::groupBy(const ast::SelectCore& core) const
{
    QStringList printed;
    // The server groups text by its collation, which its columns carry and what is
    // computed from them inherits; a collation written here would make the group
    // expressions differ from the select list's.
    const auto grouped = [&](const ast::Expr& expr) { return server() ? expression(expr) : collated(expression(expr), expr); };
    for (const ast::ExprPtr& group : core.groupBy)
        printed << grouped(*group);
    if (distinctByGroups(core))
        for (const ast::SelectItem& item : core.items)
            if (!isLiteral(item))
                printed << grouped(*item.expr);
    if (printed.isEmpty())
        return distinctRowKeys(core);
    return printed.join(QStringLiteral(", "));
}

QString SqlitePrinter::clauses(const ast::SelectCore& core) const
{
    return clause(QStringLiteral("FROM"), from(core.from))
        + clause(QStringLiteral("WHERE"), core.where ? condition(*core.where) : QString())
        + clause(QStringLiteral("GROUP BY"), groupBy(core))
        + clause(QStringLiteral("HAVING"), core.having ? condition(*core.having) : QString());
}

// TOP n takes the rows that rank among the first n in the order, ties included; TOP n
// PERCENT that part of all rows, rounded up.
QString SqlitePrinter::limit(const ast::SelectCore& core, const std::vector<ast::OrderItem>& order) const
{
    if (!core.top)
        return {};
    const QString count = QString::number(*core.top);
    const bool ranked = !order.empty() && !(core.distinct && !distinctByGroups(core));
    if (!ranked && !core.topPercent)
        return count;
    QStringList keys;
    for (const ast::OrderItem& item : order)
        keys << collated(expression(*item.expr), *item.expr) + direction(item.descending);
    const QString rank = ranked ? QStringLiteral("rank() OVER (ORDER BY %1)").arg(keys.join(QStringLiteral(", ")))
                                : QStringLiteral("row_number() OVER ()");
    const QString bound = core.topPercent ? QStringLiteral("(tv_rows * %1 + 99) / 100").arg(count) : count;
    const QString rows = core.distinct && !distinctByGroups(core)
        ? QStringLiteral("SELECT %1 AS tv_rank, count(*) OVER () AS tv_rows FROM (%2) AS tv_distinct").arg(rank, this->core(core))
        : QStringLiteral("SELECT %1 AS tv_rank, count(*) OVER () AS tv_rows%2").arg(rank, clauses(core));
    return QStringLiteral("(SELECT count(*) FROM (%1) AS tv_ranked WHERE tv_rank <= %2)").arg(rows, bound);
}

QString SqlitePrinter::select(const ast::Select& select) const
{
    // A subquery's aggregates are its own.
    const bool overRowGroup = std::exchange(overRowGroup_, false);
    const auto restore = qScopeGuard([&] { overRowGroup_ = overRowGroup; });
    QString text;
    for (size_t i = 0; i < select.cores.size(); ++i) {
        const ast::SelectCore& part = select.cores[i];
        if (i > 0)
            text += select.unionAll[i - 1] ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
        // TOP limits its own part of a UNION; SQLite's LIMIT would limit the whole.
        if (part.top && select.cores.size() > 1)
            text += QStringLiteral("SELECT * FROM (%1 LIMIT %2) AS tv_part").arg(core(part), limit(part, {}));
        else
            text += core(part);
    }
    // The ORDER BY of a UNION names its result columns, and may only name them.
    text += clause(QStringLiteral("ORDER BY"), orderBy(select.orderBy, false, select.cores.size() > 1));
    if (select.cores.size() != 1 || !select.cores.front().top)
        return text;
    // The server takes the rows tied with the last itself.
    const ast::SelectCore& only = select.cores.front();
    if (server() && !only.topPercent && !select.orderBy.empty() && !(only.distinct && !distinctByGroups(only)))
        return text + QStringLiteral(" FETCH FIRST %1 ROWS WITH TIES").arg(*only.top);
    return text + QStringLiteral(" LIMIT %1").arg(limit(only, select.orderBy));
}

QString SqlitePrinter::core(const ast::SelectCore& core) const
{
    const bool distinct = core.distinct && !distinctByGroups(core);
    return QStringLiteral("SELECT ") + (distinct ? QStringLiteral("DISTINCT ") : QString()) + items(core) + clauses(core);
}

QString SqlitePrinter::items(const ast::SelectCore& core) const
{
    // A RIGHT JOIN is printed with its sides swapped; a bare * then names the sources in
    // their written order, so the columns keep theirs.
    QStringList starred;
    bool expandStar = std::any_of(core.from.begin(), core.from.end(),
                                  [](const ast::TableSourcePtr& source) { return hasRightJoin(*source); });
    for (const ast::TableSourcePtr& source : core.from)
        expandStar = expandStar && qualifiers(*source, starred);

    QStringList printed;
    for (const ast::SelectItem& item : core.items) {
        const ast::Expr& expr = *item.expr;
        if (expr.kind == ast::Expr::Kind::Star && expr.qualifier.isEmpty() && expandStar) {
            for (const QString& qualifier : starred)
                printed << qualifier + QStringLiteral(".*");
            continue;
        }
        QString text = expression(expr);
        if (!item.alias.isEmpty())
            text += QStringLiteral(" AS ") + quoteIdentifier(item.alias);
        printed << text;
    }
    return printed.join(QStringLiteral(", "));
}

QString SqlitePrinter::from(const std::vector<ast::TableSourcePtr>& sources, bool withLookups) const
{
    QStringList printed;
    for (const ast::TableSourcePtr& source : sources)
        printed << this->source(*source, withLookups);
    return printed.join(QStringLiteral(", "));
}

QString SqlitePrinter::source(const ast::TableSource& source, bool withLookups) const
{
    const QString alias = source.alias.isEmpty() ? QString() : QStringLiteral(" AS ") + quoteIdentifier(source.alias);
    if (&source == keyedCopy_)
        return QStringLiteral("(SELECT %1 AS tv_key, * FROM %2) AS %3")
            .arg(rowKey(), quoteIdentifier(source.name), quoteIdentifier(source.alias.isEmpty() ? source.name : source.alias));
    switch (source.kind) {
    case ast::TableSource::Kind::Table:
        return quoteIdentifier(source.name) + alias;
    case ast::TableSource::Kind::Subquery:
        // The server names every subquery of a FROM.
        return QStringLiteral("(%1)").arg(select(*source.select))
            + (alias.isEmpty() && server() ? QStringLiteral(" AS tv_subquery") : alias);
    case ast::TableSource::Kind::Join:
        break;
    }
    if (source.lookup && !withLookups)
        return this->source(*source.left, false);
    // SQLite has no RIGHT JOIN: A RIGHT JOIN B is B LEFT JOIN A.
    const bool swap = source.join == ast::JoinType::Right;
    const ast::TableSource& left = swap ? *source.right : *source.left;
    const ast::TableSource& right = swap ? *source.left : *source.right;
    // Joins are left-associative, so only a join on the right needs parentheses.
    const QString rightText = right.kind == ast::TableSource::Kind::Join
        ? QStringLiteral("(%1)").arg(this->source(right, withLookups)) : this->source(right, withLookups);
    return QStringLiteral("%1 %2 %3 ON %4")
        .arg(this->source(left, withLookups),
             source.join == ast::JoinType::Inner ? QStringLiteral("INNER JOIN") : QStringLiteral("LEFT JOIN"),
             rightText, condition(*source.on));
}

QString SqlitePrinter::orderBy(const std::vector<ast::OrderItem>& items, bool reversed, bool resultColumns) const
{
    QStringList printed;
    for (const ast::OrderItem& item : items) {
        const ast::Expr& expr = *item.expr;
        // An alias is named, so the ORDER BY of a UNION still matches a result column.
        const bool alias = expr.kind == ast::Expr::Kind::Name && expr.role == ast::NameRole::Alias;
        const QString text = alias ? collated(quoteIdentifier(expr.name), expr)
            : resultColumns        ? collated(expression(expr), expr)
                                   : ordered(expr);
        printed << text + direction(item.descending != reversed);
    }
    return printed.join(QStringLiteral(", "));
}

SelectParts SqlitePrinter::parts(const ast::Select& select) const
{
    SelectParts parts;
    if (select.cores.size() > 1) {
        parts.compound = true;
        return parts;
    }
    const ast::SelectCore& core = select.cores.front();
    parts.distinct = core.distinct && !distinctByGroups(core);
    parts.groupBy = groupBy(core);
    parts.aggregate = aggregates(core) || !parts.groupBy.isEmpty();
    parts.columns = items(core);
    parts.from = from(core.from);
    parts.where = core.where ? condition(*core.where) : QString();
    parts.having = core.having ? condition(*core.having) : QString();
    parts.orderBy = orderBy(select.orderBy);
    parts.reversedOrderBy = orderBy(select.orderBy, true);
    parts.limit = limit(core, select.orderBy);
    for (const ast::SelectItem& item : core.items)
        if (!item.alias.isEmpty())
            parts.aliases.append({item.alias, expression(*item.expr)});
    if (!core.from.empty()) {
        const ast::TableSource& base = leftmost(*core.from.front());
        if (base.kind == ast::TableSource::Kind::Table) {
            parts.baseTable = base.name;
            parts.baseQualifier = quoteIdentifier(base.alias.isEmpty() ? base.name : base.alias);
            // ctid names a row only within one statement; a row read again is found by its key.
            if (!server())
                parts.rowKey << rowKey(parts.baseQualifier);
            else if (catalog_)
                for (const QString& column : catalog_->primaryKey(base.name))
                    parts.rowKey << parts.baseQualifier + u'.' + quoteIdentifier(column);
        }
        const std::function<bool(const ast::TableSource&)> hasLookup = [&](const ast::TableSource& source) {
            return source.kind == ast::TableSource::Kind::Join
                && (source.lookup || hasLookup(*source.left) || hasLookup(*source.right));
        };
        if (std::any_of(core.from.begin(), core.from.end(), [&](const ast::TableSourcePtr& s) { return hasLookup(*s); }))
            parts.keyFrom = from(core.from, false);
    }
    return parts;
}

} // namespace engine::sql
