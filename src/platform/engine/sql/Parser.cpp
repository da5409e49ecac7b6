/*
 * Turns the text of one statement or one expression into a syntax tree. The constructor splits the
 * whole text into tokens, and the functions then move pos_ forward over them: the accept functions
 * consume a token only when it matches, the expect functions throw when it does not. statement()
 * lets body() choose a function by the first word, and expectEnd() makes sure that nothing
 * follows. The clause or expression scope that is open at the time decides which number and
 * wording fail() gives an error.
 */
#include "platform/engine/sql/Parser.h"

#include "platform/engine/sql/ParserImpl.h"

#include <QSet>

namespace engine::sql {

// Whether a word is kept for the grammar, whatever the case of its letters. name() refuses such a
// word unless it is in brackets, so [Order] can name a column and Order cannot. Words such as
// TABLE, INDEX, PRIMARY and COLUMN are not in the set and stay usable as plain names.
bool isReserved(const QString& word)
{
    static const QSet<QString> reserved = {
        QStringLiteral("ALL"), QStringLiteral("ALTER"), QStringLiteral("AND"), QStringLiteral("AS"),
        QStringLiteral("ASC"), QStringLiteral("BETWEEN"), QStringLiteral("BY"), QStringLiteral("CONSTRAINT"),
        QStringLiteral("CREATE"), QStringLiteral("DELETE"), QStringLiteral("DESC"), QStringLiteral("DISTINCT"),
        QStringLiteral("DISTINCTROW"), QStringLiteral("DROP"), QStringLiteral("EXISTS"), QStringLiteral("FALSE"),
        QStringLiteral("FROM"), QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("IN"),
        QStringLiteral("INNER"), QStringLiteral("INSERT"), QStringLiteral("INTO"), QStringLiteral("IS"),
        QStringLiteral("JOIN"), QStringLiteral("LEFT"), QStringLiteral("LIKE"), QStringLiteral("MOD"),
        QStringLiteral("NO"), QStringLiteral("NOT"), QStringLiteral("NULL"), QStringLiteral("ON"),
        QStringLiteral("OR"), QStringLiteral("ORDER"), QStringLiteral("OUTER"), QStringLiteral("PARAMETERS"),
        QStringLiteral("PIVOT"), QStringLiteral("RIGHT"), QStringLiteral("SELECT"), QStringLiteral("SET"),
        QStringLiteral("TOP"), QStringLiteral("TRANSFORM"), QStringLiteral("TRUE"), QStringLiteral("UNION"),
        QStringLiteral("UPDATE"), QStringLiteral("VALUES"), QStringLiteral("WHERE"), QStringLiteral("XOR"),
        QStringLiteral("YES"),
    };
    return reserved.contains(word.toUpper());
}

Parser::Parser(const QString& text, const ast::Position& origin)
    : text_(text), tokens_(tokenize(text)), origin_(origin)
{
}

// --- tokens ------------------------------------------------------------------------------

const Token& Parser::peek(int ahead) const
{
    // Falls back to the last token, so looking ahead near the end needs no check by the caller.
    // tokens_ must therefore hold at least one token.
    return tokens_[std::min<qsizetype>(pos_ + ahead, tokens_.size() - 1)];
}

Token Parser::take()
{
    // A copy, as the position moves on. The End token is returned but not stepped over, so peek()
    // keeps finding it.
    Token token = peek();
    if (token.type != Token::Type::End)
        ++pos_;
    return token;
}

bool Parser::acceptWord(QLatin1StringView word)
{
    if (!atWord(word))
        return false;
    ++pos_;
    return true;
}

bool Parser::acceptSymbol(QLatin1StringView symbol)
{
    if (!atSymbol(symbol))
        return false;
    ++pos_;
    return true;
}

void Parser::expectWord(QLatin1StringView word)
{
    if (!acceptWord(word))
        fail(QStringLiteral("%1 expected").arg(word));
}

void Parser::expectSymbol(QLatin1StringView symbol)
{
    if (!acceptSymbol(symbol))
        fail(QStringLiteral("'%1' expected").arg(symbol));
}

// Tests without consuming. A bracketed token passes whatever it holds, even a reserved word;
// name() is what refuses a blank one.
bool Parser::atName() const
{
    const Token& token = peek();
    return token.type == Token::Type::Bracketed
        || (token.type == Token::Type::Word && !isReserved(token.text));
}

QString Parser::name()
{
    if (!atName()) {
        // With no clause open the error would read "Not a valid statement", so InvalidName takes
        // its place for this one error. An open clause keeps its own number.
        ClauseScope scope(*this, clause_ == syntax::NotAStatement ? syntax::InvalidName : clause_);
        fail(QStringLiteral("A name was expected"));
    }
    const Token token = take();
    // Brackets lift the ban on reserved words but do not allow a blank name: [] and [ ] are both
    // refused.
    if (token.type == Token::Type::Bracketed && token.text.trimmed().isEmpty())
        failAt(syntax::InvalidName, QStringLiteral("'[]' is not a valid name."));
    return token.text;
}

QString Parser::textLiteral()
{
    if (peek().type != Token::Type::Text)
        fail(QStringLiteral("A quoted text was expected"));
    return take().text;
}

void Parser::expectEnd()
{
    // One semicolon may end the statement. A second one, or more text, is an error that shows up
    // to 40 characters of what is left.
    acceptSymbol(QLatin1StringView(";"));
    if (peek().type != Token::Type::End)
        failAt(syntax::TextAfterEnd,
               QStringLiteral("Characters found after the end of the statement: '%1'.")
                   .arg(text_.mid(peek().offset, 40)));
}

// --- errors ------------------------------------------------------------------------------

QString Parser::near() const
{
    // Quotes the source text rather than the token, so the reader sees what was typed together
    // with what follows it, 30 characters at most.
    const Token& token = peek();
    return token.type == Token::Type::End ? QStringLiteral("the end of the text")
                                          : QStringLiteral("'%1'").arg(text_.mid(token.offset, 30));
}

// Throws a SyntaxError that blames the token at peek(), so it has to be called before that token
// is consumed. Inside an expression the number is InExpression and the message quotes the
// expression; elsewhere clause_ gives both the number and the first words. It does not return, and
// functions that end in a call of it without giving a result rely on that.
void Parser::fail(const QString& what) const
{
    if (expressionStart_ >= 0) {
        const Token& token = peek();
        // The quote runs up to the start of the token after the offending one. In a + * b the
        // error is at the * (offset 4) and the next token starts at 6, so 'a + *' is quoted.
        const int end = token.type == Token::Type::End
            ? int(text_.size())
            : (pos_ + 1 < tokens_.size() ? tokens_[pos_ + 1].offset : int(text_.size()));
        failAt(syntax::InExpression,
               QStringLiteral("Syntax error in query expression '%1': %2 at %3.")
                   .arg(text_.mid(expressionStart_, end - expressionStart_).trimmed(), what, near()));
    }
    static const QHash<int, QString> clauses = {
        {syntax::NotAStatement, QStringLiteral("Not a valid statement")},
        {syntax::InFrom, QStringLiteral("Syntax error in FROM clause")},
        {syntax::InInsert, QStringLiteral("Syntax error in INSERT INTO statement")},
        {syntax::InUpdate, QStringLiteral("Syntax error in UPDATE statement")},
        {syntax::InDelete, QStringLiteral("Syntax error in DELETE statement")},
        {syntax::InSelect, QStringLiteral("Syntax error in SELECT statement")},
        {syntax::InTableDefinition, QStringLiteral("Syntax error in table definition")},
        {syntax::InvalidName, QStringLiteral("Not a valid name")},
    };
    failAt(clause_, QStringLiteral("%1: %2 at %3.").arg(clauses.value(clause_), what, near()));
}

void Parser::failAt(int number, const QString& what) const { throw SyntaxError(number, what); }

ast::Position Parser::positionOf(int offset) const { return origin_ + ast::Position{offset}; }

// --- statements --------------------------------------------------------------------------

ast::Statement Parser::statement()
{
    ast::Statement statement;
    // An empty text gets a message of its own; body() would answer with the list of statements it
    // expected.
    if (peek().type == Token::Type::End)
        fail(QStringLiteral("The statement is empty"));
    // The declarations end with a semicolon of their own, which parameters() requires and
    // consumes. It is not the one that expectEnd() allows.
    if (acceptWord(QLatin1StringView("PARAMETERS")))
        statement.declared = parameters();
    statement.body = body();
    expectEnd();
    return statement;
}

ast::ExprPtr Parser::standaloneExpression()
{
    ast::ExprPtr expr = expression();
    if (peek().type != Token::Type::End) {
        // expression() has closed its own scope by now. A new one from offset 0 makes fail()
        // report an error in an expression and quote the text from its start: for a = 1 b the
        // quote is all of it.
        ExpressionScope scope(*this, 0);
        fail(QStringLiteral("Operator or end of expression expected"));
    }
    return expr;
}

// PARAMETERS [name] type [(size)], ...;
QList<DeclaredParameter> Parser::parameters()
{
    ClauseScope scope(*this, syntax::InSelect);
    QList<DeclaredParameter> declared;
    do {
        DeclaredParameter parameter;
        parameter.name = name();
        // Only the kind of token is tested, so a reserved word also passes as a type name here.
        if (peek().type != Token::Type::Word)
            fail(QStringLiteral("The type of parameter '%1' was expected").arg(parameter.name));
        parameter.typeName = take().text;
        if (acceptSymbol(QLatin1StringView("("))) {
            if (peek().type != Token::Type::Number)
                fail(QStringLiteral("A size was expected"));
            // The size is joined to the type as text, without the blanks typed between them: Text
            // (50) is kept as Text(50).
            parameter.typeName += QStringLiteral("(%1)").arg(take().text);
            expectSymbol(QLatin1StringView(")"));
        }
        declared << parameter;
    } while (acceptSymbol(QLatin1StringView(",")));
    expectSymbol(QLatin1StringView(";"));
    return declared;
}

ast::Body Parser::body()
{
    // SELECT is looked at but not consumed, as select() reads it. The branches below consume their
    // first word, and the functions they call start after it. An opening parenthesis counts only
    // with SELECT right behind it.
    if (atWord(QLatin1StringView("SELECT")) || (atSymbol(QLatin1StringView("(")) && atWord(QLatin1StringView("SELECT"), 1)))
        return ast::SelectStatement{select(true)};
    if (acceptWord(QLatin1StringView("TRANSFORM")))
        return transform();
    if (acceptWord(QLatin1StringView("INSERT")))
        return insert();
    if (acceptWord(QLatin1StringView("UPDATE")))
        return update();
    if (acceptWord(QLatin1StringView("DELETE")))
        return deleteRows();
    if (acceptWord(QLatin1StringView("CREATE")))
        return create();
    if (acceptWord(QLatin1StringView("DROP")))
        return drop();
    if (acceptWord(QLatin1StringView("ALTER")))
        return alter();
    failAt(syntax::NotAStatement,
           QStringLiteral("Invalid statement at %1; expected SELECT, INSERT, UPDATE, DELETE, TRANSFORM, "
                          "CREATE, DROP or ALTER.").arg(near()));
}

// TRANSFORM aggregate [AS alias] SELECT ... PIVOT expression [IN (values)]
ast::CrosstabStatement Parser::transform()
{
    ast::CrosstabStatement crosstab;
    crosstab.value = expression();
    if (acceptWord(QLatin1StringView("AS")))
        crosstab.valueAlias = name();
    crosstab.select = select(false);
    // Each part of a UNION is a core of its own, so anything but one core is refused.
    if (crosstab.select->cores.size() != 1)
        fail(QStringLiteral("A crosstab cannot be a UNION"));
    ClauseScope scope(*this, syntax::InSelect);
    expectWord(QLatin1StringView("PIVOT"));
    {
        // Read below the comparisons, so that IN (...) lists the headings.
        ExpressionScope expressionScope(*this, peek().offset);
        // concatenation() opens no expression scope itself, unlike expression(), so without the
        // one above an error here would be reported as one of the clause.
        crosstab.pivot = concatenation();
    }
    if (acceptWord(QLatin1StringView("IN"))) {
        crosstab.headingsFixed = true;
        expectSymbol(QLatin1StringView("("));
        crosstab.fixedHeadings = expressionList();
        expectSymbol(QLatin1StringView(")"));
    }
    return crosstab;
}

// INSERT INTO table [IN 'file'] [(columns)] { VALUES (expressions) | SELECT ... }
ast::InsertStatement Parser::insert()
{
    ClauseScope scope(*this, syntax::InInsert);
    ast::InsertStatement insert;
    expectWord(QLatin1StringView("INTO"));
    insert.target.table = name();
    if (acceptWord(QLatin1StringView("IN")))
        insert.target.database = textLiteral();
    if (acceptSymbol(QLatin1StringView("("))) {
        do {
            QString column = name();
            if (acceptSymbol(QLatin1StringView(".")))   // table.column names the target's column
                column = name();
            insert.columns << column;
        } while (acceptSymbol(QLatin1StringView(",")));
        expectSymbol(QLatin1StringView(")"));
    }
    if (acceptWord(QLatin1StringView("VALUES"))) {
        expectSymbol(QLatin1StringView("("));
        insert.values = expressionList();
        expectSymbol(QLatin1StringView(")"));
        // The counts can be compared only when columns are listed, since the parser does not know
        // how many the table has. The columns of a SELECT are not counted here either.
        if (!insert.columns.isEmpty() && insert.columns.size() != qsizetype(insert.values.size()))
            fail(QStringLiteral("%1 columns but %2 values").arg(insert.columns.size()).arg(insert.values.size()));
    } else if (atWord(QLatin1StringView("SELECT")) || atSymbol(QLatin1StringView("("))) {
        insert.select = select(false);
    } else {
        fail(QStringLiteral("VALUES or SELECT expected"));
    }
    return insert;
}

// UPDATE source SET [table.]column = expression, ... [WHERE condition]
ast::UpdateStatement Parser::update()
{
    ClauseScope scope(*this, syntax::InUpdate);
    ast::UpdateStatement update;
    update.target = tableSource();
    expectWord(QLatin1StringView("SET"));
    do {
        ast::Assignment assignment;
        assignment.column = name();
        if (acceptSymbol(QLatin1StringView(".")) || acceptSymbol(QLatin1StringView("!"))) {
            // The first name is taken for the column until a dot or ! shows that it was the table.
            // In t.a the column is t at first, then t moves to the qualifier and a becomes the
            // column.
            assignment.qualifier = assignment.column;
            assignment.column = name();
        }
        // This = assigns, and one further on compares: SET a = b = 1 gives a the result of b = 1.
        expectSymbol(QLatin1StringView("="));
        assignment.value = expression();
        update.assignments.push_back(std::move(assignment));
    } while (acceptSymbol(QLatin1StringView(",")));
    if (acceptWord(QLatin1StringView("WHERE")))
        update.where = expression();
    return update;
}

// DELETE [* | table.*] FROM sources [WHERE condition]
ast::DeleteStatement Parser::deleteRows()
{
    ClauseScope scope(*this, syntax::InDelete);
    ast::DeleteStatement deletion;
    // FROM has to be ruled out before name() is tried, which would refuse it as reserved. The .*
    // after a table is optional, so DELETE t FROM t is read as well.
    if (!acceptSymbol(QLatin1StringView("*")) && !atWord(QLatin1StringView("FROM"))) {
        deletion.table = name();
        if (acceptSymbol(QLatin1StringView(".")))
            expectSymbol(QLatin1StringView("*"));
    }
    expectWord(QLatin1StringView("FROM"));
    deletion.from = fromList();
    if (acceptWord(QLatin1StringView("WHERE")))
        deletion.where = expression();
    return deletion;
}

// --- entry points ------------------------------------------------------------------------

ast::Statement parseStatement(const QString& text, const ast::Position& origin)
{
    return Parser(text, origin).statement();
}

ast::ExprPtr parseExpression(const QString& text)
{
    // No origin is given, so the position of a name has only its offset in this text.
    return Parser(text, {}).standaloneExpression();
}

} // namespace engine::sql
