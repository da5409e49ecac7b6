#pragma once

// The program's query dialect, parsed into a syntax tree and printed as SQLite SQL, or as
// PostgreSQL SQL for a database server (Options::dialect).
//
// Dialect: [bracketed names]; #m/d/yyyy# dates; "double" and 'single' quoted text (a doubled
// quote inside is one quote); Yes/No/True/False; Delete * from; Like with * ? # [..];
// & concatenation; / real division, \ integer division, Mod; Date(), Now(), IIf, Nz and the
// other built-in functions of Functions.h; PARAMETERS declarations; [Name] parameter
// references; SELECT ... INTO table [IN 'file']; INSERT INTO ... [IN 'file'];
// TRANSFORM ... PIVOT [IN (...)] crosstabs; DISTINCT, DISTINCTROW, TOP n [PERCENT] (with
// the rows tied with the last), subqueries, UNION [ALL]; nested joins, also in UPDATE;
// CREATE TABLE / DROP TABLE / CREATE [UNIQUE] INDEX / DROP INDEX / ALTER TABLE ADD COLUMN.
//
// Text compares without regard to case through one collation (TextCollation of Functions.h)
// in every comparison, IN, BETWEEN, GROUP BY, DISTINCT, ORDER BY, Min/Max and pivot
// heading; text compared with a date is read as a date.
//
// Values never become SQL text except as printed literals: identifiers are always printed
// in double quotes with embedded quotes doubled, text literals in single quotes with
// embedded quotes doubled, numbers in their canonical form, dates in canonical text.

#include "platform/engine/FieldTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QList>

#include <optional>
#include <stdexcept>

namespace engine::sql {

// Raised for text the dialect does not accept; number is the engine's error number
// (3075 syntax error in an expression, 3129 not a statement, 3142 text after the end,
// 3131 syntax error in FROM, 3134 syntax error in INSERT, 3144 in UPDATE, 3290 in a
// table definition, 3125 not a valid name; also 3085 undefined function, 3078 no such
// table or query, 3141 in a SELECT, 3128 in a DELETE, 3360 too deeply nested).
namespace syntax {
constexpr int InExpression = 3075;
constexpr int UndefinedFunction = 3085;
constexpr int InputNotFound = 3078;
constexpr int NotAStatement = 3129;
constexpr int InFrom = 3131;
constexpr int InInsert = 3134;
constexpr int InSelect = 3141;
constexpr int TextAfterEnd = 3142;
constexpr int InUpdate = 3144;
constexpr int InDelete = 3128;
constexpr int InTableDefinition = 3290;
constexpr int InvalidName = 3125;
constexpr int TooComplex = 3360;
} // namespace syntax

// The SQL a statement is printed in: SQLite's for a database file, PostgreSQL's for a
// database server (whose schema ServerSchema.h prepares).
enum class Dialect { Sqlite, Postgres };

class SyntaxError : public std::runtime_error {
public:
    SyntaxError(int number, const QString& text);
    int number() const { return number_; }
    QString text() const { return QString::fromStdString(what()); }

private:
    int number_;
};

// What the translator needs to know of the database: which names are tables (and their
// columns) and which are saved queries (and their text). A bracketed name that is not a
// column of any table in scope, nor a declared PARAMETER, is a parameter.
class Catalog {
public:
    virtual ~Catalog() = default;
    // Column names of a table, matched without regard to case; nullopt if no such table.
    virtual std::optional<QStringList> tableColumns(const QString& table) const = 0;
    // The dialect text of a saved query, matched without regard to case; nullopt if none.
    virtual std::optional<QString> savedQuery(const QString& name) const = 0;
    // A table's name as the database spells it (tableColumns spells its columns so), for a
    // database whose names match only as spelled; the name as given when not known.
    virtual QString tableName(const QString& table) const { return table; }
    // An index of a table by its name as the database spells it; the name as given when
    // not known.
    virtual QString indexName(const QString& table, const QString& index) const
    {
        Q_UNUSED(table);
        return index;
    }
    // The column sets of a table of which no two rows hold equal values under the columns'
    // own comparison (its primary key, its unique indexes); none when not known.
    virtual QList<QStringList> uniqueKeys(const QString& table) const
    {
        Q_UNUSED(table);
        return {};
    }
    // The columns of a table's primary key; none when it has none or it is not known.
    virtual QStringList primaryKey(const QString& table) const
    {
        Q_UNUSED(table);
        return {};
    }
    // How `=` compares a column's values: its type affinity and collation ("TEXT NOCASE");
    // nullopt when not known.
    virtual std::optional<QString> columnComparison(const QString& table, const QString& column) const
    {
        Q_UNUSED(table);
        Q_UNUSED(column);
        return std::nullopt;
    }
    // The declared type of a table's column ("DATETIME", "TEXT(50)"); empty when unknown.
    // Text compared with a date column is read as a date.
    virtual QString columnType(const QString& table, const QString& column) const
    {
        Q_UNUSED(table);
        Q_UNUSED(column);
        return {};
    }
};

struct DeclaredParameter {
    QString name;
    QString typeName;   // as written: DateTime, Text, Long, ...
};

// The pieces of a plain SELECT, printed without their keywords in the statement's SQL, so
// the engine can build the key and row statements of a dynaset and and-in a filter.
struct SelectParts {
    bool distinct = false;
    bool aggregate = false;   // GROUP BY, HAVING or an aggregate function in the list
    bool compound = false;    // UNION: the parts below are empty, use Statement::sql
    QString columns;          // select list
    QString from;             // FROM clause body; empty when there is none
    QString where;
    QString groupBy;
    QString having;
    QString orderBy;
    QString reversedOrderBy;  // the same terms, each in the other direction
    QString limit;            // from TOP n
    QList<QPair<QString, QString>> aliases;   // select-list aliases and their printed expressions
    QString baseTable;        // leftmost table of FROM as named in the catalog; empty when
                              // that is a subquery or a saved query
    QString baseQualifier;    // how the printed SQL qualifies the base table ("\"Shipments\""
                              // or the quoted alias)
    QStringList rowKey;       // what identifies a row of the base table, qualified: its rowid
                              // in the file, its primary key's columns on the server (none
                              // when it has no primary key)
    QString keyFrom;          // FROM without its lookup joins, which neither add nor drop
                              // rows; empty when it has none
    QStringList leftOut;          // the tables keyFrom leaves out, as the statement names them,
    QStringList leftOutColumns;   // and their columns
    QStringList keyFromChecks;    // statements giving 1 when keyFrom would not hold in the
                                  // file as it is (keys equal under the text comparison)
    QStringList derivedFrom;  // the base table's columns that joined and computed columns
                              // are read through (named in them or in join conditions)
};

// A TRANSFORM statement. Where every row aggregate can be put together from its parts (Count,
// Sum, Avg, Min, Max), the engine reads its source once: cellsSql() groups the rows by the row
// headings and the pivot value, and the rows it gives are pivoted into columns, one per heading.
// Otherwise it first runs pivotValuesSql (same parameters) to learn the column headings, then
// crosstabSql() with them, one aggregate per heading over each row group.
struct Crosstab {
    QString pivotValuesSql;   // SELECT DISTINCT <pivot> FROM ... WHERE ... ORDER BY 1
    QString rowColumns;       // the SELECT list of row headings and row aggregates
    QString from;
    QString where;
    QString groupBy;
    QString having;
    QString orderBy;
    QString pivotExpression;  // printed text of the PIVOT expression
    bool pivotIsText = false; // its values may be text, compared through the text collation
    QString valueFunction;    // aggregate of TRANSFORM: count, sum, avg, min, max, first, last
    QString valueArgument;    // its argument ("*" for Count(*))
    bool valueIsText = false; // Min or Max of values that may be text, which compare as text
    // The type of every heading's column, where the aggregate tells it: a heading with no
    // rows in the first rows read must not make a column of counts a column of text.
    std::optional<DataType> valueType;
    QString valueAlias;
    // PIVOT expr IN (v1, v2, ...): the headings in that order (dates as canonical text);
    // pivotValuesSql is then empty.
    bool headingsFixed = false;
    QVariantList fixedHeadings;
    Dialect dialect = Dialect::Sqlite;   // of the pieces above, and of crosstabSql's text

    // The grouped pass, of the file only; empty parts when a row aggregate cannot be put
    // together.
    QString groupedItems;          // the row items, their aggregates over the row group
    QString groupedKeep;           // HAVING likewise; empty when there is none
    QStringList groupedOrder;      // ORDER BY terms likewise, each with its collation
    QStringList groupedDirections; // " DESC" or nothing, one per term
    // The names SQLite gives the row items (read from the prepared cellsSql); with them
    // crosstabSql() pivots the grouped rows rather than the source's rows.
    QStringList rowNames;
    bool grouped() const { return !groupedItems.isEmpty(); }
};

// Columns of cellsSql() after the row items, in this order.
enum class CellColumn { Keep, Row, Column, Heading, Value };
inline constexpr int CellColumns = 5;

// Column heading of a pivot value: its text (a date in the short date form); a null value
// is "<>".
QString pivotHeading(const QVariant& value);
// One row per row group and pivot value, in the crosstab's order: the row items, then
// tv_keep (1 when the group meets HAVING, else 0), tv_row (the row group's number),
// tv_column (the heading's number from 1: its place in `headings`, or without them in
// the order of the pivot values), tv_heading (the pivot value) and tv_value (the
// TRANSFORM aggregate over the rows of the group with that pivot value).
QString cellsSql(const Crosstab& crosstab, const QVariantList* headings);
// The final SELECT: row columns, then one column per heading in the given order.
QString crosstabSql(const Crosstab& crosstab, const QVariantList& headings);

struct Statement {
    enum class Kind {
        Select, SelectInto, Crosstab, Insert, Update, Delete,
        CreateTable, DropTable, CreateIndex, DropIndex, AlterTable,
    };
    Kind kind = Kind::Select;
    QString sql;                       // complete statement; placeholders ?1..?N ($1..$N
                                       // for the server);
                                       // for a crosstab only with fixed headings (else
                                       // empty: see Crosstab)
    QStringList parameters;            // name of placeholder ?i is parameters[i-1]; one
                                       // entry per distinct name, case-insensitively;
                                       // a declared parameter the text never uses has
                                       // none. Pieces such as pivotValuesSql may use
                                       // fewer: bind up to their own parameter count.
    QList<DeclaredParameter> declared; // PARAMETERS clause, in declaration order
    QStringList tables;                // the tables it reads, saved queries' included
    SelectParts select;                // Select, and the source of SelectInto / Insert
    Crosstab crosstab;                 // Crosstab
    QString targetTable;               // SelectInto, Insert, Update, Delete, DDL
    QString targetDatabase;            // the 'file' of IN 'file', as written; else empty
};

struct Options {
    // Schema name under which the engine attaches the file of an IN 'file' clause; the
    // printed SQL qualifies the target table with it.
    QString externalSchema = QStringLiteral("tv_external");
    Dialect dialect = Dialect::Sqlite;
};

// Parses one statement of the dialect (a trailing ';' is allowed) and prints it for SQLite,
// or for the server when the options say so.
Statement translate(const QString& text, const Catalog& catalog, const Options& options = {});

// An expression of the dialect, such as a record-set filter ("Shipments.Late = Yes"),
// printed for SQLite or, by the options, the server; its parameter references are appended
// to `parameters` (existing names keep their placeholder numbers). A name that is no
// column of the tables but one of `aliases` (a SELECT's, see SelectParts) stands for that
// alias's expression.
QString translateExpression(const QString& text, const Catalog& catalog,
                            const QStringList& tablesInScope, QStringList& parameters,
                            const QList<QPair<QString, QString>>& aliases = {}, const Options& options = {});

// A value written into a column of schema.table in the file, converted as the column stores
// it or refused (see StoredValue.h): tv_store(value, 'schema', 'table', 'column').
QString storedValueSql(const QString& valueSql, const QString& schema, const QString& table, const QString& column);
// INSERT INTO schema.table (columns) of the rows of a SELECT, each value converted for its
// column.
QString storingInsertSql(const QString& schema, const QString& table, const QStringList& columns,
                         const QString& selectSql);

// Whether two names are one name as the file compares names: ASCII letters without regard
// to case, every other character as it is.
bool sameIdentifier(const QString& one, const QString& other);

// Literal printing used everywhere a value must appear in SQL text.
QString quoteIdentifier(const QString& name);   // "na""me"
QString quoteText(const QString& text);         // 'it''s'

} // namespace engine::sql
