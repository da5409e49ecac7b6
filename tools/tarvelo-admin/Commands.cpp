/*
 * Pairs the name and one-line summary of each subcommand with the function that carries it out.
 * Callers get a read-only reference to one shared table, and an entry's function pointer takes the
 * arguments that follow the name. No command logic lives here, so a change to what a subcommand
 * does leaves the table alone unless its name or summary changes too.
 */
#include "Commands.h"

namespace admin {

const QList<Command>& commands()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each row fills name, summary and run in the order Command declares them; a new
    // subcommand needs its function declared in Commands.h and a row here.
    static const QList<Command> table = {
        {QStringLiteral("create"), QStringLiteral("create a shipments database, empty or with demo data"), runCreate},
        {QStringLiteral("workgroup"), QStringLiteral("create a workgroup file holding the account Admin"), runWorkgroup},
        {QStringLiteral("add-user"), QStringLiteral("add a user account to a workgroup file"), runAddUser},
        {QStringLiteral("add-group"), QStringLiteral("add a group to a workgroup file"), runAddGroup},
        {QStringLiteral("passwd"), QStringLiteral("set a user's password (read from standard input)"), runPasswd},
        {QStringLiteral("grant"), QStringLiteral("grant an account rights in a shipments database"), runGrant},
        {QStringLiteral("journal"), QStringLiteral("keep a database's journal as a write-ahead log or a rollback journal"), runJournal},
        {QStringLiteral("options"), QStringLiteral("write the shared Kelvane options of the current user"), runOptions},
        {QStringLiteral("query"), QStringLiteral("run a statement or saved query and print its rows as CSV"), runQuery},
        {QStringLiteral("migrate"), QStringLiteral("copy a shipments database file to an empty database on a server"), runMigrate},
        {QStringLiteral("upgrade"), QStringLiteral("bring a shipments database made by an older version up to date"), runUpgrade},
        {QStringLiteral("late-shipments"), QStringLiteral("write the late shipments workbook of a date range"),
         runLateShipments},
        {QStringLiteral("print"), QStringLiteral("print a report definition against a database to PDF or a printer"), runPrint},
        {QStringLiteral("report-password"), QStringLiteral("set the account and password reports log on with (from standard input)"), runReportPassword},
        {QStringLiteral("program-folder"), QStringLiteral("show where the report and label definitions are found"), runProgramFolder},
        {QStringLiteral("demo"), QStringLiteral("set up a demo folder: database, accounts, rights and options"), runDemo},
    };
    return table;
}

} // namespace admin
