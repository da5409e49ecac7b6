#include "platform/engine/ServerTableDefs.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/postgres/ServerCatalog.h"

namespace engine::postgres {

bool hasTable(const ServerCatalog& catalog, const QString& name)
{
    const ServerTable* table = catalog.table(name);
    return table && !table->view;
}

bool tableExists(const ServerCatalog& catalog, const QString& name)
{
    return !isEngineTable(name) && hasTable(catalog, name);
}

QStringList tableNames(const ServerCatalog& catalog) { return catalog.tableNames(); }

TableDef readTableDef(const ServerCatalog& catalog, const QString& name)
{
    if (!tableExists(catalog, name))
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no table named '%1'.").arg(name));
    const ServerTable& source = *catalog.table(name);
    TableDef table(source.name);
    for (const ServerColumn& column : source.columns) {
        // A type the dialect has no field type for reads as text, as in the file.
        const FieldShape shape = column.known ? column.shape : FieldShape{dbText, defaultSize(dbText), false};
        Field field = table.CreateField(column.name, shape.type, shape.size);
        int attributes = (shape.type == dbText || shape.type == dbMemo || shape.type == dbLongBinary) ? dbVariableField : dbFixedField;
        if (shape.autoIncrement)
            attributes |= dbAutoIncrField;
        field.setAttributes(attributes | dbUpdatableField);
        // A Yes/No column is never Null, but it takes its default rather than require a value.
        field.setRequired(column.notNull && !shape.autoIncrement && shape.type != dbBoolean);
        table.Append(field);
    }
    return table;
}

} // namespace engine::postgres
