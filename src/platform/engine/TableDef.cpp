/*
 * Builds a table definition in memory and turns it into a CREATE TABLE statement. A caller makes
 * fields with CreateField, adds them with Append and then asks for createStatement, which needs a
 * table name and at least one field. Field names are compared without regard to case throughout.
 */
#include "platform/engine/TableDef.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/sql/Ast.h"
#include "platform/engine/sql/SqlitePrinter.h"

namespace engine {

// The field is only returned; it joins the table when passed to Append.
Field TableDef::CreateField(const QString& name, DataType type, int size) const
{
    if (name.trimmed().isEmpty())
        throw EngineError(err::InvalidArgument, QStringLiteral("A field needs a name."));
    return Field(name, type, size);
}

void TableDef::Append(const Field& field)
{
    for (const Field& existing : fields_) {
        if (existing.Name().compare(field.Name(), Qt::CaseInsensitive) == 0)
            throw EngineError(err::DuplicateField,
                              QStringLiteral("The table '%1' has a field named '%2' already.").arg(name_, field.Name()));
    }
    // The table keeps its own copy, cut loose from any owner and index the field had, so later
    // changes to the caller's field do not reach it.
    Field copy = field;
    copy.owner_ = nullptr;
    copy.index_ = -1;
    fields_.push_back(copy);
}

// The reference points into the vector, so a later Append may invalidate it.
const Field& TableDef::Fields(int index) const
{
    if (index < 0 || index >= int(fields_.size()))
        throw EngineError(err::ItemNotFound, QStringLiteral("The table '%1' has no field number %2.").arg(name_).arg(index));
    return fields_[size_t(index)];
}

const Field& TableDef::Fields(const QString& name) const
{
    for (const Field& field : fields_) {
        if (field.Name().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    throw EngineError(err::ItemNotFound, QStringLiteral("The table '%1' has no field '%2'.").arg(name_, name));
}

sql::Statement TableDef::createStatement(sql::Dialect dialect) const
{
    if (name_.trimmed().isEmpty())
        throw EngineError(err::InvalidArgument, QStringLiteral("A table needs a name."));
    if (fields_.empty())
        throw EngineError(err::InvalidArgument, QStringLiteral("The table '%1' has no fields.").arg(name_));
    sql::ast::CreateTableStatement create;
    create.table = name_;
    bool haveCounter = false;
    for (const Field& field : fields_) {
        // One counter per table: it is the row key. A second one is an ordinary whole number.
        const bool counter = (field.Attributes() & dbAutoIncrField) && !haveCounter;
        haveCounter = haveCounter || counter;
        sql::ast::ColumnDefinition column;
        column.name = field.Name();
        column.shape = FieldShape{field.Type(), field.Size(), counter};
        // The counter column is never marked NOT NULL here, even when its field is required.
        column.notNull = field.Required() && !counter;
        create.columns.push_back(column);
    }
    sql::Statement statement;
    statement.kind = sql::Statement::Kind::CreateTable;
    statement.targetTable = name_;
    statement.sql = sql::SqlitePrinter({}, sql::Options{.dialect = dialect}).statement(sql::ast::Body(std::move(create)));
    return statement;
}

} // namespace engine
