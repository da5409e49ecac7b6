/*
 * Finds left joins that add at most one row to each row on their left and whose table the rest of
 * the query does not need for choosing or ordering rows. markLookups sets the lookup flag on such
 * joins, and lookupNames reads that flag, so it has to run afterwards. namesAny then tells whether
 * an expression uses one of the names collected. derivedColumnSources works apart from the flags
 * and lists the base table columns that computed output depends on. Column names are resolved
 * through the catalog, and doubt is settled on the cautious side.
 */
#include "platform/engine/sql/Lookups.h"

#include "platform/engine/sql/Functions.h"
#include "platform/engine/sql/Parser.h"
#include "platform/engine/sql/SqlitePrinter.h"

#include <functional>
#include <map>

namespace engine::sql {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A table or subquery of a FROM clause, with the columns the catalog knows of it.
struct Named {
    // Sources are told apart by address, so the tree must not be rebuilt or moved while a Named is
    // in use.
    const ast::TableSource* source = nullptr;
    QString qualifier;
    std::optional<QStringList> columns;   // nullopt for a subquery
};

void collect(const ast::TableSource& source, const Catalog& catalog, std::vector<Named>& out)
{
    switch (source.kind) {
    case ast::TableSource::Kind::Join:
        collect(*source.left, catalog, out);
        collect(*source.right, catalog, out);
        return;
    case ast::TableSource::Kind::Subquery:
        out.push_back({&source, source.alias, std::nullopt});
        return;
    case ast::TableSource::Kind::Table:
        // An alias hides the table name: after "Orders AS o" only the qualifier o matches.
        out.push_back({&source, source.alias.isEmpty() ? source.name : source.alias, catalog.tableColumns(source.name)});
        return;
    }
}

std::vector<Named> sourcesOf(const ast::SelectCore& core, const Catalog& catalog)
{
    std::vector<Named> sources;
    for (const ast::TableSourcePtr& from : core.from)
        collect(*from, catalog, sources);
    return sources;
}

// The test relies on the role of a name, so roles must be assigned before a tree comes here.
bool isColumn(const ast::Expr& expr) { return expr.kind == ast::Expr::Kind::Name && expr.role == ast::NameRole::Column; }

// The source a column name stands for; nullptr when none of `sources` is it for certain.
const Named* sourceOf(const ast::Expr& column, const std::vector<Named>& sources)
{
    const Named* found = nullptr;
    for (const Named& source : sources) {
        // A qualified name is matched by its qualifier alone, without asking whether the column
        // exists. An unqualified one may belong to any source that lists the column or whose
        // columns are unknown, so a single subquery among the sources leaves unqualified names
        // unresolved.
        const bool matches = column.qualifier.isEmpty()
            ? (!source.columns || source.columns->contains(column.name, Qt::CaseInsensitive))
            : sameName(column.qualifier, source.qualifier);
        if (!matches)
            continue;
        if (found || (column.qualifier.isEmpty() && !source.columns))
            return nullptr;   // more than one, or one whose columns are unknown
        found = &source;
    }
    return found;
}

// Every column name of an expression, also those of its subqueries.
void eachColumn(const ast::Expr& expr, const std::function<void(const ast::Expr&)>& visit);

// Names inside a subquery reach the same visitor as outer ones, with no mark of their level. A
// visitor that resolves them against the outer sources may therefore find none, and has to treat
// that as doubt.
void eachColumn(const ast::Select& select, const std::function<void(const ast::Expr&)>& visit)
{
    const std::function<void(const ast::TableSource&)> source = [&](const ast::TableSource& s) {
        if (s.kind == ast::TableSource::Kind::Join) {
            source(*s.left);
            source(*s.right);
            eachColumn(*s.on, visit);
        } else if (s.select) {
            eachColumn(*s.select, visit);
        }
    };
    for (const ast::SelectCore& core : select.cores) {
        for (const ast::SelectItem& item : core.items)
            eachColumn(*item.expr, visit);
        for (const ast::TableSourcePtr& from : core.from)
            source(*from);
        for (const ast::Expr* part : {core.where.get(), core.having.get()})
            if (part)
                eachColumn(*part, visit);
        for (const ast::ExprPtr& group : core.groupBy)
            eachColumn(*group, visit);
    }
    for (const ast::OrderItem& item : select.orderBy)
        eachColumn(*item.expr, visit);
}

void eachColumn(const ast::Expr& expr, const std::function<void(const ast::Expr&)>& visit)
{
    if (isColumn(expr))
        visit(expr);
    // A name that refers to an alias stands for the aliased expression, so the columns are sought
    // there; otherwise an ORDER BY on an alias would hide the columns it uses.
    if (expr.kind == ast::Expr::Kind::Name && expr.role == ast::NameRole::Alias && expr.aliased)
        eachColumn(*expr.aliased, visit);
    for (const ast::ExprPtr& operand : expr.operands)
        eachColumn(*operand, visit);
    if (expr.select)
        eachColumn(*expr.select, visit);
}

// "a = b AND c = d" gives two parts. An OR stays one part, which isLookup refuses because it is no
// equation.
void conjuncts(const ast::Expr& expr, std::vector<const ast::Expr*>& out)
{
    if (expr.kind == ast::Expr::Kind::Binary && expr.op == ast::Operator::And) {
        conjuncts(*expr.operands[0], out);
        conjuncts(*expr.operands[1], out);
    } else {
        out.push_back(&expr);
    }
}

bool contains(const ast::TableSource& tree, const ast::TableSource* source)
{
    if (&tree == source)
        return true;
    return tree.kind == ast::TableSource::Kind::Join && (contains(*tree.left, source) || contains(*tree.right, source));
}

// Whether the join's condition equates every column of a unique key of its right table with
// a column, compared the same way, of a table on its left, and says nothing else. Text is
// compared through the dialect's collation: a key unique under another one is a lookup
// while `check` (a statement giving 1 when two keys are equal under the dialect's) finds
// no such keys.
bool isLookup(const ast::TableSource& join, const std::vector<Named>& sources, const Catalog& catalog, QString& check)
{
    // A left join keeps the rows of its left side, and a unique key on the right allows at most
    // one match, so the row count cannot change. Other join types can drop rows, and a subquery
    // has no key to look up.
    if (join.join != ast::JoinType::Left || join.right->kind != ast::TableSource::Kind::Table)
        return false;
    std::vector<const ast::Expr*> parts;
    conjuncts(*join.on, parts);
    QStringList equated, folded;
    for (const ast::Expr* part : parts) {
        if (part->kind != ast::Expr::Kind::Binary || part->op != ast::Operator::Equal
            || !isColumn(*part->operands[0]) || !isColumn(*part->operands[1]))
            return false;
        const ast::Expr* joinedColumn = part->operands[0].get();
        const ast::Expr* otherColumn = part->operands[1].get();
        const Named* joined = sourceOf(*joinedColumn, sources);
        const Named* other = sourceOf(*otherColumn, sources);
        // The equation may be written either way round; after the swap joinedColumn belongs to the
        // joined table, if one of the two does.
        if (joined && joined->source != join.right.get()) {
            std::swap(joinedColumn, otherColumn);
            std::swap(joined, other);
        }
        // The other column must come from a table already on the left of this join. An equation
        // between two columns of the joined table itself fails here, since it fixes no key value
        // from outside.
        if (!joined || !other || joined->source != join.right.get() || !other->columns
            || other->source->kind != ast::TableSource::Kind::Table || !contains(*join.left, other->source))
            return false;
        const std::optional<QString> keyComparison = catalog.columnComparison(joined->source->name, joinedColumn->name);
        // An unknown comparison on either side, or two different ones, rules the join out, because
        // uniqueness then says nothing sure about how many rows match.
        if (!keyComparison || keyComparison != catalog.columnComparison(other->source->name, otherColumn->name))
            return false;
        equated << joinedColumn->name;
        // The column may hold text and its own comparison is not the dialect's collation, so keys
        // the index holds distinct could be equal in the join. Such columns are remembered for the
        // check below.
        if (mayBeText(*joinedColumn) && mayBeText(*otherColumn)
            && !keyComparison->endsWith(u' ' + QString::fromLatin1(TextCollation), Qt::CaseInsensitive))
            folded << joinedColumn->name;
    }
    for (const QStringList& key : catalog.uniqueKeys(join.right->name)) {
        // The key must be covered completely: with a key of (A, B), equating A alone may match
        // many rows. Further equated columns do no harm, as they only narrow the match. The first
        // covered key decides.
        if (!std::all_of(key.begin(), key.end(),
                         [&](const QString& column) { return equated.contains(column, Qt::CaseInsensitive); }))
            continue;
        QStringList present, groups;
        bool needsCheck = false;
        for (const QString& column : key) {
            // A Null equals nothing in the join condition, so rows with a Null in the key cannot
            // match twice and must not be counted as duplicates.
            present << quoteIdentifier(column) + QStringLiteral(" IS NOT NULL");
            const bool fold = folded.contains(column, Qt::CaseInsensitive);
            needsCheck = needsCheck || fold;
            groups << quoteIdentifier(column) + (fold ? QStringLiteral(" COLLATE ") + QLatin1String(TextCollation) : QString());
        }
        // For keys 'ab' and 'AB', distinct in a case-sensitive index, grouping under tv_text puts
        // both in one group with a count of 2, and the statement gives 1. Without a folded column
        // the unique key is proof enough and the check stays empty.
        check = needsCheck ? QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2 GROUP BY %3 HAVING count(*) > 1)")
                                 .arg(quoteIdentifier(join.right->name), present.join(QStringLiteral(" AND ")),
                                      groups.join(QStringLiteral(", ")))
                           : QString();
        return true;
    }
    return false;
}

// Visits inner joins before the ones around them and does not enter subqueries. Source is a
// template parameter so that the same walk serves constant trees and those whose flags are being
// set.
template <typename Source, typename Visit>
void eachJoin(Source& source, const Visit& visit)
{
    if (source.kind != ast::TableSource::Kind::Join)
        return;
    eachJoin(*source.left, visit);
    eachJoin(*source.right, visit);
    visit(source);
}

} // namespace

// Marks joins of the first core, which must exist, and returns the statements that must give 0 for
// the marks to hold. An empty list can mean either that no join is marked or that no mark needs a
// check; the flags tell which. Columns named in the select items do not stop a join from being
// marked.
QStringList markLookups(ast::Select& select, const Catalog& catalog)
{
    ast::SelectCore& core = select.cores.front();
    const std::vector<Named> sources = sourcesOf(core, catalog);
    std::map<const ast::TableSource*, ast::TableSource*> lookupOf;   // joined table -> its join
    std::map<const ast::TableSource*, QString> checks;               // by join
    for (ast::TableSourcePtr& from : core.from)
        eachJoin(*from, [&](ast::TableSource& join) {
            // The flag is assigned in both cases, so a mark from an earlier run does not survive.
            join.lookup = isLookup(join, sources, catalog, checks[&join]);
            if (join.lookup)
                lookupOf[join.right.get()] = &join;
        });
    if (lookupOf.empty())
        return {};
    // The tables that the conditions, the order or a join that stays name stay too.
    bool changed = false;
    const auto keep = [&](const ast::Expr& column) {
        const Named* source = sourceOf(column, sources);
        for (auto& [table, lookup] : lookupOf) {
            // A name that cannot be resolved might belong to any of the joined tables, so it
            // clears all marks still set. Entries stay in the map; only their flags change.
            if (lookup->lookup && (!source || source->source == table)) {
                lookup->lookup = false;
                changed = true;
            }
        }
    };
    if (core.where)
        eachColumn(*core.where, keep);
    for (const ast::OrderItem& item : select.orderBy)
        eachColumn(*item.expr, keep);
    // A join that stays needs the tables its condition names, which may in turn keep further
    // joins. Take Orders joined to Customers, then to Regions through a Customers column, with
    // Regions in the WHERE: Regions stays, this loop finds Customers in its condition and keeps
    // it, and another pass finds nothing new. Flags only go from true to false, so the loop ends.
    do {
        changed = false;
        for (ast::TableSourcePtr& from : core.from)
            eachJoin(*from, [&](ast::TableSource& join) {
                if (!join.lookup)
                    eachColumn(*join.on, keep);
            });
    } while (changed);
    QStringList kept;
    // Checks of joins that lost their mark are left out, since their keys no longer matter.
    for (const auto& [table, join] : lookupOf)
        if (join->lookup && !checks[join].isEmpty())
            kept << checks[join];
    return kept;
}

// Appends to both lists without clearing them. They are not paired: qualifiers serve qualified
// names, columns serve bare ones.
void lookupNames(const ast::SelectCore& core, const Catalog& catalog, QStringList& qualifiers, QStringList& columns)
{
    for (const ast::TableSourcePtr& from : core.from)
        eachJoin(*from, [&](const ast::TableSource& join) {
            if (!join.lookup)
                return;
            const ast::TableSource& table = *join.right;
            qualifiers << (table.alias.isEmpty() ? table.name : table.alias);
            columns << catalog.tableColumns(table.name).value_or(QStringList());
        });
}

// The expression is parsed on its own and compared by name, not resolved against the sources. A
// bare column name that a lookup table shares with another table therefore counts as named, which
// errs towards true.
bool namesAny(const QString& expression, const QStringList& qualifiers, const QStringList& columns)
{
    const ast::ExprPtr expr = parseExpression(expression);
    bool named = false;
    const std::function<void(const ast::Expr&)> visit = [&](const ast::Expr& e) {
        if (e.kind == ast::Expr::Kind::Name || e.kind == ast::Expr::Kind::Star)
            named = named || (e.qualifier.isEmpty() ? columns.contains(e.name, Qt::CaseInsensitive)
                                                    : qualifiers.contains(e.qualifier, Qt::CaseInsensitive));
        for (const ast::ExprPtr& operand : e.operands)
            visit(*operand);
        if (e.select)
            named = true;   // a subquery may name anything
    };
    visit(*expr);
    return named;
}

QStringList derivedColumnSources(const ast::SelectCore& core, const QString& baseTable, const QString& baseQualifier,
                                 const Catalog& catalog)
{
    const std::vector<Named> sources = sourcesOf(core, catalog);
    const QStringList baseColumns = catalog.tableColumns(baseTable).value_or(QStringList());
    // Tables inside a subquery are not counted. A base table found only there gives 0 instances,
    // and then, as for a self-join, all its columns are returned.
    const auto instances = std::count_if(sources.begin(), sources.end(), [&](const Named& source) {
        return source.source->kind == ast::TableSource::Kind::Table && sameName(source.source->name, baseTable);
    });
    if (instances != 1)
        return baseColumns;   // the table joined to itself: its columns cannot be told apart
    QStringList named;
    const auto note = [&](const ast::Expr& column) {
        // A bare name counts as soon as the base table has such a column, even if a joined table
        // has one too; the list may hold too much rather than too little.
        const bool base = column.qualifier.isEmpty() ? baseColumns.contains(column.name, Qt::CaseInsensitive)
                                                     : sameName(column.qualifier, baseQualifier);
        if (base && !named.contains(column.name, Qt::CaseInsensitive))
            named << column.name;
    };
    for (const ast::SelectItem& item : core.items) {
        const ast::Expr& expr = *item.expr;
        if (expr.kind == ast::Expr::Kind::Star)
            continue;   // the base table's own columns, or joined ones read through the joins
        if (isColumn(expr)) {
            const Named* source = sourceOf(expr, sources);
            if (source && sameName(source->qualifier, baseQualifier))
                continue;   // a column of the base table itself
        }
        // For Price * Quantity over the base table this notes both columns. A plain column of a
        // joined table, written with its qualifier, adds nothing here; the join conditions below
        // supply what it depends on.
        eachColumn(expr, note);
    }
    const std::function<void(const ast::TableSource&)> joins = [&](const ast::TableSource& source) {
        if (source.kind != ast::TableSource::Kind::Join)
            return;
        joins(*source.left);
        joins(*source.right);
        // The columns in a join condition decide which joined row supplies its values, so a change
        // to one of them can change the output even when no computed item names it.
        eachColumn(*source.on, note);
    };
    for (const ast::TableSourcePtr& from : core.from)
        joins(*from);
    return named;
}

} // namespace engine::sql
