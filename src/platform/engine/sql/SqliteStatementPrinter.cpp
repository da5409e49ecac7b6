/*
 * Turns the parsed statements that change data or tables, and the bare SELECT and crosstab, into
 * SQL text for an SQLite file or, when server() holds, for the server. statement() picks the print
 * overload for the body's type, and that overload builds its text from helpers such as expression,
 * condition, source and stored. UPDATE and DELETE first flatten their FROM tree into pointers to
 * its leaves and then choose the one leaf whose rows change. Those pointers, and the references
 * taken from them, borrow from the syntax tree, so the tree has to outlive them. A statement that
 * names no usable table is refused with a SyntaxError before any text is returned.
 */
#include "platform/engine/sql/SqlitePrinter.h"

#include "platform/engine/sql/Functions.h"

#include "platform/engine/StoredValue.h"

namespace engine::sql {

namespace {

using Leaves = std::vector<const ast::TableSource*>;

// The tables and subqueries of a FROM tree in written order, with its join conditions.
void flatten(const ast::TableSource& source, Leaves& leaves, std::vector<const ast::Expr*>& conditions,
             bool& outer)
{
    if (source.kind != ast::TableSource::Kind::Join) {
        leaves.push_back(&source);
        return;
    }
    // One outer join anywhere in the tree sets the flag for good, so callers start it at false and
    // may pass it through several trees.
    outer = outer || source.join != ast::JoinType::Inner;
    flatten(*source.left, leaves, conditions, outer);
    flatten(*source.right, leaves, conditions, outer);
    // Added after both sides, so the conditions of nested joins come before that of the join
    // around them.
    conditions.push_back(source.on.get());
}

// An alias hides the table's own name, so a table with an alias can be found by the alias alone.
QString qualifierOf(const ast::TableSource& source)
{
    return source.alias.isEmpty() ? source.name : source.alias;
}

// The table whose qualifier is `qualifier`, or the first one when it is empty.
const ast::TableSource* findTable(const Leaves& leaves, const QString& qualifier)
{
    // Subqueries are passed over even when they come first, so an empty qualifier gives the first
    // real table; null means that no table matched.
    for (const ast::TableSource* leaf : leaves)
        if (leaf->kind == ast::TableSource::Kind::Table
            && (qualifier.isEmpty() || qualifierOf(*leaf).compare(qualifier, Qt::CaseInsensitive) == 0))
            return leaf;
    return nullptr;
}

const ast::TableSource& updatedTable(const ast::UpdateStatement& update, const Leaves& leaves)
{
    // Columns written without their table belong to the one the others name.
    QString qualifier;
    for (const ast::Assignment& assignment : update.assignments) {
        // The first qualifier found is kept and the later ones are held against it without regard
        // to case. With SET a = 1, t.b = 2 the first pass leaves it empty, the second makes it t,
        // and both columns go to t; a further u.c = 3 would throw.
        if (qualifier.isEmpty())
            qualifier = assignment.qualifier;
        if (!assignment.qualifier.isEmpty() && assignment.qualifier.compare(qualifier, Qt::CaseInsensitive) != 0)
            throw SyntaxError(syntax::InUpdate, QStringLiteral("An UPDATE can change the columns of one table only."));
    }
    // When no assignment names its table the qualifier is still empty here, and the first table of
    // the list is the one updated.
    const ast::TableSource* table = findTable(leaves, qualifier);
    if (!table)
        throw SyntaxError(syntax::InUpdate, QStringLiteral("The table '%1' of the UPDATE is not in its list of tables.")
                                                .arg(qualifier));
    return *table;
}

// With a single source the table may go unnamed; among several it has to be named, since taking
// the first would delete rows nobody pointed at. Subqueries count as sources here.
const ast::TableSource& deletedTable(const ast::DeleteStatement& deletion, const Leaves& leaves)
{
    const bool single = leaves.size() == 1;
    const ast::TableSource* table = findTable(leaves, deletion.table);
    if (!table || (deletion.table.isEmpty() && !single))
        throw SyntaxError(syntax::InDelete, QStringLiteral("Specify the table containing the records you want to delete."));
    return *table;
}

Leaves leavesOf(const std::vector<ast::TableSourcePtr>& sources, std::vector<const ast::Expr*>& conditions,
                bool& outer)
{
    Leaves leaves;
    for (const ast::TableSourcePtr& source : sources)
        flatten(*source, leaves, conditions, outer);
    return leaves;
}

QString conjunction(const QStringList& conditions)
{
    // Callers must not pass an empty list, which would print as "()"; the UPDATE printer tests for
    // that first.
    return conditions.size() == 1 ? conditions.front()
                                  : QStringLiteral("(%1)").arg(conditions.join(QStringLiteral(" AND ")));
}

} // namespace

QString SqlitePrinter::statement(const ast::Body& body) const
{
    // Overload resolution chooses the printer, so a statement type added to ast::Body needs a
    // print overload of its own or this does not compile.
    return std::visit([this](const auto& statement) { return print(statement); }, body);
}

QString SqlitePrinter::print(const ast::SelectStatement& statement) const { return select(*statement.select); }

QString SqlitePrinter::print(const ast::CrosstabStatement& statement) const
{
    const Crosstab printed = crosstab(statement);
    // An empty string means that the headings are not fixed by the statement, so no final SQL can
    // be given from the statement alone.
    return printed.headingsFixed ? crosstabSql(printed, printed.fixedHeadings) : QString();
}

QString SqlitePrinter::target(const ast::IntoTarget& target) const
{
    return target.database.isEmpty() ? quoteIdentifier(target.table)
                                     : quoteIdentifier(options_.externalSchema) + u'.' + quoteIdentifier(target.table);
}

// Every value is converted for its column; the columns of a table of this database are
// all known (the resolver lists them when the statement does not), those of a table in
// another file only when the statement names them.
QString SqlitePrinter::print(const ast::InsertStatement& insert) const
{
    // The server's tables are named without their schema.
    const QString schema = !insert.target.database.isEmpty() ? options_.externalSchema
                           : server()                        ? QString()
                                                             : QStringLiteral("main");
    // With a column list each selected value can be matched to its column and goes through
    // stored(). Without one there is no name to convert by, and the SELECT is printed as it stands
    // further down.
    if (insert.select && !insert.columns.isEmpty())
        return storingInsert(schema, insert.target.table, insert.columns, select(*insert.select),
                             [this](const QString& value, const QString& into, const QString& table, const QString& column) {
                                 return stored(value, into, table, column);
                             });
    QString text = QStringLiteral("INSERT INTO ") + target(insert.target);
    if (!insert.columns.isEmpty()) {
        QStringList columns;
        for (const QString& column : insert.columns)
            columns << quoteIdentifier(column);
        text += QStringLiteral(" (%1)").arg(columns.join(QStringLiteral(", ")));
    }
    if (insert.select)
        return text + u' ' + select(*insert.select);
    QStringList values;
    // Values and columns pair up by position. With columns (a, b) and three values the third has
    // no column, so it is printed unconverted and the count is left for the database to judge.
    for (size_t i = 0; i < insert.values.size(); ++i) {
        const QString value = expression(*insert.values[i]);
        values << (qsizetype(i) < insert.columns.size()
                       ? stored(value, schema, insert.target.table, insert.columns[qsizetype(i)]) : value);
    }
    return text + QStringLiteral(" VALUES (%1)").arg(values.join(QStringLiteral(", ")));
}

// A joined UPDATE becomes UPDATE table SET ... FROM the other tables WHERE the join
// conditions hold. Through an outer join the whole join is the FROM, with the changed
// table's rows in it as a keyed copy: UPDATE table AS tv_target SET ... FROM (join) WHERE
// tv_target's row key = copy.tv_key.
QString SqlitePrinter::print(const ast::UpdateStatement& update) const
{
    std::vector<const ast::Expr*> joins;
    bool outer = false;
    Leaves leaves;
    flatten(*update.target, leaves, joins, outer);
    const ast::TableSource& table = updatedTable(update, leaves);
    if (table.kind != ast::TableSource::Kind::Table)
        throw SyntaxError(syntax::InUpdate, QStringLiteral("Only the rows of a table can be updated."));
    if (outer) {
        // The settings go on a copy, so only this statement is printed with them; keyedCopy_
        // points at the very leaf that is to appear as the keyed copy when the join is printed.
        SqlitePrinter keyed = *this;
        keyed.keyedCopy_ = &table;
        keyed.qualifyColumns_ = true;
        QStringList sets;
        for (const ast::Assignment& assignment : update.assignments)
            sets << QStringLiteral("%1 = %2").arg(quoteIdentifier(assignment.column),
                                                  stored(keyed.expression(*assignment.value), QStringLiteral("main"),
                                                         table.name, assignment.column));
        // Where the outer join finds no row of the changed table, tv_key is Null, the comparison
        // is not true, and nothing is updated for that row.
        QStringList conditions{QStringLiteral("%1 = %2.tv_key").arg(rowKey(QStringLiteral("tv_target")),
                                                                   quoteIdentifier(qualifierOf(table)))};
        if (update.where)
            conditions << keyed.condition(*update.where);
        // All four parts go in with one arg call. Chained calls would also replace a "%2" that
        // happens to stand inside SQL already inserted.
        return QStringLiteral("UPDATE %1 AS tv_target SET %2 FROM %3 WHERE %4")
            .arg(quoteIdentifier(table.name), sets.join(QStringLiteral(", ")), keyed.source(*update.target),
                 conditions.join(QStringLiteral(" AND ")));
    }

    // With inner joins alone, an ON condition means the same in WHERE, so the join can be taken
    // apart. UPDATE a INNER JOIN b ON a.id = b.id SET a.x = b.y becomes UPDATE a SET x = b.y FROM
    // b WHERE a.id = b.id. An outer join would lose its unmatched rows this way. The column left
    // of = is written without its table, as SET requires.
    QStringList sets;
    for (const ast::Assignment& assignment : update.assignments)
        sets << QStringLiteral("%1 = %2").arg(quoteIdentifier(assignment.column),
                                              stored(expression(*assignment.value), QStringLiteral("main"),
                                                     table.name, assignment.column));
    // Leaves are compared by address, not by name, so a table joined to itself under another alias
    // stays in FROM.
    QStringList others, conditions;
    for (const ast::TableSource* leaf : leaves)
        if (leaf != &table)
            others << source(*leaf);
    for (const ast::Expr* join : joins)
        conditions << condition(*join);
    if (update.where)
        conditions << condition(*update.where);
    return QStringLiteral("UPDATE %1 SET %2").arg(source(table), sets.join(QStringLiteral(", ")))
        + clause(QStringLiteral("FROM"), others.join(QStringLiteral(", ")))
        + clause(QStringLiteral("WHERE"), conditions.isEmpty() ? QString() : conjunction(conditions));
}

// Deleting through a join deletes the rows of the named table that the join selects.
QString SqlitePrinter::print(const ast::DeleteStatement& deletion) const
{
    // The tree is flattened just to find the table and count the sources; the join itself is
    // printed whole by from(), so the gathered conditions are not used.
    std::vector<const ast::Expr*> joins;
    bool outer = false;
    const Leaves leaves = leavesOf(deletion.from, joins, outer);
    const ast::TableSource& table = deletedTable(deletion, leaves);
    const QString where = clause(QStringLiteral("WHERE"), deletion.where ? condition(*deletion.where) : QString());
    if (leaves.size() == 1)
        return QStringLiteral("DELETE FROM ") + source(table) + where;
    // Going through row keys lets a row that the join yields several times be deleted once, and
    // the Null key of an unmatched outer row matches nothing. The WHERE belongs inside the
    // subquery, where all the joined tables can be named. The outer key is bare because it means
    // the table being deleted from, while the inner one needs the qualifier.
    return QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %3 FROM %4%5)")
        .arg(quoteIdentifier(table.name), rowKey(), rowKey(quoteIdentifier(qualifierOf(table))), from(deletion.from), where);
}

QString SqlitePrinter::column(const ast::ColumnDefinition& column, bool counter, bool tableHasCounter) const
{
    // The default goes through the same conversion as a stored value, so one that the column could
    // not hold throws here instead of at the first INSERT. A counter takes its value from its
    // numbering, and any default is dropped.
    const QString defaultSql = column.defaultValue && !counter
        ? literal(storedValue(*column.defaultValue, column.shape.type, column.shape.size, column.name)) : QString();
    // A primary key is marked required explicitly, because SQLite lets Nulls into most primary
    // keys and because the key may be printed as UNIQUE below, which admits Nulls too.
    const bool required = column.notNull || column.primaryKey;
    QString text = quoteIdentifier(column.name) + u' ';
    if (server()) {
        FieldShape shape = column.shape;
        // Set from the argument and not from the definition, so that a second counter column is
        // not declared as numbering itself.
        shape.autoIncrement = counter;
        text += serverColumnDefinition(column.name, shape, required, defaultSql);
        // The counter is the row key of its table, as in the file.
        if (counter)
            return text + QStringLiteral(" PRIMARY KEY");
    } else {
        text += declaredType(column.shape.type, column.shape.size, counter);
        // Text compares without regard to case in the dialect.
        if (column.shape.type == dbText || column.shape.type == dbMemo)
            text += QStringLiteral(" COLLATE NOCASE");
        // declaredType has been told of the counter, and neither rules nor a further key may
        // follow it.
        if (counter)
            return text;
        text += columnRules(column.name, column.shape, required, defaultSql);
    }
    // A counter is the row key of its table, so another primary key becomes a unique key.
    if (column.primaryKey)
        text += tableHasCounter ? QStringLiteral(" UNIQUE") : QStringLiteral(" PRIMARY KEY");
    else if (column.unique)
        text += QStringLiteral(" UNIQUE");
    return text;
}

QString SqlitePrinter::print(const ast::CreateTableStatement& create) const
{
    // Found out before any column is printed, since the key may stand ahead of the counter: in
    // (code primary key, id counter), code already has to come out as UNIQUE because id takes the
    // primary key.
    const bool hasCounter = std::any_of(create.columns.begin(), create.columns.end(),
                                        [](const ast::ColumnDefinition& column) { return column.shape.autoIncrement; });
    const auto names = [](const QStringList& columns) {
        QStringList quoted;
        for (const QString& column : columns)
            quoted << quoteIdentifier(column);
        return quoted.join(QStringLiteral(", "));
    };
    QStringList elements;
    bool counterSeen = false;
    for (const ast::ColumnDefinition& definition : create.columns) {
        // One counter per table; a second one is an ordinary whole number.
        const bool counter = definition.shape.autoIncrement && !counterSeen;
        // Updated after the flag for this column is taken; the other way round the first counter
        // would not count as one.
        counterSeen = counterSeen || counter;
        elements << column(definition, counter, hasCounter);
    }
    for (const ast::TableConstraint& constraint : create.constraints) {
        QString text = constraint.name.isEmpty() ? QString() : QStringLiteral("CONSTRAINT %1 ").arg(quoteIdentifier(constraint.name));
        switch (constraint.kind) {
        case ast::TableConstraint::Kind::PrimaryKey:
            // Same rule as for a key on a single column: the counter already holds the table's one
            // primary key.
            text += (hasCounter ? QStringLiteral("UNIQUE (%1)") : QStringLiteral("PRIMARY KEY (%1)")).arg(names(constraint.columns));
            break;
        case ast::TableConstraint::Kind::Unique:
            text += QStringLiteral("UNIQUE (%1)").arg(names(constraint.columns));
            break;
        case ast::TableConstraint::Kind::ForeignKey:
            text += QStringLiteral("FOREIGN KEY (%1) REFERENCES %2").arg(names(constraint.columns), quoteIdentifier(constraint.referencedTable));
            // Without a column list the reference goes to the primary key of the other table.
            if (!constraint.referencedColumns.isEmpty())
                text += QStringLiteral(" (%1)").arg(names(constraint.referencedColumns));
            break;
        }
        elements << text;
    }
    const QString table = quoteIdentifier(create.table);
    const QString text = QStringLiteral("CREATE TABLE %1 (%2)").arg(table, elements.join(QStringLiteral(", ")));
    if (!server() || !hasCounter)
        return text;
    // The server's counter does not move when an INSERT gives it a key; the schema's trigger
    // function moves it, on a trigger made with the table. One statement, to run prepared too.
    QString tag = QStringLiteral("$tv_table$");
    // The quoted body ends at the first repeat of its tag, so the tag must not occur in the
    // table's text. Each turn puts an underscore before the closing dollar sign: $tv_table$, then
    // $tv_table_$, and so on until it is not found.
    while (text.contains(tag))
        tag.insert(tag.size() - 1, u'_');
    // Table and trigger succeed or fail together, so no table is left without its trigger. The
    // trigger runs once per INSERT statement and sees all the new rows as one named set. The tag
    // fills %1 at both ends of the body.
    return QStringLiteral("DO %1BEGIN %2; CREATE TRIGGER %3 AFTER INSERT ON %4 REFERENCING NEW TABLE AS %5 "
                          "FOR EACH STATEMENT EXECUTE FUNCTION %6(); END%1")
        .arg(tag, text, QLatin1String(CounterTrigger), table, QLatin1String(CounterWrittenRows),
             QLatin1String(CounterTriggerFunction));
}

QString SqlitePrinter::print(const ast::DropTableStatement& drop) const
{
    return QStringLiteral("DROP TABLE ") + quoteIdentifier(drop.table);
}

QString SqlitePrinter::print(const ast::CreateIndexStatement& create) const
{
    QStringList columns;
    for (const ast::IndexColumn& column : create.columns)
        // In the order ORDER BY asks for (Nulls first, as in the file), so that the server can
        // walk the index instead of sorting.
        columns << quoteIdentifier(column.name) + direction(column.descending);
    // A WHERE makes this a partial index, which covers just the rows that meet the condition; with
    // UNIQUE, only those rows have to differ from each other.
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
               .arg(create.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(create.name),
                    quoteIdentifier(create.table), columns.join(QStringLiteral(", ")))
        + clause(QStringLiteral("WHERE"), create.where ? condition(*create.where) : QString());
}

QString SqlitePrinter::print(const ast::DropIndexStatement& drop) const
{
    // The table is not needed, as an index name is unique by itself within the database or schema.
    return QStringLiteral("DROP INDEX ") + quoteIdentifier(drop.name);
}

QString SqlitePrinter::print(const ast::AlterTableStatement& alter) const
{
    const QString table = quoteIdentifier(alter.table);
    if (!alter.addColumn)
        return QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, quoteIdentifier(alter.dropColumn));
    // A counter is the primary key of its table, and SQLite cannot add a primary key column to a
    // table that exists.
    if (alter.addColumn->shape.autoIncrement)
        throw SyntaxError(syntax::InTableDefinition, QStringLiteral("A counter column can only be created with its table."));
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, column(*alter.addColumn, false, false));
}

// Gives the name of the table whose rows an UPDATE or DELETE changes, found by the same rules as
// when printing, and an empty string for other statements. It is the table's own name and not its
// alias: for orders AS o it is orders. The SyntaxErrors of those rules can come from here as well.
QString changedTable(const ast::Body& body)
{
    std::vector<const ast::Expr*> joins;
    bool outer = false;
    if (const auto* update = std::get_if<ast::UpdateStatement>(&body)) {
        Leaves leaves;
        flatten(*update->target, leaves, joins, outer);
        return updatedTable(*update, leaves).name;
    }
    // The list of leaves is a temporary, but the table it leads to lives in the syntax tree, and
    // the name is copied out.
    if (const auto* deletion = std::get_if<ast::DeleteStatement>(&body))
        return deletedTable(*deletion, leavesOf(deletion->from, joins, outer)).name;
    return {};
}

} // namespace engine::sql
