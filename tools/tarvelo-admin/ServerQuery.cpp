/*
 * Runs a statement of the query dialect on a server and prints the outcome in the form used for
 * files. The text, or the saved query it names, is translated to Postgres SQL with the help of the
 * server's catalog, which also supplies column types for showing the values. Parameters are then
 * put in the order the translated statement lists them and bound to each SQL text that is run.
 * Selects and crosstabs end in printRows, a crosstab possibly after a first query for its
 * headings; other statements print a count of changed rows.
 */
#include "ServerQuery.h"

#include "CommandError.h"
#include "Csv.h"
#include "ServerSignIn.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/StoredValue.h"
#include "platform/engine/postgres/ServerCatalog.h"
#include "platform/engine/sql/Translator.h"

#include <QDateTime>

namespace admin {

namespace {

using engine::postgres::PreparedStatement;

// A parameter's value in its declared type's stored form; a date as the day and time the
// server's timestamp takes.
QVariant boundValue(const engine::sql::Statement& statement, const ParameterValue& parameter)
{
    // Only a declared parameter whose type is recognised is converted; an undeclared one, or one
    // with an unknown type name, is bound as the text that was given. Names are compared without
    // regard to case.
    for (const engine::sql::DeclaredParameter& declared : statement.declared) {
        if (declared.name.compare(parameter.name, Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<engine::FieldShape> shape = engine::shapeOfDeclaredType(declared.typeName);
        if (!shape)
            break;
        const QVariant stored = engine::storedValue(parameter.text, shape->type, shape->size, declared.name);
        if (shape->type == engine::dbDate && !stored.isNull())
            return QDateTime::fromString(stored.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return stored;
    }
    return parameter.text;
}

// The result follows statement.parameters, not the order on the command line. If a name is given
// twice the first value is used, and a given name that the statement does not list is ignored.
std::vector<QVariant> boundValues(const engine::sql::Statement& statement, const QList<ParameterValue>& parameters)
{
    std::vector<QVariant> values;
    for (const QString& name : statement.parameters) {
        const auto given = std::find_if(parameters.begin(), parameters.end(), [&](const ParameterValue& parameter) {
            return parameter.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // The message gives the number of parameters the statement has in all, not how many are
        // missing: with three parameters and one left out it says "Expected 3".
        if (given == parameters.end())
            throw engine::EngineError(engine::err::TooFewParameters,
                                      QStringLiteral("Too few parameters. Expected %1.").arg(statement.parameters.size()));
        values.push_back(boundValue(statement, *given));
    }
    return values;
}

// Stops at the shorter of the two counts, so a text that uses fewer parameters than the whole
// statement, such as a crosstab's heading query, takes the leading values. Bind positions start at
// 1 and the vector at 0.
void bindUpTo(PreparedStatement& statement, const std::vector<QVariant>& values)
{
    for (int i = 0; i < statement.parameterCount() && size_t(i) < values.size(); ++i)
        statement.bind(i + 1, values[size_t(i)]);
}

// The field type a computed column's values are shown as, by its server type.
engine::DataType typeOfServerType(Oid type)
{
    switch (type) {
    case 21: case 23: case 20: return engine::dbLong;           // smallint, integer, bigint
    case 700: case 701: return engine::dbDouble;                // real, double precision
    case 1700: return engine::dbCurrency;                       // numeric
    case 1082: case 1114: case 1184: return engine::dbDate;     // date, timestamp, timestamptz
    case 17: return engine::dbLongBinary;                       // bytea
    default: return engine::dbText;
    }
}

// Settles a type for each column once, before the first row is read, and uses it for every value
// in that column. The header is written even when no rows follow.
void printRows(engine::postgres::Connection& server, const engine::postgres::ServerCatalog& catalog, const QString& sql,
               const std::vector<QVariant>& values, QTextStream& out)
{
    PreparedStatement rows(server, sql);
    bindUpTo(rows, values);
    QStringList names;
    std::vector<engine::DataType> types;
    for (int i = 0; i < rows.columnCount(); ++i) {
        names << rows.columnName(i);
        const PreparedStatement::ColumnSource source = rows.columnSource(i);
        // The type declared for the source column in the catalog comes first, because it is closer
        // to what the file's field was; the server's type decides only where no such type is
        // found.
        const std::optional<engine::FieldShape> shape =
            engine::shapeOfDeclaredType(catalog.columnType(source.table, source.tableColumn));
        types.push_back(shape ? shape->type : typeOfServerType(source.type));
    }
    out << csv::line(names);
    while (rows.step()) {
        QStringList line;
        for (int i = 0; i < int(types.size()); ++i)
            line << csv::valueText(engine::presentedValue(rows.column(i), types[size_t(i)]));
        out << csv::line(line);
    }
}

} // namespace

void queryServer(const QString& serverName, const QString& statementText, const QList<ParameterValue>& parameters,
                 QTextStream& out)
{
    const auto server = openServer(serverName);
    const engine::postgres::ServerCatalog catalog(*server);
    // Trimming is for the lookup alone: "  Name " still finds the saved query Name, and text that
    // matches none is translated just as it was typed.
    const QString text = catalog.savedQuery(statementText.trimmed()).value_or(statementText);
    const engine::sql::Options options{.dialect = engine::sql::Dialect::Postgres};
    engine::sql::Statement statement;
    try {
        statement = engine::sql::translate(text, catalog, options);
    } catch (const engine::sql::SyntaxError& error) {
        // Rethrown with the same number and text, so that callers meet a statement's syntax errors
        // as the engine error they already handle.
        throw engine::EngineError(error.number(), error.text());
    }
    // Checked before anything is bound or run, so a refused statement has changed nothing.
    if (!statement.targetDatabase.isEmpty())
        throw CommandError(QStringLiteral("query: a statement that writes into another database file runs in the "
                                          "program, not on the server from here."));
    const std::vector<QVariant> values = boundValues(statement, parameters);
    switch (statement.kind) {
    case engine::sql::Statement::Kind::Select:
        printRows(*server, catalog, statement.sql, values, out);
        return;
    case engine::sql::Statement::Kind::Crosstab: {
        // The headings first, then the rows with a column for each.
        QVariantList headings = statement.crosstab.fixedHeadings;
        // The column list must be known before the crosstab's SQL can be written. Fixed headings
        // are used as they stand; otherwise each row of the pivot query adds one, in the order the
        // server returns them. The pivot statement ends with this block, before the main one is
        // prepared.
        if (!statement.crosstab.headingsFixed) {
            PreparedStatement pivots(*server, statement.crosstab.pivotValuesSql);
            bindUpTo(pivots, values);
            while (pivots.step())
                headings << pivots.column(0);
        }
        printRows(*server, catalog, engine::sql::crosstabSql(statement.crosstab, headings), values, out);
        return;
    }
    // Every kind other than a select or crosstab is run as an action, and run() supplies the
    // number printed.
    default: {
        PreparedStatement action(*server, statement.sql);
        bindUpTo(action, values);
        out << QStringLiteral("%1 rows changed.\n").arg(action.run());
    }
    }
}

} // namespace admin
