/*
 * Reads expressions with one function for each level of precedence, from expression() down to
 * primary(). Each level reads its operands through the next tighter one and loops over its own
 * operators, which builds trees that lean left; parentheses and arguments start again at
 * expression(). Where the functions call themselves a NestingScope counts the depth in nesting_,
 * and the loops count their links with a ChainScope, both giving their units back on leaving.
 * Literals get their values here, while names keep only their text and position.
 */
#include "platform/engine/sql/ParserImpl.h"

#include "platform/engine/sql/Functions.h"

#include "platform/runtime/Dates.h"

#include <QLocale>

#include <cmath>

namespace engine::sql {

namespace {

// Fields other than the kind keep their defaults, and a Literal left that way stands for Null.
ast::ExprPtr node(ast::Expr::Kind kind)
{
    auto expr = std::make_unique<ast::Expr>();
    expr->kind = kind;
    return expr;
}

// Takes over both operands. The left one goes first, which is what tells a - b from b - a.
ast::ExprPtr binary(ast::Operator op, ast::ExprPtr left, ast::ExprPtr right)
{
    auto expr = node(ast::Expr::Kind::Binary);
    expr->op = op;
    expr->operands.push_back(std::move(left));
    expr->operands.push_back(std::move(right));
    return expr;
}

std::optional<QTime> timeLiteral(const QString& text)
{
    // A format has to match the whole text. The text is put in capitals first, so 1:30 pm is read
    // by h:mm AP as 13:30.
    for (const char* format : {"h:mm", "h:mm:ss", "h:mm AP", "h:mm:ss AP", "h:mmAP", "h:mm:ssAP"}) {
        const QTime time = QLocale::c().toTime(text.trimmed().toUpper(), QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

// A month written in English words: Jan 5, 2024, January 5 2024, 5 Jan 2024, 5-Jan-2024,
// each optionally followed by a time.
std::optional<QDateTime> wordDate(const QString& text)
{
    // Runs of blanks become one blank, as the formats below have single ones.
    QString day = text.simplified();
    QTime time(0, 0);
    // The time begins after the last blank before the first colon. Jan 5, 2024 1:30 PM has that
    // blank at 11, so 1:30 PM is read as the time and Jan 5, 2024 is left as the day. A colon with
    // no blank before it means there is no day, and the text is given up.
    if (const qsizetype colon = day.indexOf(u':'); colon >= 0) {
        const qsizetype space = day.lastIndexOf(u' ', colon);
        const std::optional<QTime> written = space < 0 ? std::nullopt : timeLiteral(day.mid(space + 1));
        if (!written)
            return std::nullopt;
        time = *written;
        day = day.left(space).trimmed();
    }
    for (const char* format : {"MMM d, yyyy", "MMMM d, yyyy", "MMM d yyyy", "MMMM d yyyy", "d MMM yyyy",
                               "d MMMM yyyy", "d-MMM-yyyy", "d-MMMM-yyyy", "MMM-d-yyyy", "d-MMM-yy"}) {
        QDate date = QLocale::c().toDate(day, QString::fromLatin1(format));
        // Qt reads a year of two digits as 19yy, so years before 1930 move up a century: 5-Jan-24
        // becomes 2024 and 5-Jan-30 stays 1930. A year written in full matches another format and
        // is left alone.
        if (date.isValid() && QString::fromLatin1(format).endsWith(QLatin1String("-yy")) && date.year() < 1930)
            date = date.addYears(100);
        if (date.isValid())
            return runtime::WallClock(date, time);
    }
    return std::nullopt;
}

// #m/d/yyyy [time]#, also #yyyy-mm-dd [time]#, #Jan 5, 2024# and a time alone, which is a
// moment of day zero (12/30/1899).
std::optional<QDateTime> dateLiteral(const QString& text)
{
    if (std::optional<QDateTime> date = runtime::ParseDateLiteral(text))
        return date;
    const QString trimmed = text.trimmed();
    // A letter may belong to a month or to the AM or PM of a time alone. If 1:30 PM gets this far,
    // wordDate() finds no blank before its colon and gives up, and timeLiteral() below reads it.
    if (std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isLetter(); }))
        if (std::optional<QDateTime> date = wordDate(trimmed))
            return date;
    // The length is tested before the fifth character is read. For a text that starts with four
    // digits and a dash the answer of ParseDate() is final; a failure is not tried again as a
    // time.
    const bool iso = trimmed.size() > 5 && trimmed[4] == u'-'
        && std::all_of(trimmed.begin(), trimmed.begin() + 4, [](QChar c) { return c.isDigit(); });
    if (iso)
        return runtime::ParseDate(trimmed);
    if (const std::optional<QTime> time = timeLiteral(trimmed))
        return runtime::WallClock(QDate(1899, 12, 30), *time);
    return std::nullopt;
}

// These words are reserved and yet stand as operands, so primary() has to let them through.
// nameOrCall() turns the same five into literals, and the two lists must agree.
bool isConstant(const Token& token)
{
    return token.isWord(QLatin1StringView("NULL")) || token.isWord(QLatin1StringView("TRUE"))
        || token.isWord(QLatin1StringView("FALSE")) || token.isWord(QLatin1StringView("YES"))
        || token.isWord(QLatin1StringView("NO"));
}

ast::ExprPtr unaryNode(ast::Operator op, ast::ExprPtr operand)
{
    auto expr = node(ast::Expr::Kind::Unary);
    expr->op = op;
    expr->operands.push_back(std::move(operand));
    return expr;
}

} // namespace

// Precedence, loosest first: Or, And, Not, comparisons (= <> < > <= >= Like Between In Is),
// &, + -, Mod, \, * /, unary -, ^.

ast::ExprPtr Parser::expression()
{
    // Marks where this expression starts, so that an error inside it quotes the text from here on.
    ExpressionScope scope(*this, peek().offset);
    // Each nested expression takes 16 of the 4000 units, so parentheses within parentheses end
    // short of 250 levels.
    NestingScope nested(nesting_, NestingScope::NestedCost);
    ChainScope chain(nesting_);
    ast::ExprPtr left = orExpression();
    // Xor is looser than Or: a Xor b Or c is a Xor (b Or c).
    while (acceptWord(QLatin1StringView("XOR"))) {
        chain.link();
        left = binary(ast::Operator::Xor, std::move(left), orExpression());
    }
    return left;
}

ast::ExprPtr Parser::orExpression()
{
    ChainScope chain(nesting_);
    ast::ExprPtr left = andExpression();
    while (acceptWord(QLatin1StringView("OR"))) {
        // Counted before the right operand is read. a Or b Or c becomes (a Or b) Or c, and c is
        // read with two units taken.
        chain.link();
        left = binary(ast::Operator::Or, std::move(left), andExpression());
    }
    return left;
}

ast::ExprPtr Parser::andExpression()
{
    ChainScope chain(nesting_);
    ast::ExprPtr left = notExpression();
    while (acceptWord(QLatin1StringView("AND"))) {
        chain.link();
        left = binary(ast::Operator::And, std::move(left), notExpression());
    }
    return left;
}

ast::ExprPtr Parser::notExpression()
{
    if (acceptWord(QLatin1StringView("NOT"))) {
        // Not covers a whole comparison, so Not a = 1 is Not (a = 1). The function calls itself
        // for Not Not a, one stack frame deeper for each Not, so each is counted as nesting.
        NestingScope nested(nesting_, NestingScope::NestedCost);
        return unaryNode(ast::Operator::Not, notExpression());
    }
    return comparison();
}

ast::ExprPtr Parser::comparison()
{
    static const QList<std::pair<QLatin1StringView, ast::Operator>> comparisons = {
        {QLatin1StringView("="), ast::Operator::Equal},
        {QLatin1StringView("<>"), ast::Operator::NotEqual},
        {QLatin1StringView("<"), ast::Operator::Less},
        {QLatin1StringView("<="), ast::Operator::LessEqual},
        {QLatin1StringView(">"), ast::Operator::Greater},
        {QLatin1StringView(">="), ast::Operator::GreaterEqual},
    };
    ChainScope chain(nesting_);
    ast::ExprPtr left = concatenation();
    for (;;) {
        // Taken on each round before an operator is looked for, so even an operand with no
        // comparison after it costs one unit until this function returns.
        chain.link();
        const auto found = std::find_if(comparisons.begin(), comparisons.end(),
                                        [this](const auto& entry) { return atSymbol(entry.first); });
        if (found != comparisons.end()) {
            take();
            // The right side is read one level tighter and the loop goes on, so a = b = c becomes
            // (a = b) = c.
            left = binary(found->second, std::move(left), concatenation());
            continue;
        }
        // Looks at the word after NOT before consuming it. A NOT followed by anything else stays
        // in place and ends the comparison.
        const bool negated = atWord(QLatin1StringView("NOT"))
            && (atWord(QLatin1StringView("LIKE"), 1) || atWord(QLatin1StringView("BETWEEN"), 1)
                || atWord(QLatin1StringView("IN"), 1));
        if (negated)
            take();
        if (acceptWord(QLatin1StringView("LIKE"))) {
            auto like = node(ast::Expr::Kind::Like);
            like->negated = negated;
            like->operands.push_back(std::move(left));
            like->operands.push_back(concatenation());
            left = std::move(like);
        } else if (acceptWord(QLatin1StringView("BETWEEN"))) {
            auto between = node(ast::Expr::Kind::Between);
            between->negated = negated;
            between->operands.push_back(std::move(left));
            between->operands.push_back(concatenation());
            // This And belongs to Between. The bounds are read by concatenation(), which stops at
            // And, so in a Between 1 And 5 And b the second And is left to andExpression().
            expectWord(QLatin1StringView("AND"));
            between->operands.push_back(concatenation());
            left = std::move(between);
        } else if (acceptWord(QLatin1StringView("IN"))) {
            left = membership(std::move(left), negated);
        } else if (acceptWord(QLatin1StringView("IS"))) {
            auto isNull = node(ast::Expr::Kind::IsNull);
            isNull->negated = acceptWord(QLatin1StringView("NOT"));
            expectWord(QLatin1StringView("NULL"));
            isNull->operands.push_back(std::move(left));
            left = std::move(isNull);
        } else {
            return left;
        }
    }
}

// operand [NOT] IN ( select ) | ( expression, ... )
ast::ExprPtr Parser::membership(ast::ExprPtr operand, bool negated)
{
    expectSymbol(QLatin1StringView("("));
    ast::ExprPtr in;
    if (atWord(QLatin1StringView("SELECT"))) {
        in = node(ast::Expr::Kind::InSelect);
        in->select = select(false);
        in->operands.push_back(std::move(operand));
    } else {
        in = node(ast::Expr::Kind::InList);
        // The tested operand comes first and the listed values follow from index 1: a In (1, 2)
        // holds a, 1 and 2. With a SELECT the operand is the only one, and the query is kept in
        // select.
        in->operands.push_back(std::move(operand));
        for (ast::ExprPtr& value : expressionList())
            in->operands.push_back(std::move(value));
    }
    in->negated = negated;
    expectSymbol(QLatin1StringView(")"));
    return in;
}

ast::ExprPtr Parser::concatenation()
{
    ChainScope chain(nesting_);
    ast::ExprPtr left = additive();
    // & is looser than + and -, so a & 1 + 2 appends 3 to a.
    while (acceptSymbol(QLatin1StringView("&"))) {
        chain.link();
        left = binary(ast::Operator::Concat, std::move(left), additive());
    }
    return left;
}

ast::ExprPtr Parser::additive()
{
    ChainScope chain(nesting_);
    ast::ExprPtr left = modulo();
    // + and - share one loop, so 10 - 4 + 3 is (10 - 4) + 3 = 9. With a looser level for - it
    // would be 10 - (4 + 3) = 3.
    for (;;) {
        chain.link();
        if (acceptSymbol(QLatin1StringView("+")))
            left = binary(ast::Operator::Add, std::move(left), modulo());
        else if (acceptSymbol(QLatin1StringView("-")))
            left = binary(ast::Operator::Subtract, std::move(left), modulo());
        else
            return left;
    }
}

ast::ExprPtr Parser::modulo()
{
    ChainScope chain(nesting_);
    ast::ExprPtr left = integerDivision();
    while (acceptWord(QLatin1StringView("MOD"))) {
        chain.link();
        left = binary(ast::Operator::Modulo, std::move(left), integerDivision());
    }
    return left;
}

ast::ExprPtr Parser::integerDivision()
{
    ChainScope chain(nesting_);
    ast::ExprPtr left = multiplicative();
    while (acceptSymbol(QLatin1StringView("\\"))) {
        chain.link();
        left = binary(ast::Operator::IntegerDivide, std::move(left), multiplicative());
    }
    return left;
}

ast::ExprPtr Parser::multiplicative()
{
    ChainScope chain(nesting_);
    ast::ExprPtr left = unary();
    // * and / share one level, so 12 / 2 * 3 is 18. The right operand comes from unary(), which is
    // what admits 2 * -3.
    for (;;) {
        chain.link();
        if (acceptSymbol(QLatin1StringView("*")))
            left = binary(ast::Operator::Multiply, std::move(left), unary());
        else if (acceptSymbol(QLatin1StringView("/")))
            left = binary(ast::Operator::Divide, std::move(left), unary());
        else
            return left;
    }
}

ast::ExprPtr Parser::unary()
{
    // The sign is looser than ^, as its operand is read down through power(): -2 ^ 2 is -(2 ^ 2) =
    // -4.
    if (acceptSymbol(QLatin1StringView("-"))) {
        NestingScope nested(nesting_, NestingScope::NestedCost);
        return unaryNode(ast::Operator::Negate, unary());
    }
    // A plus sign leaves no node in the tree, but a run of them recurses just as minus signs do,
    // so it is counted too.
    if (acceptSymbol(QLatin1StringView("+"))) {
        NestingScope nested(nesting_, NestingScope::NestedCost);
        return unary();
    }
    return power();
}

ast::ExprPtr Parser::power()
{
    ChainScope chain(nesting_);
    ast::ExprPtr left = primary();
    // Powers group from the left like the other operators: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
    while (acceptSymbol(QLatin1StringView("^"))) {
        chain.link();
        // One minus may follow ^ and covers only the operand next to it: 2 ^ -1 ^ 2 is (2 ^ -1) ^
        // 2 = 0.25.
        ast::ExprPtr exponent = acceptSymbol(QLatin1StringView("-"))
            ? unaryNode(ast::Operator::Negate, primary()) : primary();
        left = binary(ast::Operator::Power, std::move(left), std::move(exponent));
    }
    return left;
}

ast::ExprPtr Parser::primary()
{
    const Token& token = peek();
    switch (token.type) {
    case Token::Type::Number:
    case Token::Type::Text:
    case Token::Type::Date:
        return literal(take());
    case Token::Type::Bracketed:
        return nameOrCall(take());
    case Token::Type::Word:
        // EXISTS is reserved, so it has to be picked out before the test below refuses it.
        if (atWord(QLatin1StringView("EXISTS"))) {
            take();
            expectSymbol(QLatin1StringView("("));
            return subqueryExpression(ast::Expr::Kind::Exists);
        }
        // Left, Right and Asc are keywords and functions.
        if (isReserved(token.text) && !isConstant(token) && !(atSymbol(QLatin1StringView("("), 1) && findBuiltInFunction(token.text)))
            fail(QStringLiteral("An operand was expected"));
        return nameOrCall(take());
    case Token::Type::Symbol:
        if (acceptSymbol(QLatin1StringView("(")))
            return parenthesized();
        break;
    case Token::Type::End:
        break;
    }
    // Other symbols and the end of the text get here unconsumed, so the error points at them.
    fail(QStringLiteral("An operand was expected"));
}

ast::ExprPtr Parser::parenthesized()
{
    // The token after the parenthesis tells a subquery from a grouped expression. Grouping leaves
    // no node and shows only in the shape of the tree: (a + b) * c is Multiply over Add.
    if (atWord(QLatin1StringView("SELECT")))
        return subqueryExpression(ast::Expr::Kind::Subquery);
    ast::ExprPtr inner = expression();
    expectSymbol(QLatin1StringView(")"));
    return inner;
}

// After the opening parenthesis: select ).
ast::ExprPtr Parser::subqueryExpression(ast::Expr::Kind kind)
{
    auto expr = node(kind);
    expr->select = select(false);
    expectSymbol(QLatin1StringView(")"));
    return expr;
}

ast::ExprPtr Parser::literal(const Token& token)
{
    auto expr = node(ast::Expr::Kind::Literal);
    switch (token.type) {
    case Token::Type::Text:
        expr->value = token.text;
        break;
    case Token::Type::Date: {
        const std::optional<QDateTime> date = dateLiteral(token.text);
        if (!date) {
            // The token was consumed before this call. Stepping back makes fail() point at it and
            // not at the one after it.
            --pos_;
            fail(QStringLiteral("#%1# is not a date").arg(token.text));
        }
        expr->value = *date;
        break;
    }
    default: {
        bool whole = false;
        // Whole numbers are tried first, so 42 is kept as an integer, while 4.5, 1e3 and whole
        // numbers beyond 64 bits become reals.
        const qint64 integer = token.text.toLongLong(&whole);
        if (whole) {
            expr->value = integer;
            break;
        }
        const double real = token.text.toDouble();
        if (!std::isfinite(real)) {
            --pos_;
            fail(QStringLiteral("The number %1 is too large").arg(token.text));
        }
        expr->value = real;
    }
    }
    return expr;
}

// A name, a qualified name, a Yes/No/True/False/Null constant or a function call.
ast::ExprPtr Parser::nameOrCall(const Token& first)
{
    // Constants and calls are looked for in plain words only, so [Yes] in brackets is a name, and
    // so is a bracketed word in front of a parenthesis.
    if (first.type == Token::Type::Word) {
        const QString upper = first.text.toUpper();
        if (upper == QLatin1String("NULL"))
            return node(ast::Expr::Kind::Literal);
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("YES")
            || upper == QLatin1String("FALSE") || upper == QLatin1String("NO")) {
            auto constant = node(ast::Expr::Kind::Literal);
            // True and Yes are -1, not 1; False and No are 0. The literal is an ordinary whole
            // number and does not keep the word.
            constant->value = qint64(upper == QLatin1String("TRUE") || upper == QLatin1String("YES") ? -1 : 0);
            return constant;
        }
        if (atSymbol(QLatin1StringView("(")))
            return call(first);
    }
    auto name = node(ast::Expr::Kind::Name);
    name->name = first.text;
    // Taken from the first token, so for t.a it is the place where t begins.
    name->position = positionOf(first.offset);
    if (atSymbol(QLatin1StringView(".")) || atSymbol(QLatin1StringView("!"))) {
        take();
        if (!atName())
            fail(QStringLiteral("A column name was expected after '%1.'").arg(first.text));
        name->qualifier = first.text;
        name->name = take().text;
    }
    return name;
}

ast::ExprPtr Parser::call(const Token& function)
{
    auto call = node(ast::Expr::Kind::Call);
    // The name is kept as typed and is not looked up, so a call of an unknown function gets
    // through the parser.
    call->name = function.text;
    expectSymbol(QLatin1StringView("("));
    // The star is accepted whatever the function is. Empty parentheses must skip expressionList(),
    // which insists on at least one expression.
    if (acceptSymbol(QLatin1StringView("*"))) {
        call->star = true;
    } else if (!atSymbol(QLatin1StringView(")"))) {
        call->operands = expressionList();
    }
    expectSymbol(QLatin1StringView(")"));
    return call;
}

std::vector<ast::ExprPtr> Parser::expressionList()
{
    std::vector<ast::ExprPtr> list;
    // Each expression gives its depth back before the next is read, so MaxNesting does not limit
    // the length of a list.
    do
        list.push_back(expression());
    while (acceptSymbol(QLatin1StringView(",")));
    return list;
}

} // namespace engine::sql
