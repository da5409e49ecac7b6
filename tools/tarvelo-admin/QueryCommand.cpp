/*
 * Runs one statement or saved query against a shipments database and prints either CSV rows or the
 * number of rows changed. The first positional decides the route: a server URI goes to
 * queryServer, anything else is opened as a file through a signed-in workspace. On the file route
 * queryFor supplies the query, the parameters are set on it, and Execute is tried before the query
 * is opened for reading. The --param texts are parsed ahead of both routes and shared by them.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "Csv.h"
#include "ServerQuery.h"
#include "SignIn.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/postgres/ServerName.h"

#include <QTextStream>

namespace admin {

namespace {

// A saved query by its name, or else the statement itself as a temporary query.
std::shared_ptr<engine::QueryDef> queryFor(engine::Database& database, const QString& statement)
{
    // The name is matched without regard to case, and a saved query wins over reading the same
    // text as a statement.
    if (database.QueryDefNames().contains(statement, Qt::CaseInsensitive))
        return database.QueryDefs(statement);
    return database.CreateQueryDef(QString(), statement);
}

// Splits at the first equals sign, so a value may contain more of them: "Note=a=b" gives the name
// "Note" and the text "a=b". "Note=" gives an empty text, while "=5" has its sign at position 0
// and is refused for want of a name. Nothing is trimmed.
QList<ParameterValue> parameterValues(const QStringList& assignments)
{
    QList<ParameterValue> values;
    for (const QString& assignment : assignments) {
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        if (equals <= 0)
            throw UsageError(QStringLiteral("query: --param needs NAME=VALUE, not \"%1\".").arg(assignment));
        values.append({assignment.left(equals), assignment.mid(equals + 1)});
    }
    return values;
}

// Writes the header before looking at a row, so an empty result still prints its column names. It
// starts at the current row and only moves forward, which is all that a forward-only recordset
// needs to offer.
void printRows(engine::Recordset& rows, QTextStream& out)
{
    QStringList names;
    for (const engine::Field& field : rows.FieldList())
        names << field.Name();
    out << csv::line(names);
    for (; !rows.IsEOF(); rows.MoveNext()) {
        QStringList values;
        for (int i = 0; i < rows.FieldCount(); ++i)
            values << csv::valueText(rows.Fields(i).Value());
        out << csv::line(values);
    }
}

} // namespace

int runQuery(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("query"),
                     QStringLiteral("Runs one statement of the query dialect, or a saved query by name. "
                                    "Rows are printed as CSV with a header line (Yes/No as Yes and No, "
                                    "dates as yyyy-mm-dd, a NUL character as \\0); action queries print the "
                                    "number of rows they changed."));
    line.addPositional(QStringLiteral("DB"), QStringLiteral("The shipments database: a file, or a server URI "
                                                          "(postgresql://host/db), whose password comes as for migrate."));
    line.addPositional(QStringLiteral("STATEMENT"), QStringLiteral("A statement, or the name of a saved query."));
    line.addOption(QStringLiteral("param"), QStringLiteral("NAME=VALUE"),
                   QStringLiteral("A parameter's value; may be given more than once."));
    addSignInOptions(line);
    if (!line.parse(arguments))
        return 0;

    // Parsed before a database is opened, so a malformed --param fails without a sign-in or a
    // password prompt.
    const QList<ParameterValue> parameters = parameterValues(line.values(QStringLiteral("param")));
    if (engine::isServerName(line.positional(0))) {
        if (line.isSet(QStringLiteral("workgroup")) || line.isSet(QStringLiteral("user")))
            throw UsageError(QStringLiteral("query: on a server the account is the URI's; --workgroup and --user are for files."));
        QTextStream out(stdout);
        queryServer(line.positional(0), line.positional(1), parameters, out);
        return 0;
    }
    engine::DBEngine engine;
    const auto workspace = signIn(engine, line, QStringLiteral("query"));
    const auto database = workspace->OpenDatabase(line.positional(0));
    const auto query = queryFor(*database, line.positional(1));
    // Values must be in place before Execute, which is the first call that runs the query.
    for (const ParameterValue& parameter : parameters)
        query->Parameters(parameter.name).setValue(parameter.text);
    QTextStream out(stdout);
    // The kind of statement is not examined here. Execute is tried on all of them, and a query
    // that returns rows refuses with CannotExecuteSelect, which leads to printing its rows
    // instead. Every other engine error is passed on, so a failed action query is not mistaken for
    // one with rows.
    try {
        query->Execute();
        out << QStringLiteral("%1 rows changed.\n").arg(query->RecordsAffected());
    } catch (const engine::EngineError& error) {
        if (error.number() != engine::err::CannotExecuteSelect)
            throw;
        printRows(*query->OpenRecordset(engine::dbOpenForwardOnly), out);
    }
    return 0;
}

} // namespace admin
