/*
 * Turns one statement or expression of the query dialect into SQL text and gathers the details
 * that go with it. A statement is parsed into a tree, resolved against the catalog, printed, and
 * then described by its kind; a SELECT with a single core also gets its lookup and key details. An
 * expression takes the same parse, resolve and print path, but adds to a parameter list the caller
 * owns. The remaining functions build quoted names, text literals and the INSERT that converts
 * each value for its column, and compare names.
 */
#include "platform/engine/sql/Translator.h"

#include "platform/engine/sql/Lookups.h"
#include "platform/engine/sql/Parser.h"
#include "platform/engine/sql/Resolver.h"
#include "platform/engine/sql/SqlitePrinter.h"

namespace engine::sql {

namespace {

// Merges several lambdas into one callable by inheriting the call operator of each, so that
// std::visit picks the handler by the type held. A body type that no handler accepts does not
// compile, so a new kind of statement needs its own handler.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

// Fills what a statement's kind adds to its SQL: the target, the parts of a SELECT, the
// pieces of a crosstab.
void describe(const ast::Body& body, const SqlitePrinter& printer, Statement& statement)
{
    using Kind = Statement::Kind;
    std::visit(Overloaded{
                   [&](const ast::SelectStatement& select) {
                       // The INTO clause is looked for in the first core only, also when a UNION
                       // has several. The list of cores must not be empty here.
                       const std::optional<ast::IntoTarget>& into = select.select->cores.front().into;
                       statement.kind = into ? Kind::SelectInto : Kind::Select;
                       statement.select = printer.parts(*select.select);
                       if (into) {
                           statement.targetTable = into->table;
                           statement.targetDatabase = into->database;
                       }
                   },
                   [&](const ast::CrosstabStatement& crosstab) {
                       statement.kind = Kind::Crosstab;
                       statement.crosstab = printer.crosstab(crosstab);
                   },
                   [&](const ast::InsertStatement& insert) {
                       statement.kind = Kind::Insert;
                       statement.targetTable = insert.target.table;
                       statement.targetDatabase = insert.target.database;
                       // An INSERT without a SELECT leaves the parts at their defaults, so
                       // baseTable stays empty.
                       if (insert.select)
                           statement.select = printer.parts(*insert.select);
                   },
                   [&](const ast::UpdateStatement&) {
                       statement.kind = Kind::Update;
                       statement.targetTable = changedTable(body);
                   },
                   [&](const ast::DeleteStatement&) {
                       statement.kind = Kind::Delete;
                       statement.targetTable = changedTable(body);
                   },
                   [&](const ast::CreateTableStatement& create) {
                       statement.kind = Kind::CreateTable;
                       statement.targetTable = create.table;
                   },
                   [&](const ast::DropTableStatement& drop) {
                       statement.kind = Kind::DropTable;
                       statement.targetTable = drop.table;
                   },
                   [&](const ast::CreateIndexStatement& create) {
                       statement.kind = Kind::CreateIndex;
                       statement.targetTable = create.table;
                   },
                   [&](const ast::DropIndexStatement& drop) {
                       statement.kind = Kind::DropIndex;
                       statement.targetTable = drop.table;
                   },
                   [&](const ast::AlterTableStatement& alter) {
                       statement.kind = Kind::AlterTable;
                       statement.targetTable = alter.table;
                   },
               },
               body);
}

// The server matches quoted names only as spelled; the file without regard to case.
Spelling spellingFor(const Options& options)
{
    return options.dialect == Dialect::Postgres ? Spelling::AsDefined : Spelling::AsWritten;
}

QString quoted(const QString& text, QChar quote)
{
    QString doubled = text;
    // Doubling comes before the outer quotes are added, or those would be doubled too: with ' as
    // the quote, it's becomes it''s and then 'it''s'.
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

} // namespace

// The text is kept as UTF-8 in the base class, and text() reads it back from there.
SyntaxError::SyntaxError(int number, const QString& text)
    : std::runtime_error(text.toStdString()), number_(number)
{
}

Statement translate(const QString& text, const Catalog& catalog, const Options& options)
{
    ast::Statement tree = parseStatement(text);
    // Resolving has to come before printing, because the printer is built from the parameters and
    // declarations found here.
    const Binding binding = resolveStatement(tree, catalog, spellingFor(options));
    // What a record set reads by key: a plain SELECT's lookups and the columns its joined
    // and computed columns follow.
    ast::SelectCore* plain = nullptr;
    // Held in a local until the end: describe() assigns statement.select as a whole and would wipe
    // anything stored there earlier.
    QStringList lookupChecks;
    // A UNION has more than one core, so plain stays null and the lookup steps are skipped for it.
    // The pointer leads into the tree and is good only while the tree lives and its cores stay
    // put.
    if (auto* select = std::get_if<ast::SelectStatement>(&tree.body); select && select->select->cores.size() == 1) {
        plain = &select->select->cores.front();
        lookupChecks = markLookups(*select->select, catalog);
    }
    const SqlitePrinter printer(binding.parameters, options, &catalog, binding.declared);
    Statement statement;
    statement.parameters = binding.parameters;
    statement.declared = binding.declared;
    statement.tables = binding.tables;
    statement.sql = printer.statement(tree.body);
    describe(tree.body, printer, statement);
    // baseTable is filled by describe(), so this test must follow it. The test also keeps a SELECT
    // without FROM away from the front() call below.
    if (plain && !statement.select.baseTable.isEmpty()) {
        const ast::TableSource* base = plain->from.front().get();
        // The leftmost table lies at the bottom of the left branches: for (A join B) join C the
        // walk goes from the outer join to the inner one and ends at A.
        while (base->kind == ast::TableSource::Kind::Join)
            base = base->left.get();
        // Columns may be qualified by the alias, so it is passed beside the real name; without an
        // alias the name serves as both.
        statement.select.derivedFrom = derivedColumnSources(
            *plain, base->name, base->alias.isEmpty() ? base->name : base->alias, catalog);
        lookupNames(*plain, catalog, statement.select.leftOut, statement.select.leftOutColumns);
        statement.select.keyFromChecks = lookupChecks;
    }
    return statement;
}

QString translateExpression(const QString& text, const Catalog& catalog, const QStringList& tablesInScope,
                            QStringList& parameters, const QList<QPair<QString, QString>>& aliases,
                            const Options& options)
{
    ast::ExprPtr expr = parseExpression(text);
    // New names go after those passed in: with one name already in the list, the first new
    // parameter becomes the second placeholder.
    QStringList bound = parameters;
    resolveExpression(*expr, catalog, tablesInScope, bound, aliases, spellingFor(options));
    const QString sql = SqlitePrinter(bound, options, &catalog).condition(*expr);
    parameters = bound;   // only once the whole expression is known to be good
    return sql;
}

QString storedValueSql(const QString& valueSql, const QString& schema, const QString& table, const QString& column)
{
    // valueSql goes in as SQL, unquoted, while the three names become text literals. The arg()
    // call with several strings replaces all markers in one pass, so a %2 inside valueSql stays as
    // it is.
    return QStringLiteral("tv_store(%1, %2, %3, %4)").arg(valueSql, quoteText(schema), quoteText(table), quoteText(column));
}

QString storingInsertSql(const QString& schema, const QString& table, const QStringList& columns,
                         const QString& selectSql)
{
    return storingInsert(schema, table, columns, selectSql, storedValueSql);
}

// The columns must stand in the order of the SELECT's result columns, since they are paired by
// position alone. An empty list would print empty parentheses, which is not valid SQL.
QString storingInsert(const QString& schema, const QString& table, const QStringList& columns, const QString& selectSql,
                      const StoreValue& store)
{
    // The SELECT's columns are named by position, so that each reaches its own column.
    QStringList positions, targets, values;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // For columns Id and Name the source's columns are called "1" and "2", whatever the SELECT
        // calls them; "1" is then stored into "Id" and "2" into "Name".
        const QString position = quoteIdentifier(QString::number(i + 1));
        positions << position;
        targets << quoteIdentifier(columns[i]);
        values << store(position, schema, table, columns[i]);
    }
    const QString comma = QStringLiteral(", ");
    // With an empty schema the table is printed unqualified. All pieces are filled in by one arg()
    // call, so percent signs in selectSql are not taken for markers.
    return QStringLiteral("WITH \"tv_source\"(%1) AS (%2) INSERT INTO %3 (%4) SELECT %5 FROM \"tv_source\"")
        .arg(positions.join(comma), selectSql,
             schema.isEmpty() ? quoteIdentifier(table) : quoteIdentifier(schema) + u'.' + quoteIdentifier(table),
             targets.join(comma), values.join(comma));
}

bool sameIdentifier(const QString& one, const QString& other)
{
    if (one.size() != other.size())
        return false;
    for (qsizetype i = 0; i < one.size(); ++i) {
        const QChar a = one[i], b = other[i];
        // Characters that differ can match only when both are ASCII. Without the range tests the
        // Kelvin sign, whose lower case is a plain k, would equal K.
        if (a != b && (a.unicode() > 127 || b.unicode() > 127 || a.toLower() != b.toLower()))
            return false;
    }
    return true;
}

QString quoteIdentifier(const QString& name) { return quoted(name, u'"'); }

QString quoteText(const QString& text) { return quoted(text, u'\''); }

} // namespace engine::sql
