/*
 * Parses SELECT statements by recursive descent: each method takes the tokens it recognises and
 * returns the tree node it built, or fails with an error that does not return. A select is a row
 * of cores joined by UNION with an ORDER BY after them, and a core reads its clauses in one fixed
 * order, so a clause out of place stays unread. Selects and table sources call each other, which
 * is how subqueries and parenthesized joins nest. They share the token position, the nesting depth
 * and the number of the current clause, which scope objects set and restore.
 */
#include "platform/engine/sql/ParserImpl.h"

namespace engine::sql {

// select := core { UNION [ALL] core } [ORDER BY ...]; INTO is only allowed in the first core
// of a top-level SELECT.
ast::SelectPtr Parser::select(bool allowInto)
{
    NestingScope nested(nesting_, NestingScope::NestedCost);
    auto select = std::make_unique<ast::Select>();
    select->cores.push_back(selectCore(allowInto));
    while (acceptWord(QLatin1StringView("UNION"))) {
        // unionAll has one entry fewer than cores: A UNION B UNION ALL C gives three cores and
        // {false, true}, entry i standing between cores i and i + 1.
        select->unionAll.push_back(acceptWord(QLatin1StringView("ALL")));
        select->cores.push_back(selectCore(false));
    }
    if (acceptWord(QLatin1StringView("ORDER"))) {
        expectWord(QLatin1StringView("BY"));
        select->orderBy = orderBy();
    }
    return select;
}

ast::SelectCore Parser::selectCore(bool allowInto)
{
    ClauseScope scope(*this, syntax::InSelect);
    // A parenthesized SELECT may stand for a core of a UNION.
    if (acceptSymbol(QLatin1StringView("("))) {
        // The inner text is read as a whole select, so it may turn out to hold a UNION or an ORDER
        // BY. A single core has no place for those, so they are refused instead of being dropped.
        ast::SelectPtr inner = select(false);
        expectSymbol(QLatin1StringView(")"));
        if (inner->cores.size() != 1 || !inner->orderBy.empty())
            fail(QStringLiteral("A parenthesized part of a UNION must be one plain SELECT"));
        return std::move(inner->cores.front());
    }
    expectWord(QLatin1StringView("SELECT"));
    ast::SelectCore core;
    if (acceptWord(QLatin1StringView("DISTINCT")))
        core.distinct = true;
    else if (acceptWord(QLatin1StringView("DISTINCTROW")))
        core.distinctRow = true;
    else
        acceptWord(QLatin1StringView("ALL"));
    if (acceptWord(QLatin1StringView("TOP"))) {
        bool whole = false;
        // The number is looked at before it is taken, so a failure leaves the position on the
        // offending token. A token text such as 2.5 does not convert to a whole number and fails;
        // TOP 0 passes.
        const qint64 top = peek().type == Token::Type::Number ? peek().text.toLongLong(&whole) : 0;
        if (!whole || top < 0)
            fail(QStringLiteral("A whole number was expected after TOP"));
        take();
        core.topPercent = acceptWord(QLatin1StringView("PERCENT"));
        if (core.topPercent && top > 100)
            fail(QStringLiteral("TOP n PERCENT needs n from 0 to 100"));
        core.top = top;
    }
    do
        core.items.push_back(selectItem());
    while (acceptSymbol(QLatin1StringView(",")));
    if (acceptWord(QLatin1StringView("INTO"))) {
        if (!allowInto)
            fail(QStringLiteral("INTO is only allowed in the outermost SELECT"));
        ast::IntoTarget into;
        into.table = name();
        if (acceptWord(QLatin1StringView("IN")))
            into.database = textLiteral();
        core.into = into;
    }
    if (acceptWord(QLatin1StringView("FROM")))
        core.from = fromList();
    if (acceptWord(QLatin1StringView("WHERE")))
        core.where = expression();
    if (acceptWord(QLatin1StringView("GROUP"))) {
        expectWord(QLatin1StringView("BY"));
        core.groupBy = expressionList();
    }
    if (acceptWord(QLatin1StringView("HAVING")))
        core.having = expression();
    return core;
}

// * | name.* | expression [AS alias]
ast::SelectItem Parser::selectItem()
{
    ast::SelectItem item;
    const Token& first = peek();
    // Three tokens are needed to tell t.* from t.a, and this has to be settled before expression()
    // consumes the name.
    const bool qualifiedStar = (first.type == Token::Type::Bracketed || first.type == Token::Type::Word)
        && atSymbol(QLatin1StringView("."), 1) && atSymbol(QLatin1StringView("*"), 2);
    if (atSymbol(QLatin1StringView("*")) || qualifiedStar) {
        item.expr = std::make_unique<ast::Expr>();
        item.expr->kind = ast::Expr::Kind::Star;
        if (qualifiedStar) {
            item.expr->qualifier = take().text;
            take();
        }
        take();
        return item;
    }
    item.expr = expression();
    if (acceptWord(QLatin1StringView("AS"))) {
        item.alias = name();
        item.aliasWritten = true;
    }
    return item;
}

std::vector<ast::TableSourcePtr> Parser::fromList()
{
    ClauseScope scope(*this, syntax::InFrom);
    std::vector<ast::TableSourcePtr> sources;
    do
        sources.push_back(tableSource());
    while (acceptSymbol(QLatin1StringView(",")));
    return sources;
}

// source := primary { [INNER | LEFT [OUTER] | RIGHT [OUTER]] JOIN primary ON condition }
ast::TableSourcePtr Parser::tableSource()
{
    ClauseScope scope(*this, syntax::InFrom);
    NestingScope nested(nesting_, NestingScope::NestedCost);
    // a JOIN b JOIN c becomes ((a, b), c): each join puts the tree so far on its left, which
    // deepens it without recursion here, and link() runs on each turn of the loop.
    ChainScope chain(nesting_);
    ast::TableSourcePtr source = primarySource();
    for (;;) {
        chain.link();
        ast::JoinType type = ast::JoinType::Inner;
        if (acceptWord(QLatin1StringView("LEFT")))
            type = ast::JoinType::Left;
        else if (acceptWord(QLatin1StringView("RIGHT")))
            type = ast::JoinType::Right;
        else if (!acceptWord(QLatin1StringView("INNER")) && !atWord(QLatin1StringView("JOIN")))
            return source;
        // OUTER may follow LEFT or RIGHT. After INNER it is left unread, and the expected JOIN
        // then fails.
        if (type != ast::JoinType::Inner)
            acceptWord(QLatin1StringView("OUTER"));
        expectWord(QLatin1StringView("JOIN"));
        auto join = std::make_unique<ast::TableSource>();
        join->kind = ast::TableSource::Kind::Join;
        join->join = type;
        join->left = std::move(source);
        join->right = primarySource();
        expectWord(QLatin1StringView("ON"));
        join->on = expression();
        source = std::move(join);
    }
}

// primary := ( source ) | ( select ) [AS] alias | table [[AS] alias]
ast::TableSourcePtr Parser::primarySource()
{
    if (acceptSymbol(QLatin1StringView("("))) {
        // SELECT straight after the parenthesis makes a subquery. Otherwise the parentheses group
        // a source, as in a LEFT JOIN (b INNER JOIN c ON ...) ON ..., and no alias is read after
        // them.
        if (atWord(QLatin1StringView("SELECT"))) {
            auto source = std::make_unique<ast::TableSource>();
            source->kind = ast::TableSource::Kind::Subquery;
            source->select = select(false);
            expectSymbol(QLatin1StringView(")"));
            source->alias = sourceAlias();
            return source;
        }
        ast::TableSourcePtr inner = tableSource();
        expectSymbol(QLatin1StringView(")"));
        return inner;
    }
    auto source = std::make_unique<ast::TableSource>();
    source->position = positionOf(peek().offset);
    source->name = name();
    source->alias = sourceAlias();
    return source;
}

QString Parser::sourceAlias()
{
    // After AS a name is required; without it, an unreserved word is taken as the alias. Words
    // that can follow a table, such as LEFT or WHERE, must therefore be reserved, or they would be
    // swallowed here.
    if (acceptWord(QLatin1StringView("AS")) || atName())
        return name();
    return {};
}

std::vector<ast::OrderItem> Parser::orderBy()
{
    std::vector<ast::OrderItem> items;
    do {
        ast::OrderItem item;
        item.expr = expression();
        if (acceptWord(QLatin1StringView("DESC")))
            item.descending = true;
        else
            acceptWord(QLatin1StringView("ASC"));
        items.push_back(std::move(item));
    } while (acceptSymbol(QLatin1StringView(",")));
    return items;
}

} // namespace engine::sql
