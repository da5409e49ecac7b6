/*
 * Reads CREATE, DROP and ALTER statements, whose first word body() has already consumed, into tree
 * nodes. The three entry functions each open a clause scope for table definitions that also covers
 * the functions they call, so errors below them share one number unless they lie in an expression.
 * CREATE TABLE and ALTER TABLE ... ADD read a column through the same columnDefinition(), so a
 * change to it affects both. Names are collected without being looked up, while a column's type is
 * resolved at once.
 */
#include "platform/engine/sql/ParserImpl.h"

namespace engine::sql {

// CREATE TABLE ... | CREATE [UNIQUE] INDEX ...
ast::Body Parser::create()
{
    ClauseScope scope(*this, syntax::InTableDefinition);
    if (acceptWord(QLatin1StringView("TABLE")))
        return createTable();
    // TABLE is ruled out by now, so UNIQUE can only lead to an index: CREATE UNIQUE TABLE stops
    // with "INDEX expected".
    const bool unique = acceptWord(QLatin1StringView("UNIQUE"));
    expectWord(QLatin1StringView("INDEX"));
    return createIndex(unique);
}

// DROP TABLE name | DROP INDEX name ON table
ast::Body Parser::drop()
{
    ClauseScope scope(*this, syntax::InTableDefinition);
    if (acceptWord(QLatin1StringView("TABLE")))
        return ast::DropTableStatement{name()};
    expectWord(QLatin1StringView("INDEX"));
    ast::DropIndexStatement drop;
    drop.name = name();
    expectWord(QLatin1StringView("ON"));
    drop.table = name();
    return drop;
}

// ALTER TABLE name ADD [COLUMN] definition | DROP [COLUMN] name
ast::AlterTableStatement Parser::alter()
{
    ClauseScope scope(*this, syntax::InTableDefinition);
    expectWord(QLatin1StringView("TABLE"));
    ast::AlterTableStatement alter;
    alter.table = name();
    if (acceptWord(QLatin1StringView("ADD"))) {
        // The word is optional, so the result is ignored. It counts as the keyword whenever it
        // comes first: ADD COLUMN Column Long adds a column called Column.
        acceptWord(QLatin1StringView("COLUMN"));
        alter.addColumn = columnDefinition();
    } else if (acceptWord(QLatin1StringView("DROP"))) {
        acceptWord(QLatin1StringView("COLUMN"));
        alter.dropColumn = name();
    } else {
        fail(QStringLiteral("ADD COLUMN or DROP COLUMN expected"));
    }
    return alter;
}

ast::CreateTableStatement Parser::createTable()
{
    ast::CreateTableStatement create;
    create.table = name();
    expectSymbol(QLatin1StringView("("));
    // Columns and constraints may be mixed in one list, which must hold at least one entry.
    // PRIMARY, UNIQUE and FOREIGN are not reserved words, so they have to be tested before
    // columnDefinition(), which would take them for a column's name.
    do {
        // The argument name() is evaluated before tableConstraint() starts, so the constraint's
        // name is consumed before its kind is read.
        if (acceptWord(QLatin1StringView("CONSTRAINT")))
            create.constraints.push_back(tableConstraint(name()));
        else if (atWord(QLatin1StringView("PRIMARY")) || atWord(QLatin1StringView("UNIQUE"))
                 || atWord(QLatin1StringView("FOREIGN")))
            create.constraints.push_back(tableConstraint({}));
        else
            create.columns.push_back(columnDefinition());
    } while (acceptSymbol(QLatin1StringView(",")));
    expectSymbol(QLatin1StringView(")"));
    return create;
}

// name type [(size)] { NOT NULL | NULL | PRIMARY KEY | UNIQUE | DEFAULT literal | CONSTRAINT name ... }
ast::ColumnDefinition Parser::columnDefinition()
{
    ast::ColumnDefinition column;
    column.name = name();
    column.shape = fieldType();
    // The attributes may come in any order, and the last of NULL and NOT NULL wins. The loop ends
    // at the first token that begins none of them, which is left for the caller. For Id Long NOT
    // NULL PRIMARY KEY followed by a comma it goes round three times, the third time finding the
    // comma.
    for (;;) {
        if (acceptWord(QLatin1StringView("CONSTRAINT")))
            name();   // a column constraint's name has no place in the file
        if (acceptWord(QLatin1StringView("NOT"))) {
            expectWord(QLatin1StringView("NULL"));
            column.notNull = true;
        } else if (acceptWord(QLatin1StringView("NULL"))) {
            column.notNull = false;
        } else if (acceptWord(QLatin1StringView("PRIMARY"))) {
            expectWord(QLatin1StringView("KEY"));
            column.primaryKey = true;
        } else if (acceptWord(QLatin1StringView("UNIQUE"))) {
            column.unique = true;
        } else if (acceptWord(QLatin1StringView("DEFAULT"))) {
            column.defaultValue = defaultValue();
        } else {
            return column;
        }
    }
}

// A constant: a number (with its sign), a text, a #date#, Yes/No/True/False or Null.
QVariant Parser::defaultValue()
{
    // unary() reads a sign and an operand but stops at + or *. DEFAULT 1 + 2 therefore yields 1
    // and leaves the + for the caller, which refuses it.
    const ast::ExprPtr value = unary();
    // Null is a literal whose value was not set, so it returns here with its value still unset.
    if (value->kind == ast::Expr::Kind::Literal)
        return value->value;
    // A sign is a node of its own: -5 arrives as Negate over the literal 5 and is folded into -5
    // here, whole numbers staying whole and reals real. A signed text or date, a second sign, a
    // name or a call ends in the error below.
    const bool negated = value->kind == ast::Expr::Kind::Unary && value->op == ast::Operator::Negate;
    if (negated && value->operands.front()->kind == ast::Expr::Kind::Literal) {
        const QVariant number = value->operands.front()->value;
        if (number.typeId() == QMetaType::LongLong)
            return -number.toLongLong();
        if (number.typeId() == QMetaType::Double)
            return -number.toDouble();
    }
    fail(QStringLiteral("A constant was expected after DEFAULT"));
}

FieldShape Parser::fieldType()
{
    if (peek().type != Token::Type::Word)
        fail(QStringLiteral("A field type was expected"));
    const Token type = take();
    QString declared = type.text;
    if (acceptSymbol(QLatin1StringView("("))) {
        if (peek().type != Token::Type::Number)
            fail(QStringLiteral("A field size was expected"));
        // Type and size are looked up together as one text, such as Text(50), so exactly one
        // number is read between the parentheses.
        declared += QStringLiteral("(%1)").arg(take().text);
        expectSymbol(QLatin1StringView(")"));
    }
    const std::optional<FieldShape> shape = shapeOfDeclaredType(declared);
    // The type has been consumed already, so fail() would point at the token after it. failAt()
    // names the type instead.
    if (!shape)
        failAt(syntax::InTableDefinition, QStringLiteral("Syntax error in table definition: unknown field type '%1'.").arg(declared));
    return *shape;
}

// [CONSTRAINT name] PRIMARY KEY (columns) | UNIQUE (columns)
//                   | FOREIGN KEY (columns) REFERENCES table [(columns)]
ast::TableConstraint Parser::tableConstraint(const QString& constraintName)
{
    ast::TableConstraint constraint;
    constraint.name = constraintName;
    // Either the caller has seen one of the three words, or a constraint name came before. In the
    // second case some other word ends in "FOREIGN expected".
    if (acceptWord(QLatin1StringView("PRIMARY"))) {
        expectWord(QLatin1StringView("KEY"));
        constraint.kind = ast::TableConstraint::Kind::PrimaryKey;
    } else if (acceptWord(QLatin1StringView("UNIQUE"))) {
        constraint.kind = ast::TableConstraint::Kind::Unique;
    } else {
        expectWord(QLatin1StringView("FOREIGN"));
        expectWord(QLatin1StringView("KEY"));
        constraint.kind = ast::TableConstraint::Kind::ForeignKey;
    }
    constraint.columns = nameList();
    if (constraint.kind == ast::TableConstraint::Kind::ForeignKey) {
        expectWord(QLatin1StringView("REFERENCES"));
        constraint.referencedTable = name();
        // The list may be left out, and referencedColumns then stays empty. nameList() itself
        // gives at least one name, so empty can only mean left out.
        if (atSymbol(QLatin1StringView("(")))
            constraint.referencedColumns = nameList();
    }
    return constraint;
}

// ( name, ... )
QStringList Parser::nameList()
{
    QStringList names;
    expectSymbol(QLatin1StringView("("));
    // A name is read before a comma is looked for, so an empty list and a trailing comma are both
    // refused.
    do
        names << name();
    while (acceptSymbol(QLatin1StringView(",")));
    expectSymbol(QLatin1StringView(")"));
    return names;
}

// CREATE [UNIQUE] INDEX name ON table (column [ASC|DESC], ...) [WITH PRIMARY | DISALLOW NULL | IGNORE NULL]
// [WHERE condition]
ast::CreateIndexStatement Parser::createIndex(bool unique)
{
    ast::CreateIndexStatement index;
    index.unique = unique;
    index.name = name();
    expectWord(QLatin1StringView("ON"));
    index.table = name();
    expectSymbol(QLatin1StringView("("));
    do {
        ast::IndexColumn column;
        column.name = name();
        // ASC is the default and leaves no mark; it is consumed only to bring up the comma or the
        // parenthesis.
        if (acceptWord(QLatin1StringView("DESC")))
            column.descending = true;
        else
            acceptWord(QLatin1StringView("ASC"));
        index.columns.push_back(column);
    } while (acceptSymbol(QLatin1StringView(",")));
    expectSymbol(QLatin1StringView(")"));
    // WITH has to come before WHERE. Written after the condition it is not an operator, so the
    // expression ends in front of it and expectEnd() refuses it.
    if (acceptWord(QLatin1StringView("WITH"))) {
        // A key can only be declared with its table; a primary index here is a unique one.
        if (acceptWord(QLatin1StringView("PRIMARY")))
            index.unique = true;
        else if (acceptWord(QLatin1StringView("DISALLOW")) || acceptWord(QLatin1StringView("IGNORE")))
            expectWord(QLatin1StringView("NULL"));
        else
            fail(QStringLiteral("PRIMARY, DISALLOW NULL or IGNORE NULL expected"));
    }
    // An index of some rows only: a query whose conditions include these reads just them.
    if (acceptWord(QLatin1StringView("WHERE")))
        index.where = expression();
    return index;
}

} // namespace engine::sql
