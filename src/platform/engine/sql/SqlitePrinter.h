#pragma once

// Prints a resolved syntax tree as SQLite SQL. Expressions are fully parenthesized, so the
// dialect's precedence survives; every name is a quoted identifier, every value a quoted
// literal or a ?N placeholder. Split over SqlitePrinter.cpp (expressions),
// SqliteSelectPrinter.cpp (SELECT, FROM, crosstabs) and SqliteStatementPrinter.cpp.

#include "platform/engine/sql/Ast.h"

#include <QHash>

namespace engine::sql {

// A value as an SQLite literal: NULL, a number, 'quoted text' or X'blob'; dates as their
// canonical text.
QString literalSql(const QVariant& value);

// " KEYWORD body", or nothing for an empty body.
QString clause(const QString& keyword, const QString& body);

class SqlitePrinter {
public:
    SqlitePrinter(const QStringList& parameters, const Options& options);

    // An expression whose value is used: a truth value is -1 or 0, as in the dialect.
    QString expression(const ast::Expr& expr) const;
    // An expression that is tested (WHERE, ON, HAVING, IIf): comparisons stay plain, so
    // SQLite can use its indexes.
    QString condition(const ast::Expr& expr) const;
    QString select(const ast::Select& select) const;
    SelectParts parts(const ast::Select& select) const;
    Crosstab crosstab(const ast::CrosstabStatement& crosstab) const;

    // The complete SQLite statement; a crosstab has one only with fixed headings.
    QString statement(const ast::Body& body) const;

private:
    // Text compared with a date is read as a date: the other operand, printed for that.
    QString compared(const ast::Expr& expr, const ast::Expr& other) const;
    QString comparison(const ast::Expr& expr) const;
    QString parameter(const QString& name) const;
    QString call(const ast::Expr& call) const;
    QString list(const std::vector<ast::ExprPtr>& exprs, size_t from = 0) const;
    // Terms [from, to) of an And or Or chain, grouped as a balanced tree.
    QString balanced(const std::vector<const ast::Expr*>& terms, size_t from, size_t to, const QString& op) const;

    QString core(const ast::SelectCore& core) const;
    // GROUP BY of a core: its own, a DISTINCT's items (so that they compare as text does),
    // or the row keys of a DISTINCTROW's tables.
    QString groupBy(const ast::SelectCore& core) const;
    bool distinctByGroups(const ast::SelectCore& core) const;
    QString distinctRowKeys(const ast::SelectCore& core) const;
    QString clauses(const ast::SelectCore& core) const;   // FROM ... HAVING
    // LIMIT of a core's TOP n [PERCENT], rows tied with the last included.
    QString limit(const ast::SelectCore& core, const std::vector<ast::OrderItem>& order) const;
    QString items(const ast::SelectCore& core) const;
    // `withLookups` false leaves the lookup joins out.
    QString from(const std::vector<ast::TableSourcePtr>& sources, bool withLookups = true) const;
    QString source(const ast::TableSource& source, bool withLookups = true) const;
    QString orderBy(const std::vector<ast::OrderItem>& items, bool reversed = false) const;

    QString print(const ast::SelectStatement& statement) const;
    QString print(const ast::CrosstabStatement& statement) const;
    QString print(const ast::InsertStatement& insert) const;
    QString print(const ast::UpdateStatement& update) const;
    QString print(const ast::DeleteStatement& deletion) const;
    QString print(const ast::CreateTableStatement& create) const;
    QString print(const ast::DropTableStatement& drop) const;
    QString print(const ast::CreateIndexStatement& create) const;
    QString print(const ast::DropIndexStatement& drop) const;
    QString print(const ast::AlterTableStatement& alter) const;
    QString column(const ast::ColumnDefinition& column, bool counter, bool primaryKey) const;
    QString target(const ast::IntoTarget& target) const;

    QHash<QString, int> placeholders_;   // case-folded name -> placeholder number
    Options options_;
    // For an UPDATE through an outer join: the changed table's place in the join, printed
    // as a copy of its rows with their keys, and columns printed with their sources.
    const ast::TableSource* keyedCopy_ = nullptr;
    bool qualifyColumns_ = false;
    mutable int depth_ = 0;              // of the expression being printed (Nesting.h)
    // A crosstab's row items in its one grouped pass (by row group and pivot value): each
    // aggregate is put together from its parts over the row group by the window tv_group.
    // An aggregate that cannot be (First, StDev, ...) sets `partsFailed_`.
    mutable bool overRowGroup_ = false;
    mutable bool partsFailed_ = false;
    void groupedParts(const ast::CrosstabStatement& statement, Crosstab& crosstab) const;
};

// The table an UPDATE or DELETE changes, by its name (not its alias); empty for others.
QString changedTable(const ast::Body& body);

// True when the expression has an aggregate function outside any subquery.
bool hasAggregate(const ast::Expr& expr);

// Whether the value may be text, which compares through the text collation.
bool mayBeText(const ast::Expr& expr);
// The printed expression with the text collation where its value may be text.
QString collated(const QString& printed, const ast::Expr& expr);

} // namespace engine::sql
