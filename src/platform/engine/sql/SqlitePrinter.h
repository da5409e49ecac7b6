#pragma once

// Prints a resolved syntax tree as SQLite SQL, or as PostgreSQL SQL for a database server
// (Options::dialect): one printer, which differs by dialect only where the two SQLs do.
// Expressions are fully parenthesized, so the dialect's precedence survives; every name is a
// quoted identifier, every value a quoted literal or a placeholder (?N, $N on the server).
// Split over SqlitePrinter.cpp (expressions), SqliteSelectPrinter.cpp (SELECT, FROM),
// CrosstabPrinter.cpp, SqliteStatementPrinter.cpp and ServerForms.cpp (the server's forms
// of operators, truth values, Like and stored values).
//
// On the server a truth value is a boolean where it is tested and -1 or 0 where it is used
// as a value; text columns carry the text collation; Like is matched over case-folded text
// by a regular expression; the row key within a statement is ctid.

#include "platform/engine/sql/Ast.h"

#include <QHash>

#include <functional>

namespace engine::sql {

// A value as an SQLite literal: NULL, a number, 'quoted text' or X'blob'; dates as their
// canonical text. For the server dates are TIMESTAMP '...', reals double precision.
QString literalSql(const QVariant& value, Dialect dialect = Dialect::Sqlite);

// " KEYWORD body", or nothing for an empty body.
QString clause(const QString& keyword, const QString& body);

class SqlitePrinter {
public:
    // `catalog` tells the server printer the types of the columns it writes; `declared`
    // gives the types of declared parameters.
    SqlitePrinter(const QStringList& parameters, const Options& options, const Catalog* catalog = nullptr,
                  const QList<DeclaredParameter>& declared = {});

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
    // An expression printed as itself: a truth value as the dialect's condition.
    QString value(const ast::Expr& expr) const;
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
    QString orderBy(const std::vector<ast::OrderItem>& items, bool reversed = false, bool resultColumns = false) const;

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

    // --- where the dialects differ (ServerForms.cpp for the server's) ---
    bool server() const { return options_.dialect == Dialect::Postgres; }
    QString literal(const QVariant& value) const { return literalSql(value, options_.dialect); }
    // The printed expression with the text collation where its value may be text; on the
    // server where it is known to be text (a column carries its own collation).
    QString collated(const QString& printed, const ast::Expr& expr) const;
    // An expression as ORDER BY sorts by it: text in the file's order, by its case-folded
    // characters.
    QString ordered(const ast::Expr& expr) const;
    // The rows of a grouped core in the order of their groups, which the file gives them
    // in anyway; nothing for the file.
    QString groupOrder(const ast::SelectCore& core) const;
    // " DESC" or nothing; Null first in ascending order, as in the file.
    QString direction(bool descending) const;
    // A tested condition used as a value: -1, 0 or Null.
    QString truthValue(const QString& condition) const;
    // A value that is tested: on the server a number is true when it is not 0.
    QString tested(const ast::Expr& value) const;
    // The key of a row within one statement, of the qualified table or unqualified.
    QString rowKey(const QString& qualifier = {}) const;
    // The value converted as the column of schema.table stores it, or refused.
    QString stored(const QString& value, const QString& schema, const QString& table, const QString& column) const;
    QString serverArithmetic(const ast::Expr& expr) const;
    QString serverNumber(const ast::Expr& expr) const;   // an operand of arithmetic
    QString serverText(const ast::Expr& expr) const;     // an operand of &
    QString serverLike(const ast::Expr& expr) const;
    QString serverCall(const ast::Expr& call, const QStringList& arguments) const;

    QHash<QString, int> placeholders_;   // case-folded name -> placeholder number
    QHash<QString, DataType> declaredTypes_;   // case-folded name -> declared type
    Options options_;
    const Catalog* catalog_ = nullptr;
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

// INSERT INTO schema.table (columns) of the rows of a SELECT, each value converted by
// `store`; the table unqualified without a schema.
using StoreValue = std::function<QString(const QString& value, const QString& schema, const QString& table,
                                         const QString& column)>;
QString storingInsert(const QString& schema, const QString& table, const QStringList& columns, const QString& selectSql,
                      const StoreValue& store);

// The server's type of a value of a field type, for a CAST: its storage form's type.
QString serverValueType(DataType type);

// The table an UPDATE or DELETE changes, by its name (not its alias); empty for others.
QString changedTable(const ast::Body& body);

// True when the expression has an aggregate function outside any subquery.
bool hasAggregate(const ast::Expr& expr);

// Whether the value may be text, which compares through the text collation.
bool mayBeText(const ast::Expr& expr);

} // namespace engine::sql
