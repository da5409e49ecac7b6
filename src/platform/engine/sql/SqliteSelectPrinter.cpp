#include "platform/engine/sql/SqlitePrinter.h"

#include <functional>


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

} // namespace

QString SqlitePrinter::select(const ast::Select& select) const
{
    QString text;
    for (size_t i = 0; i < select.cores.size(); ++i) {
        const ast::SelectCore& part = select.cores[i];
        if (i > 0)
            text += select.unionAll[i - 1] ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
        // TOP limits its own part of a UNION; SQLite's LIMIT would limit the whole.
        if (part.top && select.cores.size() > 1)
            text += QStringLiteral("SELECT * FROM (%1 LIMIT %2)").arg(core(part), QString::number(*part.top));
        else
            text += core(part);
    }
    text += clause(QStringLiteral("ORDER BY"), orderBy(select.orderBy));
    if (select.cores.size() == 1 && select.cores.front().top)
        text += QStringLiteral(" LIMIT %1").arg(*select.cores.front().top);
    return text;
}

QString SqlitePrinter::core(const ast::SelectCore& core) const
{
    return QStringLiteral("SELECT ") + (core.distinct ? QStringLiteral("DISTINCT ") : QString()) + items(core)
        + clause(QStringLiteral("FROM"), from(core.from))
        + clause(QStringLiteral("WHERE"), core.where ? condition(*core.where) : QString())
        + clause(QStringLiteral("GROUP BY"), list(core.groupBy))
        + clause(QStringLiteral("HAVING"), core.having ? condition(*core.having) : QString());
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
    switch (source.kind) {
    case ast::TableSource::Kind::Table:
        return quoteIdentifier(source.name) + alias;
    case ast::TableSource::Kind::Subquery:
        return QStringLiteral("(%1)").arg(select(*source.select)) + alias;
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

QString SqlitePrinter::orderBy(const std::vector<ast::OrderItem>& items, bool reversed) const
{
    QStringList printed;
    for (const ast::OrderItem& item : items) {
        const ast::Expr& expr = *item.expr;
        // An alias is named, so the ORDER BY of a UNION still matches a result column.
        QString text = expr.kind == ast::Expr::Kind::Name && expr.role == ast::NameRole::Alias
            ? quoteIdentifier(expr.name) : expression(expr);
        if (item.descending != reversed)
            text += QStringLiteral(" DESC");
        printed << text;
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
    parts.distinct = core.distinct;
    parts.aggregate = !core.groupBy.empty() || core.having
        || std::any_of(core.items.begin(), core.items.end(),
                       [](const ast::SelectItem& item) { return hasAggregate(*item.expr); });
    parts.columns = items(core);
    parts.from = from(core.from);
    parts.where = core.where ? condition(*core.where) : QString();
    parts.groupBy = list(core.groupBy);
    parts.having = core.having ? condition(*core.having) : QString();
    parts.orderBy = orderBy(select.orderBy);
    parts.reversedOrderBy = orderBy(select.orderBy, true);
    parts.limit = core.top ? QString::number(*core.top) : QString();
    if (!core.from.empty()) {
        const ast::TableSource& base = leftmost(*core.from.front());
        if (base.kind == ast::TableSource::Kind::Table) {
            parts.baseTable = base.name;
            parts.baseQualifier = quoteIdentifier(base.alias.isEmpty() ? base.name : base.alias);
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
