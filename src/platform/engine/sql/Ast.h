#pragma once

// The syntax tree of one dialect statement. The parser builds it, the resolver binds its
// names (columns, parameters, select-list aliases) and the printers walk it.

#include "platform/engine/FieldTypes.h"
#include "platform/engine/sql/Translator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace engine::sql::ast {

// Where a name was written: its offset in the statement text, preceded by the offsets of
// the saved-query names through which it was reached. Compared lexicographically, it
// orders parameters by their first appearance.
using Position = QList<int>;

struct Select;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using SelectPtr = std::unique_ptr<Select>;

enum class Operator {
    Or, And, Xor, Not,
    Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    Concat, Add, Subtract, Multiply, Divide, IntegerDivide, Modulo, Power, Negate,
};

// What a name stands for, decided by the resolver.
enum class NameRole { Unresolved, Column, Parameter, Alias };

struct Expr {
    enum class Kind {
        Literal,     // value: null, qint64, double, QString, QDateTime (a #date#)
        Name,        // [qualifier.]name: a column, a parameter or a select-list alias
        Star,        // * or qualifier.*
        Unary,       // op operand
        Binary,      // operand op operand
        Like,        // operand [Not] Like pattern
        Between,     // operand [Not] Between low And high
        InList,      // operand [Not] In (operand, ...)
        InSelect,    // operand [Not] In (select)
        IsNull,      // operand Is [Not] Null
        Exists,      // Exists (select)
        Subquery,    // (select) as a value
        Call,        // function(operands); Count(*) has star set
    };

    Kind kind = Kind::Literal;
    QVariant value;                 // Literal
    QString qualifier;              // Name, Star
    QString name;                   // Name; the function name of a Call
    Position position;              // Name
    NameRole role = NameRole::Unresolved;
    const Expr* aliased = nullptr;  // the aliased expression of an Alias name ...
    QString aliasSql;               // ... or, for a finished SELECT's alias, its SQLite text
    QString source;                 // Column: the qualifier of the source it belongs to
    std::optional<DataType> type;   // the value's type where the resolver can tell it
    Operator op = Operator::Or;     // Unary, Binary
    bool negated = false;           // Like, Between, InList, InSelect, IsNull
    bool star = false;              // Call: Count(*)
    std::vector<ExprPtr> operands;
    SelectPtr select;               // InSelect, Exists, Subquery
};

struct SelectItem {
    ExprPtr expr;
    QString alias;            // as written after AS, else given by the resolver (Expr1000)
    bool aliasWritten = false;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

enum class JoinType { Inner, Left, Right };

struct TableSource;
using TableSourcePtr = std::unique_ptr<TableSource>;

struct TableSource {
    enum class Kind { Table, Subquery, Join };
    Kind kind = Kind::Table;
    Position position;
    QString name;       // Table: as written
    QString alias;      // Table, Subquery
    SelectPtr select;   // Subquery, also a saved query inlined by the resolver
    JoinType join = JoinType::Inner;
    TableSourcePtr left, right;
    ExprPtr on;
    bool lookup = false;   // a LEFT JOIN that neither adds nor drops rows (Lookups.h)
};

struct IntoTarget {
    QString table;
    QString database;   // of IN 'file'; empty for this database
};

struct SelectCore {
    bool distinct = false;
    bool distinctRow = false;       // one row per record of the tables whose fields it selects
    std::optional<qint64> top;
    bool topPercent = false;
    std::vector<SelectItem> items;
    std::optional<IntoTarget> into;
    std::vector<TableSourcePtr> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

// One SELECT or several joined by UNION [ALL]; ORDER BY applies to the whole.
struct Select {
    std::vector<SelectCore> cores;
    std::vector<bool> unionAll;   // between cores[i] and cores[i + 1]
    std::vector<OrderItem> orderBy;
};

struct SelectStatement {
    SelectPtr select;
};

struct CrosstabStatement {
    ExprPtr value;        // the aggregate call of TRANSFORM
    QString valueAlias;
    SelectPtr select;     // one core
    ExprPtr pivot;
    std::vector<ExprPtr> fixedHeadings;   // PIVOT ... IN (literals)
    bool headingsFixed = false;
};

struct InsertStatement {
    IntoTarget target;
    QStringList columns;
    std::vector<ExprPtr> values;   // VALUES (...)
    SelectPtr select;              // or INSERT ... SELECT
};

struct Assignment {
    QString qualifier;   // the table of the column, as written; may be empty
    QString column;
    ExprPtr value;
};

struct UpdateStatement {
    TableSourcePtr target;
    std::vector<Assignment> assignments;
    ExprPtr where;
};

struct DeleteStatement {
    QString table;                      // the table rows are deleted from
    std::vector<TableSourcePtr> from;
    ExprPtr where;
};

struct ColumnDefinition {
    QString name;
    FieldShape shape;
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;
    std::optional<QVariant> defaultValue;   // DEFAULT literal
};

struct TableConstraint {
    enum class Kind { PrimaryKey, Unique, ForeignKey };
    Kind kind = Kind::PrimaryKey;
    QString name;
    QStringList columns;
    QString referencedTable;
    QStringList referencedColumns;
};

struct CreateTableStatement {
    QString table;
    std::vector<ColumnDefinition> columns;
    std::vector<TableConstraint> constraints;
};

struct DropTableStatement {
    QString table;
};

struct IndexColumn {
    QString name;
    bool descending = false;
};

struct CreateIndexStatement {
    QString name;
    QString table;
    bool unique = false;
    std::vector<IndexColumn> columns;
    ExprPtr where;   // the rows the index holds; all when absent
};

struct DropIndexStatement {
    QString name;
    QString table;
};

struct AlterTableStatement {
    QString table;
    std::optional<ColumnDefinition> addColumn;
    QString dropColumn;
};

using Body = std::variant<SelectStatement, CrosstabStatement, InsertStatement, UpdateStatement,
                          DeleteStatement, CreateTableStatement, DropTableStatement,
                          CreateIndexStatement, DropIndexStatement, AlterTableStatement>;

struct Statement {
    QList<DeclaredParameter> declared;
    Body body;
};

} // namespace engine::sql::ast
