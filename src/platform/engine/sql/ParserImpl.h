#pragma once

// The parser's class, shared by its source files: Parser.cpp (statements),
// ParserSelect.cpp (SELECT and FROM), ParserExpressions.cpp, ParserDefinitions.cpp (DDL).

#include "platform/engine/sql/Ast.h"
#include "platform/engine/sql/Lexer.h"
#include "platform/engine/sql/Nesting.h"

namespace engine::sql {

class Parser {
public:
    Parser(const QString& text, const ast::Position& origin);

    ast::Statement statement();
    ast::ExprPtr standaloneExpression();

private:
    // Tokens.
    const Token& peek(int ahead = 0) const;
    Token take();
    bool atWord(QLatin1StringView word, int ahead = 0) const { return peek(ahead).isWord(word); }
    bool atSymbol(QLatin1StringView symbol, int ahead = 0) const { return peek(ahead).isSymbol(symbol); }
    bool acceptWord(QLatin1StringView word);
    bool acceptSymbol(QLatin1StringView symbol);
    void expectWord(QLatin1StringView word);
    void expectSymbol(QLatin1StringView symbol);
    bool atName() const;                 // a bracketed name or a word that is not reserved
    QString name();                      // takes one, or fails
    QString textLiteral();               // takes a quoted text, or fails
    void expectEnd();

    // Errors. Inside an expression the message quotes the expression so far; elsewhere it
    // names the clause being read (clause_ holds its error number).
    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void failAt(int number, const QString& what) const;
    QString near() const;

    // Statements (Parser.cpp).
    QList<DeclaredParameter> parameters();
    ast::Body body();
    ast::CrosstabStatement transform();
    ast::InsertStatement insert();
    ast::UpdateStatement update();
    ast::DeleteStatement deleteRows();

    // SELECT (ParserSelect.cpp).
    ast::SelectPtr select(bool allowInto);
    ast::SelectCore selectCore(bool allowInto);
    ast::SelectItem selectItem();
    std::vector<ast::TableSourcePtr> fromList();
    ast::TableSourcePtr tableSource();
    ast::TableSourcePtr primarySource();
    QString sourceAlias();
    std::vector<ast::OrderItem> orderBy();

    // Expressions, loosest binding first (ParserExpressions.cpp).
    ast::ExprPtr expression();
    ast::ExprPtr orExpression();
    ast::ExprPtr andExpression();
    ast::ExprPtr notExpression();
    ast::ExprPtr comparison();
    ast::ExprPtr concatenation();
    ast::ExprPtr additive();
    ast::ExprPtr modulo();
    ast::ExprPtr integerDivision();
    ast::ExprPtr multiplicative();
    ast::ExprPtr unary();
    ast::ExprPtr power();
    ast::ExprPtr primary();
    ast::ExprPtr literal(const Token& token);
    ast::ExprPtr nameOrCall(const Token& first);
    ast::ExprPtr call(const Token& function);
    ast::ExprPtr parenthesized();
    ast::ExprPtr membership(ast::ExprPtr operand, bool negated);
    ast::ExprPtr subqueryExpression(ast::Expr::Kind kind);
    std::vector<ast::ExprPtr> expressionList();
    ast::Position positionOf(int offset) const;

    // Table definitions (ParserDefinitions.cpp).
    ast::Body create();
    ast::Body drop();
    ast::AlterTableStatement alter();
    ast::CreateTableStatement createTable();
    ast::CreateIndexStatement createIndex(bool unique);
    ast::ColumnDefinition columnDefinition();
    ast::TableConstraint tableConstraint(const QString& constraintName);
    FieldShape fieldType();
    QVariant defaultValue();
    QStringList nameList();

    const QString& text_;
    QList<Token> tokens_;
    qsizetype pos_ = 0;
    ast::Position origin_;
    int clause_ = syntax::NotAStatement;
    int expressionStart_ = -1;   // offset of the expression being read, -1 outside one
    int nesting_ = 0;            // depth of the statement read so far (see Nesting.h)

    friend class ClauseScope;
    friend class ExpressionScope;
};

// Sets the error number of the clause being read for the scope's lifetime.
class ClauseScope {
public:
    ClauseScope(Parser& parser, int number) : parser_(parser), saved_(parser.clause_) { parser.clause_ = number; }
    ~ClauseScope() { parser_.clause_ = saved_; }
    ClauseScope(const ClauseScope&) = delete;
    ClauseScope& operator=(const ClauseScope&) = delete;

private:
    Parser& parser_;
    int saved_;
};

// Marks where the outermost expression being read starts, for its error message.
class ExpressionScope {
public:
    ExpressionScope(Parser& parser, int offset) : parser_(parser), saved_(parser.expressionStart_)
    {
        if (saved_ < 0)
            parser.expressionStart_ = offset;
    }
    ~ExpressionScope() { parser_.expressionStart_ = saved_; }
    ExpressionScope(const ExpressionScope&) = delete;
    ExpressionScope& operator=(const ExpressionScope&) = delete;

private:
    Parser& parser_;
    int saved_;
};

// Words that end an expression or a name list and so are never names or aliases.
bool isReserved(const QString& word);

} // namespace engine::sql
