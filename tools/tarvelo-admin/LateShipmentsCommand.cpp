/*
 * Runs the late shipments query over a range of days and saves the result as a workbook. The
 * options are checked first, then the user signs in, the query fills a worksheet in memory, and
 * only then is the file written. Mistakes in the command raise UsageError; an existing file or a
 * failed save raises CommandError.
 */
#include "CommandError.h"
#include "CommandLine.h"
#include "Commands.h"
#include "SignIn.h"

#include "data/CompanyName.h"
#include "data/Schema.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"
#include "platform/runtime/Dates.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetFile.h"
#include "platform/sheet/Worksheet.h"
#include "reports/LateShipmentsWorkbook.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace admin {

namespace {

// Turns a required option into a date. A missing option and an unreadable date get separate
// messages, each naming the option.
QDate dateOption(const CommandLine& line, const QString& option)
{
    if (!line.isSet(option))
        throw UsageError(QStringLiteral("late-shipments: --%1 DATE is required.").arg(option));
    const QString text = line.value(option);
    const std::optional<QDateTime> date = runtime::ParseDate(text);
    if (!date)
        throw UsageError(QStringLiteral("late-shipments: --%1 \"%2\" is not a date (write it as yyyy-mm-dd).")
                             .arg(option, text));
    // Any time of day in the text is dropped, so the range is made of whole days.
    return date->date();
}

} // namespace

int runLateShipments(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("late-shipments"),
                     QStringLiteral("Writes the late shipments workbook of a date range: for each day the "
                                    "shipments scheduled, how many were late and why, with totals and "
                                    "percentages. An existing file is kept unless --force is given."));
    line.addPositional(QStringLiteral("DB"), QStringLiteral("The shipments database."));
    line.addOption(QStringLiteral("from"), QStringLiteral("DATE"), QStringLiteral("The earliest day (yyyy-mm-dd)."));
    line.addOption(QStringLiteral("to"), QStringLiteral("DATE"), QStringLiteral("The latest day (yyyy-mm-dd)."));
    line.addOption(QStringLiteral("out"), QStringLiteral("FILE.xlsx"), QStringLiteral("The workbook to write."));
    line.addFlag(QStringLiteral("force"), QStringLiteral("Replace the workbook if it exists."));
    addSignInOptions(line);
    if (!line.parse(arguments))
        return 0;

    const QDate low = dateOption(line, QStringLiteral("from"));
    const QDate high = dateOption(line, QStringLiteral("to"));
    // Equal dates pass and give a report of a single day.
    if (low > high)
        throw UsageError(QStringLiteral("late-shipments: --from %1 is after --to %2.")
                             .arg(low.toString(Qt::ISODate), high.toString(Qt::ISODate)));
    if (!line.isSet(QStringLiteral("out")))
        throw UsageError(QStringLiteral("late-shipments: --out FILE.xlsx is required."));
    const QString out = line.value(QStringLiteral("out"));
    const sheet::ExistingFile existing =
        line.isSet(QStringLiteral("force")) ? sheet::ExistingFile::Replace : sheet::ExistingFile::Keep;
    // Checked before signing in, so that a refusal does not cost a sign-in and a query.
    // SaveWorkbook is given the same choice and checks again, since the file may appear in the
    // meantime.
    if (existing == sheet::ExistingFile::Keep && QFileInfo::exists(out))
        throw CommandError(QStringLiteral("late-shipments: \"%1\" exists already; give --force to replace it.").arg(out));

    // The engine is declared first and so destroyed last, after the workspace, database, query and
    // rows obtained through it.
    engine::DBEngine engine;
    const auto workspace = signIn(engine, line, QStringLiteral("late-shipments"));
    const auto database = workspace->OpenDatabase(line.positional(0));
    const auto query = database->QueryDefs(schema::LateShipmentsCrosstabQuery);
    // Both parameters must have their values before the recordset is opened, as the query runs
    // with them.
    query->Parameters(QStringLiteral("LoDate")).setValue(low);
    query->Parameters(QStringLiteral("HiDate")).setValue(high);
    // Forward only, so the rows can be gone through just once, which the workbook builder has to
    // manage with.
    const auto rows = query->OpenRecordset(engine::dbOpenForwardOnly);
    sheet::Worksheet worksheet;
    reports::BuildLateShipmentsWorkbook(worksheet, *rows, low, high, schema::CompanyNameIn(*database));
    // The worksheet is complete by now, so the rows and the query can be closed before the file is
    // written.
    rows->Close();
    query->Close();
    try {
        // A false result means that the file exists and may not be replaced; other failures to
        // save arrive as SheetError and are passed on with their own text.
        if (!sheet::SaveWorkbook(worksheet, out, existing))
            throw CommandError(
                QStringLiteral("late-shipments: \"%1\" exists already; give --force to replace it.").arg(out));
    } catch (const sheet::SheetError& error) {
        throw CommandError(QStringLiteral("late-shipments: %1").arg(error.text()));
    }
    QTextStream(stdout) << QStringLiteral("Wrote %1.\n").arg(QDir::toNativeSeparators(out));
    return 0;
}

} // namespace admin
