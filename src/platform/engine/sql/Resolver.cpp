/*
 * Binds the names of a parsed statement, in place: each becomes a column of a source in scope, a
 * select-list alias or a parameter, and expressions get a data type where one can be told. FROM is
 * walked first, so that sources are known before the expressions that name them; saved queries
 * found there are parsed and put into the tree as subqueries. One Resolver serves one call and
 * gathers the tables, the declared parameters and the parameter uses as it goes. The two functions
 * at the end run it, for a whole statement or for a lone expression, and read the parameter order
 * once the walk is over.
 */
#include "platform/engine/sql/Resolver.h"

#include "platform/engine/sql/Nesting.h"
#include "platform/engine/sql/Parser.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace engine::sql {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool containsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// `table` decides where column types come from: with a name the catalog is asked, and when it is
// empty `types` is read, index for index with `columns`.
struct Source {
    QString qualifier;     // the alias, else the table or query name
    QStringList columns;
    QString table;         // the catalog's table; empty for a subquery
    std::vector<std::optional<DataType>> types;   // of a subquery's columns, where known
};

// The names of a result's columns, and their types where known.
struct Columns {
    QStringList names;
    std::vector<std::optional<DataType>> types;
};

// The names visible in one SELECT: its sources, its select list (for aliases) and the
// enclosing SELECT's scope (for correlated subqueries).
struct Scope {
    const Scope* outer = nullptr;
    std::vector<Source> sources;
    std::vector<ast::SelectItem>* items = nullptr;
    // InProgress keeps an item from being taken as the meaning of a name inside its own
    // expression, which would otherwise recurse without end.
    enum class State { Pending, InProgress, Done };
    std::vector<State> itemStates;

    // The source with that column, of this SELECT or an enclosing one; with a qualifier,
    // the source of that name.
    const Source* find(const QString& qualifier, const QString& name) const
    {
        // The innermost SELECT is searched first, so its sources hide those of enclosing ones, and
        // within a SELECT the first source in FROM order wins. With a qualifier `name` is not
        // looked at, which is why callers may pass an empty one and why the source found need not
        // have that column.
        for (const Scope* scope = this; scope; scope = scope->outer)
            for (const Source& source : scope->sources)
                if (qualifier.isEmpty() ? containsName(source.columns, name) : sameName(source.qualifier, qualifier))
                    return &source;
        return nullptr;
    }
};

// What the dialect's built-in functions give: dates, numbers, text, or the type of their
// (first value) argument.
bool isNullLiteral(const ast::Expr& expr)
{
    return expr.kind == ast::Expr::Kind::Literal && (!expr.value.isValid() || expr.value.isNull());
}

// The type of either of two values: the one both have, or the other's where one is Null.
std::optional<DataType> commonType(const ast::Expr& one, const ast::Expr& other)
{
    // IIf(x, Null, 5) is dbLong, from the branch that is not Null. Two different known types, such
    // as dbLong and dbDouble, are not widened to a common one but give no type.
    if (isNullLiteral(one))
        return other.type;
    if (isNullLiteral(other) || one.type == other.type)
        return one.type;
    return std::nullopt;
}

// Reads the types of the operands, so these must be resolved before the call.
std::optional<DataType> callType(const ast::Expr& call)
{
    static const QSet<QString> dates = {
        QStringLiteral("date"), QStringLiteral("now"), QStringLiteral("time"), QStringLiteral("datevalue"),
        QStringLiteral("timevalue"), QStringLiteral("dateserial"), QStringLiteral("timeserial"),
        QStringLiteral("dateadd"), QStringLiteral("cdate"),
    };
    static const QSet<QString> texts = {
        QStringLiteral("format"), QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("mid"),
        QStringLiteral("ucase"), QStringLiteral("lcase"), QStringLiteral("trim"), QStringLiteral("ltrim"),
        QStringLiteral("rtrim"), QStringLiteral("space"), QStringLiteral("replace"), QStringLiteral("chr"),
        QStringLiteral("cstr"), QStringLiteral("string"), QStringLiteral("str"), QStringLiteral("hex"),
    };
    static const QSet<QString> sameAsArgument = {
        QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("first"), QStringLiteral("last"),
        QStringLiteral("nz"),
    };
    static const QSet<QString> mixed = {QStringLiteral("switch"), QStringLiteral("choose")};
    // Left$ is looked up as left: the sets hold lower-case names without the '$'.
    QString name = call.name.toLower();
    if (name.endsWith(u'$'))
        name.chop(1);
    if (dates.contains(name))
        return dbDate;
    if (texts.contains(name))
        return dbText;
    if (sameAsArgument.contains(name))
        return call.operands.empty() ? std::nullopt : call.operands.front()->type;
    if (name == QLatin1String("iif"))
        return call.operands.size() == 3 ? commonType(*call.operands[1], *call.operands[2]) : std::nullopt;
    if (mixed.contains(name))
        return std::nullopt;
    // Whatever the sets above do not list counts as a number. A new built-in function that gives
    // text or a date has to be added to its set, or expressions built on it are typed dbDouble.
    return dbDouble;
}

bool isDateOrNumber(std::optional<DataType> type) { return type && *type != dbText && *type != dbMemo; }

// The type of an expression from its operands' types, where it is plain.
std::optional<DataType> typeOf(const ast::Expr& expr)
{
    using Kind = ast::Expr::Kind;
    const auto operandType = [&](size_t i) { return expr.operands[i]->type; };
    switch (expr.kind) {
    case Kind::Literal:
        switch (expr.value.typeId()) {
        case QMetaType::LongLong: return dbLong;
        case QMetaType::Double: return dbDouble;
        case QMetaType::QString: return dbText;
        case QMetaType::QDateTime: return dbDate;
        default: return std::nullopt;
        }
    case Kind::Name:
        return expr.role == ast::NameRole::Alias ? expr.aliased->type : expr.type;
    case Kind::Unary:
        return expr.op == ast::Operator::Not ? std::optional<DataType>(dbBoolean) : operandType(0);
    case Kind::Binary:
        switch (expr.op) {
        case ast::Operator::Concat: return dbText;
        case ast::Operator::Add:
            // One date is enough, whatever the other operand is: a date + 1 stays a date. Without
            // a date both types must be known and not text, so 2 + 3 is dbDouble, while a sum with
            // a text or untyped operand stays untyped.
            if (operandType(0) == dbDate || operandType(1) == dbDate)
                return dbDate;
            return isDateOrNumber(operandType(0)) && isDateOrNumber(operandType(1)) ? std::optional<DataType>(dbDouble)
                                                                                  : std::nullopt;
        case ast::Operator::Subtract:
            // A date less a number is a date (a date - 7), but a date less a date is a plain
            // number. An untyped right operand counts as not a date, so the result is then dbDate.
            if (operandType(0) == dbDate && operandType(1) != dbDate)
                return dbDate;
            return dbDouble;
        case ast::Operator::Multiply:
        case ast::Operator::Divide:
        case ast::Operator::IntegerDivide:
        case ast::Operator::Modulo:
        case ast::Operator::Power: return dbDouble;
        default: return dbBoolean;
        }
    case Kind::Like:
    case Kind::Between:
    case Kind::InList:
    case Kind::InSelect:
    case Kind::IsNull:
    case Kind::Exists: return dbBoolean;
    // A subquery used as a value has the type of the first item of its first SELECT; a star there
    // gives none.
    case Kind::Subquery: {
        const ast::SelectCore& core = expr.select->cores.front();
        return core.items.empty() ? std::nullopt : core.items.front().expr->type;
    }
    case Kind::Call: return callType(expr);
    case Kind::Star: return std::nullopt;
    }
    return std::nullopt;
}

class Resolver {
public:
    Resolver(const Catalog& catalog, QList<DeclaredParameter> declared, Spelling spelling)
        : catalog_(catalog), declared_(std::move(declared)), spelling_(spelling)
    {
    }

    void statement(ast::Body& body)
    {
        // The overload of resolve() is picked at compile time, so a new kind of statement in
        // ast::Body needs one here before this builds.
        std::visit([this](auto& statement) { resolve(statement); }, body);
    }

    void expression(ast::Expr& expr, const QStringList& tables)
    {
        // This scope has no select list, so aliases can come only from printedAliases_. A table
        // the catalog does not know still becomes a source, with no columns: names qualified with
        // it bind to it, unqualified ones do not.
        Scope scope;
        for (const QString& table : tables) {
            const QString name = tableSpelling(table);
            scope.sources.push_back({name, catalog_.tableColumns(table).value_or(QStringList()), name, {}});
        }
        resolve(expr, scope);
    }

    const QList<DeclaredParameter>& declared() const { return declared_; }
    const QStringList& tables() const { return tables_; }
    void setPrintedAliases(const QList<QPair<QString, QString>>& aliases) { printedAliases_ = aliases; }

    // Declared parameters that are used, in declaration order, then the others by first
    // appearance; `existing` keep their places.
    QStringList parameterOrder(QStringList existing = {}) const
    {
        // Names are met in the order of the walk, not of the text: ON conditions, for example,
        // come before the select list. Sorting a copy by position restores the order of the text.
        // With B, A and C declared and a text that uses x, A and B, the result is B, A, x: C is
        // left out because it is unused.
        auto occurrences = occurrences_;
        std::stable_sort(occurrences.begin(), occurrences.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto used = [&](const QString& name) {
            return std::any_of(occurrences.begin(), occurrences.end(),
                               [&](const auto& occurrence) { return sameName(occurrence.second, name); });
        };
        for (const DeclaredParameter& parameter : declared_)
            if (used(parameter.name) && !containsName(existing, parameter.name))
                existing << parameter.name;
        for (const auto& occurrence : occurrences)
            if (!containsName(existing, occurrence.second))
                existing << occurrence.second;
        return existing;
    }

private:
    // --- statements ----------------------------------------------------------------------

    void resolve(ast::SelectStatement& statement) { select(*statement.select, nullptr); }

    void resolve(ast::CrosstabStatement& crosstab)
    {
        // The value, the pivot and the fixed headings stand outside the SELECT in the tree but
        // name its sources and aliases, so they are resolved while the scope of its first core
        // still exists.
        select(*crosstab.select, nullptr, [&](Scope& scope) {
            resolve(*crosstab.value, scope);
            resolve(*crosstab.pivot, scope);
            for (ast::ExprPtr& heading : crosstab.fixedHeadings)
                resolve(*heading, scope);
        });
    }

    void resolve(ast::InsertStatement& insert)
    {
        // The catalog is not asked about a target in another database; its table and column names
        // stay as written.
        if (insert.target.database.isEmpty()) {
            const QStringList columns = catalog_.tableColumns(insert.target.table).value_or(QStringList());
            insert.target.table = tableSpelling(insert.target.table);
            for (QString& column : insert.columns)
                column = spelled(columns, column);
            // Values go to the columns in table order when the statement names none.
            if (insert.columns.isEmpty())
                insert.columns = columns;
        }
        // The scope stays empty, so an unqualified name among the values has no column or alias to
        // match and becomes a parameter.
        Scope scope;
        for (ast::ExprPtr& value : insert.values)
            resolve(*value, scope);
        if (insert.select)
            select(*insert.select, nullptr);
    }

    void resolve(ast::UpdateStatement& update)
    {
        Scope scope;
        source(*update.target, scope);
        conditions(*update.target, scope);
        for (ast::Assignment& assignment : update.assignments)
            resolve(*assignment.value, scope);
        if (update.where)
            resolve(*update.where, scope);
        // The columns being set are plain strings, not expressions, so resolve() does not reach
        // them and they are spelled here, once the scope is filled.
        if (const Source* changed = updatedSource(update, scope))
            for (ast::Assignment& assignment : update.assignments)
                assignment.column = spelled(changed->columns, assignment.column);
    }

    // The source whose columns an UPDATE sets: the one its assignments name, else its
    // first table (as the printer finds it).
    static const Source* updatedSource(const ast::UpdateStatement& update, const Scope& scope)
    {
        // The first qualified assignment decides for the whole statement: in SET b.x = 1, y = 2
        // both x and y are spelled after the columns of b. Without a qualifier, subqueries are
        // passed over because their `table` is empty.
        for (const ast::Assignment& assignment : update.assignments)
            if (!assignment.qualifier.isEmpty())
                return scope.find(assignment.qualifier, {});
        for (const Source& source : scope.sources)
            if (!source.table.isEmpty())
                return &source;
        return nullptr;
    }

    void resolve(ast::DeleteStatement& deletion)
    {
        Scope scope;
        for (ast::TableSourcePtr& from : deletion.from)
            source(*from, scope);
        for (ast::TableSourcePtr& from : deletion.from)
            conditions(*from, scope);
        if (deletion.where)
            resolve(*deletion.where, scope);
    }

    void resolve(ast::CreateIndexStatement& create)
    {
        const QStringList columns = catalog_.tableColumns(create.table).value_or(QStringList());
        create.table = tableSpelling(create.table);
        for (ast::IndexColumn& column : create.columns)
            column.name = spelled(columns, column.name);
        if (!create.where)
            return;
        // The statement holds just a table name, so a temporary source is made to give the
        // condition a scope. source() throws InputNotFound when the name is neither a table nor a
        // saved query; without a WHERE this check does not take place.
        Scope scope;
        ast::TableSource table;
        table.name = create.table;
        source(table, scope);
        resolve(*create.where, scope);
    }

    // The other table definitions hold no expressions, only names.
    void resolve(ast::CreateTableStatement& create)
    {
        // The table is not in the catalog yet, so the columns of its constraints are spelled after
        // the definitions in this same statement.
        QStringList own;
        for (const ast::ColumnDefinition& column : create.columns)
            own << column.name;
        for (ast::TableConstraint& constraint : create.constraints) {
            for (QString& column : constraint.columns)
                column = spelled(own, column);
            const QStringList referenced = catalog_.tableColumns(constraint.referencedTable).value_or(QStringList());
            constraint.referencedTable = tableSpelling(constraint.referencedTable);
            for (QString& column : constraint.referencedColumns)
                column = spelled(referenced, column);
        }
    }

    void resolve(ast::DropTableStatement& drop) { drop.table = tableSpelling(drop.table); }

    void resolve(ast::DropIndexStatement& drop)
    {
        // The index is looked up with the table name as written, before the next step respells it.
        if (spelling_ == Spelling::AsDefined)
            drop.name = catalog_.indexName(drop.table, drop.name);
        drop.table = tableSpelling(drop.table);
    }

    void resolve(ast::AlterTableStatement& alter)
    {
        alter.dropColumn = spelled(catalog_.tableColumns(alter.table).value_or(QStringList()), alter.dropColumn);
        alter.table = tableSpelling(alter.table);
    }

    // --- SELECT --------------------------------------------------------------------------

    // Resolves every core and the ORDER BY; returns the column names of the result.
    // `inFirstCore` resolves more expressions in the first core's scope (a crosstab's).
    Columns select(ast::Select& select, const Scope* outer,
                       const std::function<void(Scope&)>& inFirstCore = {})
    {
        // Takes one level for a SELECT, on top of those its expressions take in resolve(), so that
        // subqueries nested too deep end in the "too complex" error and not in a stack overflow.
        const NestingScope level(depth_);
        Columns columns;
        for (size_t i = 0; i < select.cores.size(); ++i) {
            Scope scope;
            scope.outer = outer;
            core(select.cores[i], scope);
            // In a union the first SELECT alone gives the result its column names and types, and
            // ORDER BY is resolved against its sources and aliases. The later ones are resolved
            // for their own names.
            if (i > 0)
                continue;
            columns = outputColumns(select.cores[0], scope);
            for (ast::OrderItem& item : select.orderBy)
                resolve(*item.expr, scope);
            if (inFirstCore)
                inFirstCore(scope);
        }
        return columns;
    }

    void core(ast::SelectCore& core, Scope& scope)
    {
        for (ast::TableSourcePtr& from : core.from)
            source(*from, scope);
        for (ast::TableSourcePtr& from : core.from)
            conditions(*from, scope);
        // Set after the ON conditions are resolved, so a join condition cannot name a select-list
        // alias; WHERE, GROUP BY, HAVING and ORDER BY can.
        scope.items = &core.items;
        scope.itemStates.assign(core.items.size(), Scope::State::Pending);
        for (size_t i = 0; i < core.items.size(); ++i)
            item(scope, i);
        if (core.where)
            resolve(*core.where, scope);
        for (ast::ExprPtr& group : core.groupBy)
            resolve(*group, scope);
        if (core.having)
            resolve(*core.having, scope);
        // Has to come after the items are resolved: whether an item is a plain column depends on
        // the role that name() gave it.
        nameComputedColumns(core.items);
    }

    void item(Scope& scope, size_t index)
    {
        // Items may be resolved out of order. In SELECT c * 2 AS b, a + 1 AS c, where no source
        // has a column c, the first item reaches c through alias() and has it resolved at once;
        // the loop in core() later finds it Done and passes on, so its parameters are not recorded
        // twice.
        if (scope.itemStates[index] != Scope::State::Pending)
            return;
        scope.itemStates[index] = Scope::State::InProgress;
        resolve(*(*scope.items)[index].expr, scope);
        scope.itemStates[index] = Scope::State::Done;
    }

    static bool isPlainColumn(const ast::Expr& expr)
    {
        return expr.kind == ast::Expr::Kind::Star
            || (expr.kind == ast::Expr::Kind::Name && expr.role == ast::NameRole::Column);
    }

    static void nameComputedColumns(std::vector<ast::SelectItem>& items)
    {
        // The number moves on for unnamed computed items alone: id, qty * 2, Date() gives id,
        // Expr1000, Expr1001. A name that turned out to be a parameter or an alias counts as
        // computed too. Each SELECT of a union starts again at 1000.
        int next = 1000;
        for (ast::SelectItem& item : items)
            if (!item.aliasWritten && !isPlainColumn(*item.expr))
                item.alias = QStringLiteral("Expr%1").arg(next++);
    }

    Columns outputColumns(const ast::SelectCore& core, const Scope& scope) const
    {
        Columns columns;
        for (const ast::SelectItem& item : core.items) {
            if (item.expr->kind != ast::Expr::Kind::Star) {
                columns.names << (item.alias.isEmpty() ? item.expr->name : item.alias);
                columns.types.push_back(item.expr->type);
                continue;
            }
            // A star stands for the columns of all sources, or of the one it is qualified with, in
            // FROM order. A column name that two joined tables share is therefore listed twice.
            for (const Source& source : scope.sources)
                if (item.expr->qualifier.isEmpty() || sameName(item.expr->qualifier, source.qualifier))
                    for (qsizetype c = 0; c < source.columns.size(); ++c) {
                        columns.names << source.columns[c];
                        columns.types.push_back(columnType(source, source.columns[c]));
                    }
        }
        return columns;
    }

    std::optional<DataType> columnType(const Source& source, const QString& name) const
    {
        if (source.table.isEmpty()) {
            for (qsizetype c = 0; c < source.columns.size(); ++c)
                if (sameName(source.columns[c], name))
                    return size_t(c) < source.types.size() ? source.types[size_t(c)] : std::nullopt;
            return std::nullopt;
        }
        if (const std::optional<FieldShape> shape = shapeOfDeclaredType(catalog_.columnType(source.table, name)))
            return shape->type;
        return std::nullopt;
    }

    // --- FROM ----------------------------------------------------------------------------

    void source(ast::TableSource& source, Scope& scope)
    {
        switch (source.kind) {
        case ast::TableSource::Kind::Join:
            this->source(*source.left, scope);
            this->source(*source.right, scope);
            return;
        case ast::TableSource::Kind::Subquery: {
            // No outer scope is passed: a subquery in FROM sees neither the sources beside it nor
            // those of an enclosing SELECT, unlike a subquery in an expression.
            Columns columns = select(*source.select, nullptr);
            scope.sources.push_back({source.alias, columns.names, {}, std::move(columns.types)});
            return;
        }
        case ast::TableSource::Kind::Table:
            break;
        }
        // Tables are looked up first, so a table hides a saved query of the same name. An alias
        // replaces the name as qualifier: after FROM Orders AS o the source is found as o and no
        // longer as Orders, while its `table` keeps the catalog's name for looking up types.
        if (std::optional<QStringList> columns = catalog_.tableColumns(source.name)) {
            source.name = tableSpelling(source.name);
            if (!containsName(tables_, source.name))
                tables_ << source.name;
            scope.sources.push_back({source.alias.isEmpty() ? source.name : source.alias, *columns, source.name, {}});
            return;
        }
        if (std::optional<QString> text = catalog_.savedQuery(source.name)) {
            inlineSavedQuery(source, *text, scope);
            return;
        }
        throw SyntaxError(syntax::InputNotFound,
                          QStringLiteral("The table or query '%1' was not found.").arg(source.name));
    }

    // A saved query in FROM becomes a subquery named after it; its parameters join ours.
    void inlineSavedQuery(ast::TableSource& source, const QString& text, Scope& scope)
    {
        // savedQueries_ holds the chain of queries being inlined at this moment. A reading B
        // reading A is refused, but using A twice side by side is fine, since a query leaves the
        // chain once it is resolved.
        if (containsName(savedQueries_, source.name))
            throw SyntaxError(syntax::InFrom, QStringLiteral("The saved query '%1' uses itself.").arg(source.name));
        ast::Statement inner;
        try {
            // The position of the query's name is put in front of the positions inside its text,
            // so its parameters sort to the place where the outer statement names it.
            inner = parseStatement(text, source.position);
        } catch (const SyntaxError& error) {
            throw SyntaxError(error.number(), QStringLiteral("In the saved query '%1': %2").arg(source.name, error.text()));
        }
        // SELECT ... INTO is refused like the statements of other kinds, since it makes a table
        // and gives no rows to read.
        auto* select = std::get_if<ast::SelectStatement>(&inner.body);
        if (!select || select->select->cores.front().into)
            throw SyntaxError(syntax::InFrom,
                              QStringLiteral("The saved query '%1' is not a SELECT query and cannot be read from.")
                                  .arg(source.name));
        // Must happen before the inner SELECT is resolved, so that its names bind to these
        // parameters. A declaration already present keeps its type. From here on the added names
        // count as declared for the outer statement as well, and so go before columns of the same
        // name.
        for (const DeclaredParameter& parameter : inner.declared)
            if (!isDeclared(parameter.name))
                declared_ << parameter;
        savedQueries_ << source.name;
        Columns columns = this->select(*select->select, nullptr);
        savedQueries_.removeLast();
        // The table node itself turns into the subquery and takes over the tree from `inner`,
        // which ends with this function. The query's name becomes the alias when none was written,
        // so qualifiers that use it still match.
        source.kind = ast::TableSource::Kind::Subquery;
        source.select = std::move(select->select);
        if (source.alias.isEmpty())
            source.alias = source.name;
        scope.sources.push_back({source.alias, columns.names, {}, std::move(columns.types)});
    }

    // ON conditions see every source of the FROM clause.
    void conditions(ast::TableSource& source, Scope& scope)
    {
        if (source.kind != ast::TableSource::Kind::Join)
            return;
        conditions(*source.left, scope);
        conditions(*source.right, scope);
        resolve(*source.on, scope);
    }

    // --- expressions ---------------------------------------------------------------------

    void resolve(ast::Expr& expr, Scope& scope)
    {
        const NestingScope level(depth_);
        if (expr.kind == ast::Expr::Kind::Name)
            name(expr, scope);
        if (expr.kind == ast::Expr::Kind::Star && !expr.qualifier.isEmpty())
            if (const Source* source = scope.find(expr.qualifier, {}))
                expr.qualifier = spelled({source->qualifier}, expr.qualifier);
        // Operands and the subquery go before typeOf(), which builds the type from theirs.
        for (ast::ExprPtr& operand : expr.operands)
            resolve(*operand, scope);
        if (expr.select)
            select(*expr.select, &scope);
        // Names got their type in name(). They must not go through typeOf(), which reads `aliased`
        // for an alias: one found among the printed aliases has `aliasSql` instead.
        if (expr.kind != ast::Expr::Kind::Name)
            expr.type = typeOf(expr);
    }

    void name(ast::Expr& expr, Scope& scope)
    {
        // The order of these tests is the precedence of names. A qualified name is a column, even
        // if its source is not found; then a declared parameter goes before a column of the same
        // name, a column before an alias, and an alias of this SELECT before a printed one. What
        // matches nothing is a parameter, not an error.
        if (!expr.qualifier.isEmpty()) {
            column(expr, scope.find(expr.qualifier, expr.name));
        } else if (isDeclared(expr.name)) {
            parameter(expr);
        } else if (const Source* source = scope.find({}, expr.name)) {
            column(expr, source);
        } else if (const ast::SelectItem* aliased = alias(expr.name, scope)) {
            expr.role = ast::NameRole::Alias;
            expr.name = spelled({aliased->alias}, expr.name);
            expr.aliased = aliased->expr.get();
            expr.type = aliased->expr->type;
        } else if (const auto printed = std::find_if(printedAliases_.begin(), printedAliases_.end(),
                                                     [&](const auto& alias) { return sameName(alias.first, expr.name); });
                   printed != printedAliases_.end()) {
            expr.role = ast::NameRole::Alias;
            expr.aliasSql = printed->second;
        } else {
            parameter(expr);
        }
    }

    void column(ast::Expr& expr, const Source* source)
    {
        // With no source found the name keeps its spelling and has no type; no error is raised
        // here.
        expr.role = ast::NameRole::Column;
        if (!source)
            return;
        if (!expr.qualifier.isEmpty())
            expr.qualifier = spelled({source->qualifier}, expr.qualifier);
        expr.name = spelled(source->columns, expr.name);
        expr.source = source->qualifier;
        expr.type = columnType(*source, expr.name);
    }

    // Another select-list item named `name`, its expression resolved first.
    const ast::SelectItem* alias(const QString& name, Scope& scope)
    {
        if (!scope.items)
            return nullptr;
        // Generated names such as Expr1000 do not count, nor do the lists of enclosing SELECTs. An
        // item still in progress is skipped: in SELECT x + 1 AS x with no column x, the inner x
        // ends up as a parameter. Resolving the item before it is returned lets the caller copy
        // its type.
        for (size_t i = 0; i < scope.items->size(); ++i) {
            const ast::SelectItem& candidate = (*scope.items)[i];
            if (!candidate.aliasWritten || !sameName(candidate.alias, name)
                || scope.itemStates[i] == Scope::State::InProgress)
                continue;
            item(scope, i);
            return &candidate;
        }
        return nullptr;
    }

    void parameter(ast::Expr& expr)
    {
        // An undeclared parameter, or one whose declared type is not recognized, stays untyped.
        // Uses are recorded with repeats; parameterOrder() drops them.
        expr.role = ast::NameRole::Parameter;
        for (const DeclaredParameter& declared : declared_)
            if (sameName(declared.name, expr.name))
                if (const std::optional<FieldShape> shape = shapeOfDeclaredType(declared.typeName))
                    expr.type = shape->type;
        occurrences_.push_back({expr.position, expr.name});
    }

    bool isDeclared(const QString& name) const
    {
        return std::any_of(declared_.begin(), declared_.end(),
                           [&](const DeclaredParameter& parameter) { return sameName(parameter.name, name); });
    }

    // The spelling of `name` among `names`: itself when it is one of them, else the first
    // that is the same name as the file compares names; as written when none is.
    QString spelled(const QStringList& names, const QString& name) const
    {
        // Matching here goes by sameIdentifier(), not by sameName() as in the lookups of this
        // class.
        if (spelling_ == Spelling::AsWritten || names.contains(name))
            return name;
        for (const QString& candidate : names)
            if (sameIdentifier(candidate, name))
                return candidate;
        return name;
    }

    // A table of the catalog as the catalog spells it; any other name as written.
    QString tableSpelling(const QString& name) const
    {
        return spelling_ == Spelling::AsDefined && catalog_.tableColumns(name) ? catalog_.tableName(name) : name;
    }

    const Catalog& catalog_;
    int depth_ = 0;   // of the tree being resolved, saved queries included (Nesting.h)
    QList<DeclaredParameter> declared_;
    Spelling spelling_;
    QStringList savedQueries_;   // being inlined, to refuse a query that uses itself
    std::vector<std::pair<ast::Position, QString>> occurrences_;
    QStringList tables_;
    QList<QPair<QString, QString>> printedAliases_;   // of a finished SELECT, for its filter
};

} // namespace

// The tree is changed in place, so after a SyntaxError it may be resolved in part. The declared
// parameters returned are the resolver's own list, which also holds those of the inlined saved
// queries.
Binding resolveStatement(ast::Statement& statement, const Catalog& catalog, Spelling spelling)
{
    Resolver resolver(catalog, statement.declared, spelling);
    resolver.statement(statement.body);
    return {resolver.parameterOrder(), resolver.declared(), resolver.tables()};
}

// Nothing is declared here, so a name that is no column of `tables` and no alias becomes a
// parameter. `parameters` is read as well as written: the names it holds keep their places and new
// ones follow, so [p1] with an expression using p2 and P1 becomes [p1, p2].
void resolveExpression(ast::Expr& expr, const Catalog& catalog, const QStringList& tables,
                       QStringList& parameters, const QList<QPair<QString, QString>>& aliases, Spelling spelling)
{
    Resolver resolver(catalog, {}, spelling);
    resolver.setPrintedAliases(aliases);
    resolver.expression(expr, tables);
    parameters = resolver.parameterOrder(parameters);
}

} // namespace engine::sql
