/*
 * Holds two commands around reports: one prints a definition to a PDF file or a printer, the other
 * stores the account that the program's reports log on with. Printing sets everything on a
 * ReportControl first (definition, data file, formulas, logon, page range, destination) and then
 * makes a single PrintReport call, whose result code decides between success and CommandError. The
 * two share no state; the logon given for printing is used for that run and is not taken from the
 * stored account. Both read passwords through readPasswordLine.
 */
#include "CommandError.h"
#include "CommandLine.h"
#include "Commands.h"
#include "PasswordInput.h"

#include "platform/engine/DBEngine.h"
#include "platform/report/ReportControl.h"
#include "settings/ReportPassword.h"

#include <QTextStream>

namespace admin {

int runPrint(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("print"),
                     QStringLiteral("Prints a report definition against the table it names in a database, "
                                    "to a PDF file or an installed printer. With --user the password is read "
                                    "from standard input."));
    line.addPositional(QStringLiteral("DEFINITION"), QStringLiteral("The report definition file (.rpt)."));
    line.addOption(QStringLiteral("db"), QStringLiteral("FILE"), QStringLiteral("The database the report reads."));
    line.addOption(QStringLiteral("formula"), QStringLiteral("TEXT"),
                   QStringLiteral("A formula as Name= 'value'; may be given more than once."));
    line.addOption(QStringLiteral("user"), QStringLiteral("NAME"), QStringLiteral("The account to log on with (default Admin)."));
    line.addOption(QStringLiteral("workgroup"), QStringLiteral("FILE"), QStringLiteral("The workgroup file of the account."));
    line.addOption(QStringLiteral("pdf"), QStringLiteral("OUT"), QStringLiteral("Write the pages to this PDF file."));
    line.addOption(QStringLiteral("printer"), QStringLiteral("NAME"), QStringLiteral("Print on this installed printer."));
    line.addOption(QStringLiteral("copies"), QStringLiteral("N"), QStringLiteral("Copies on the printer (default 1)."));
    line.addOption(QStringLiteral("first-page"), QStringLiteral("N"), QStringLiteral("First page to print."));
    line.addOption(QStringLiteral("last-page"), QStringLiteral("N"), QStringLiteral("Last page to print."));
    if (!line.parse(arguments))
        return 0;
    if (!line.isSet(QStringLiteral("db")))
        throw UsageError(QStringLiteral("print: --db FILE is required."));
    // Equal answers mean that both destinations were given or neither was. Past this check exactly
    // one is set, which is why the later choice needs only an else.
    if (line.isSet(QStringLiteral("pdf")) == line.isSet(QStringLiteral("printer")))
        throw UsageError(QStringLiteral("print: give either --pdf OUT or --printer NAME."));

    engine::DBEngine engine;
    // Set before the control is given the engine, so the workgroup is in place when the report
    // logs on.
    if (line.isSet(QStringLiteral("workgroup")))
        engine.setSystemDB(line.value(QStringLiteral("workgroup")));
    report::ReportControl control(engine);
    control.setReportFileName(line.positional(0));
    control.setDataFile(line.value(QStringLiteral("db")));
    const QStringList formulas = line.values(QStringLiteral("formula"));
    // Formulas are handed over by position, counted from 0 in the order given: two --formula
    // options fill indexes 0 and 1.
    for (int i = 0; i < formulas.size(); ++i)
        control.setFormulas(i, formulas[i]);
    // Without --user no logon is set and standard input is not read, so the command does not wait
    // for a password nobody was asked for.
    if (line.isSet(QStringLiteral("user"))) {
        control.setLogonUserName(line.value(QStringLiteral("user")));
        control.setLogonPassword(readPasswordLine(QStringLiteral("Password: ")));
    }
    // Options left out give 1 copy and 0 for both page bounds. The three values are set for a PDF
    // as well as for a printer.
    control.setCopiesToPrinter(qint16(line.count(QStringLiteral("copies"), 1)));
    control.setPrinterStartPage(qint16(line.count(QStringLiteral("first-page"), 0)));
    control.setPrinterStopPage(qint16(line.count(QStringLiteral("last-page"), 0)));
    if (line.isSet(QStringLiteral("pdf"))) {
        control.setDestination(report::Destination::File);
        control.setPrintFileName(line.value(QStringLiteral("pdf")));
    } else {
        control.setDestination(report::Destination::Printer);
        control.setPrinterName(line.value(QStringLiteral("printer")));
    }
    // PrintReport answers with a code, where 0 is success. Any other code is turned into an
    // exception carrying the control's own message, so that it ends the command like other
    // failures.
    const qint16 code = control.PrintReport();
    if (code != 0)
        throw CommandError(QStringLiteral("Error %1 - %2").arg(code).arg(control.LastFailure().message));
    return 0;
}

// The password is read before either setting is written, so input that has ended throws and leaves
// the stored name and password unchanged. An empty line is accepted and stored as an empty
// password. Leaving out --user writes Admin over a name stored earlier; it does not keep that
// name.
int runReportPassword(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("report-password"),
                     QStringLiteral("Sets the password the program's reports log on to the report cache database "
                                    "with, read from standard input and stored sealed in the current user's "
                                    "settings; --user names the account (default Admin)."));
    line.addOption(QStringLiteral("user"), QStringLiteral("NAME"), QStringLiteral("The account reports log on as."));
    if (!line.parse(arguments))
        return 0;
    const QString password = readPasswordLine(QStringLiteral("Report password: "));
    settings::WriteReportUser(line.isSet(QStringLiteral("user")) ? line.value(QStringLiteral("user")) : QStringLiteral("Admin"));
    settings::WriteReportPassword(password);
    return 0;
}

} // namespace admin
