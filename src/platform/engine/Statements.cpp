#include "platform/engine/Statements.h"

#include "platform/engine/Catalog.h"
#include "platform/engine/Connection.h"
#include "platform/engine/CrosstabSource.h"
#include "platform/engine/Database.h"
#include "platform/engine/DatabaseFile.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/RecordSource.h"
#include "platform/engine/Workspace.h"
#include "platform/runtime/Dates.h"
#include "platform/runtime/Paths.h"

#include <QFileInfo>

namespace engine {

namespace {

using Kind = sql::Statement::Kind;

bool isSameFile(const QString& one, const QString& other)
{
    const QString canonical = QFileInfo(one).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

// Attaches the file of an IN 'file' clause for the life of the scope. The file is opened as
// any database is, under the same account: its own rights judge every statement on it.
class ExternalDatabase {
public:
    ExternalDatabase(Database& database, const QString& path, const QString& schema)
        : connection_(database.connection()), schema_(schema)
    {
        if (path.isEmpty())
            return;
        const QString file = runtime::MapPath(path);
        checkDatabasePath(path, file);
        if (connection_.inTransaction())
            throw EngineError(err::OperationNotSupported,
                              QStringLiteral("A statement that writes into another database file cannot run inside a transaction."));
        {
            // Attaching is the engine's own step of a statement the account may run.
            Connection::TrustedScope trusted(connection_);
            PreparedStatement attach(connection_, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(sql::quoteIdentifier(schema)));
            attach.bind(1, file);
            attach.run();
        }
        attached_ = true;
        try {
            admit(database, path);
        } catch (...) {
            detach();
            throw;
        }
    }
    ~ExternalDatabase() { detach(); }
    ExternalDatabase(const ExternalDatabase&) = delete;
    ExternalDatabase& operator=(const ExternalDatabase&) = delete;

private:
    void admit(Database& database, const QString& path)
    {
        if (!hasDatabaseHeader(connection_.handle(), schema_))
            throw EngineError(err::UnrecognizedFormat,
                              QStringLiteral("The file '%1' is not a database of a recognized format.").arg(path));
        const auto workspace = database.workspace();
        const Access access = Access::load(connection_, workspace ? workspace->accounts() : QStringList(), schema_);
        if (!access.mayOpen())
            throw EngineError(err::NoPermission,
                              QStringLiteral("The account '%1' has no permission to open the database '%2'.")
                                  .arg(workspace ? workspace->UserName() : QString(), path));
        access.installAttached(connection_, schema_);
    }

    void detach()
    {
        if (!attached_)
            return;
        attached_ = false;
        connection_.forgetAttached(schema_);
        try {
            Connection::TrustedScope trusted(connection_);
            connection_.exec(QStringLiteral("DETACH DATABASE %1").arg(sql::quoteIdentifier(schema_)));
        } catch (const EngineError&) {
            // Still in use by a statement that has not been reset; SQLite detaches on close.
        }
    }

    Connection& connection_;
    QString schema_;
    bool attached_ = false;
};

// The field type of a column of a SELECT ... INTO: the source column's own, or the type
// of the values it holds.
FieldShape shapeOf(const PreparedStatement& statement, int column, const QVariant& firstValue)
{
    if (const auto shape = shapeOfDeclaredType(statement.columnDeclaredType(column)))
        return FieldShape{shape->type, shape->size, false};
    switch (firstValue.typeId()) {
    case QMetaType::LongLong: {
        // A whole number beyond 32 bits needs the larger numeric type.
        const bool fits = firstValue.toLongLong() == int(firstValue.toLongLong());
        return FieldShape{fits ? dbLong : dbDouble, defaultSize(fits ? dbLong : dbDouble), false};
    }
    case QMetaType::Double: return FieldShape{dbDouble, defaultSize(dbDouble), false};
    case QMetaType::QByteArray: return FieldShape{dbLongBinary, defaultSize(dbLongBinary), false};
    default: {
        // A computed date stays a date.
        const DataType type = runtime::FromCanonicalDateText(firstValue.toString()) ? dbDate : dbMemo;
        return FieldShape{type, defaultSize(type), false};
    }
    }
}

qint64 selectInto(Connection& connection, const sql::Statement& statement, const std::vector<QVariant>& values)
{
    const sql::Options options;
    const QString schema = statement.targetDatabase.isEmpty() ? QStringLiteral("main") : options.externalSchema;
    const QString target = sql::quoteIdentifier(schema) + QLatin1Char('.') + sql::quoteIdentifier(statement.targetTable);
    PreparedStatement source(connection, statement.sql);
    WriteTransaction transaction(connection);
    PreparedStatement exists(connection, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE")
                                             .arg(sql::quoteIdentifier(schema)));
    exists.bind(1, statement.targetTable);
    if (exists.step())
        throw EngineError(err::TableExists, QStringLiteral("The table '%1' already exists.").arg(statement.targetTable));

    source.bindAll(values);
    const bool haveRow = source.step();
    QStringList columns, names;
    for (int c = 0; c < source.columnCount(); ++c) {
        const FieldShape shape = shapeOf(source, c, haveRow ? source.column(c) : QVariant());
        const QString type = declaredType(shape.type, shape.size, false);
        names << source.columnName(c);
        QString column = sql::quoteIdentifier(names.back()) + QLatin1Char(' ') + type;
        if (type.contains(QLatin1String("TEXT")))
            column += QStringLiteral(" COLLATE NOCASE");
        columns << column + columnRules(names.back(), shape, false);
    }
    source.reset();
    connection.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(target, columns.join(QStringLiteral(", "))));
    PreparedStatement insert(connection, sql::storingInsertSql(schema, statement.targetTable, names, statement.sql));
    insert.bindAll(values);
    const qint64 changed = insert.run();
    transaction.commit();
    return changed;
}

} // namespace

sql::Options translationOptions(const Database& database)
{
    return sql::Options{.dialect = database.backend().dialect()};
}

sql::Statement translateStatement(const QString& text, const Database& database)
{
    const DatabaseCatalog catalog(database);
    try {
        sql::Options options = translationOptions(database);
        sql::Statement statement = sql::translate(text, catalog, options);
        if (!statement.targetDatabase.isEmpty() && isSameFile(runtime::MapPath(statement.targetDatabase), database.filePath())) {
            // Attaching the file a second time would make the statement wait for itself.
            options.externalSchema = QStringLiteral("main");
            statement = sql::translate(text, catalog, options);
            statement.targetDatabase.clear();
        }
        return statement;
    } catch (const sql::SyntaxError& error) {
        throw EngineError(error.number(), error.text());
    }
}

qint64 runAction(Database& database, const sql::Statement& statement, const std::vector<QVariant>& values)
{
    Connection& connection = database.connection();
    switch (statement.kind) {
    case Kind::Select:
    case Kind::Crosstab:
        throw EngineError(err::CannotExecuteSelect, QStringLiteral("A select query cannot be executed; open a record set on it."));
    case Kind::SelectInto: {
        ExternalDatabase external(database, statement.targetDatabase, sql::Options().externalSchema);
        return selectInto(connection, statement, values);
    }
    case Kind::Insert:
    case Kind::Update:
    case Kind::Delete: {
        ExternalDatabase external(database, statement.targetDatabase, sql::Options().externalSchema);
        // Prepared first, so that a refused statement is refused before anything is locked.
        PreparedStatement action(connection, statement.sql);
        action.bindAll(values);
        WriteTransaction transaction(connection, WriteTransaction::Extent::SingleStatement);
        const qint64 changed = action.run();
        transaction.commit();
        return changed;
    }
    default: {
        if (tableExists(connection, statement.targetTable) && statement.kind == Kind::CreateTable)
            throw EngineError(err::TableExists, QStringLiteral("The table '%1' already exists.").arg(statement.targetTable));
        PreparedStatement definition(connection, statement.sql);   // the account's rights first
        if (statement.kind == Kind::DropTable)
            refuseWhileInUse(connection, statement.targetTable);
        definition.bindAll(values);
        WriteTransaction transaction(connection);
        definition.run();
        transaction.commit();
        return 0;
    }
    }
}

std::shared_ptr<Recordset> openRecordset(Database& database, const QString& name, const sql::Statement& statement,
                                         const std::vector<QVariant>& values, RecordsetType type, int options)
{
    auto source = std::make_shared<RecordSource>();
    source->name = name;
    source->statement = statement;
    source->values = values;
    source->dialect = database.backend().dialect();
    if (statement.kind == Kind::Crosstab) {
        readCrosstab(database.backend(), statement, *source);
    } else if (statement.kind != Kind::Select) {
        throw EngineError(err::InvalidArgument, QStringLiteral("Only a select query gives a record set."));
    }
    std::shared_ptr<Recordset> recordset(new Recordset(database.shared_from_this(), source, type, options));
    recordset->open();
    return recordset;
}

void refuseWhileInUse(const Connection& connection, const QString& table)
{
    if (connection.tableInUse(table))
        throw EngineError(err::TableInUse,
                          QStringLiteral("The table '%1' is in use by an open record set; close it first.").arg(table));
}

bool hasTable(Connection& connection, const QString& name)
{
    Connection::TrustedScope trusted(connection);
    PreparedStatement& find = connection.cached(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    find.reset();
    find.bind(1, name);
    const bool found = find.step();
    find.reset();
    return found;
}

bool tableExists(Connection& connection, const QString& name)
{
    return !name.startsWith(QLatin1String("tv_"), Qt::CaseInsensitive)
        && !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) && hasTable(connection, name);
}

QStringList tableNames(Connection& connection)
{
    Connection::TrustedScope trusted(connection);
    QStringList names;
    PreparedStatement list(connection, QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name NOT LIKE 'tv\\_%' ESCAPE '\\' ORDER BY name COLLATE NOCASE"));
    while (list.step())
        names << list.column(0).toString();
    return names;
}

TableDef readTableDef(Connection& connection, const QString& name)
{
    if (!tableExists(connection, name))
        throw EngineError(err::ItemNotFound, QStringLiteral("There is no table named '%1'.").arg(name));
    Connection::TrustedScope trusted(connection);
    PreparedStatement sqlText(connection, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    sqlText.bind(1, name);
    sqlText.step();
    TableDef table(sqlText.column(0).toString());
    sqlText.reset();

    PreparedStatement columns(connection, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)"));
    columns.bind(1, table.Name());
    while (columns.step()) {
        const auto shape = shapeOfDeclaredType(columns.column(1).toString()).value_or(FieldShape{dbText, 255, false});
        Field field = table.CreateField(columns.column(0).toString(), shape.type, shape.size);
        const bool counter = connection.columnFacts(table.Name(), field.Name()).counter;
        int attributes = (shape.type == dbText || shape.type == dbMemo || shape.type == dbLongBinary) ? dbVariableField : dbFixedField;
        if (counter || shape.autoIncrement)
            attributes |= dbAutoIncrField;
        field.setAttributes(attributes | dbUpdatableField);
        // A Yes/No column is never Null, but it takes its default rather than require a value.
        field.setRequired(columns.columnInt(2) != 0 && !counter && shape.type != dbBoolean);
        table.Append(field);
    }
    return table;
}

} // namespace engine
