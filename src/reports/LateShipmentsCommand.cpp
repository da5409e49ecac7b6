/*
 * Runs the late shipments report from the first question to the opened workbook. The user confirms
 * and gives two dates, which become the parameters of the crosstab query. Its rows are read once
 * into an in-memory worksheet, which is saved under a new name before a spreadsheet program is
 * started on it. Cancelling leaves before the query is opened, and a sheet error ends the run with
 * a message.
 */
#include "reports/LateShipmentsCommand.h"

#include "data/Schema.h"
#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/forms/Prompts.h"
#include "platform/forms/WaitCursor.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Worksheet.h"
#include "reports/LateShipmentsFile.h"
#include "reports/LateShipmentsWorkbook.h"
#include "reports/WorkbookOpening.h"

#include <QDir>

#include <optional>

namespace reports {

namespace {

using forms::Answer;
using forms::Buttons;
using forms::Icon;

// With offeredDay empty, the default text is parsed like anything the user types.
struct DatePrompt {
    QString prompt;
    QString title;
    QString defaultText;
    // The day the offered text means. It is written month/day/year whatever the user's
    // date order, so it is taken as offered rather than read by the locale's rules.
    std::optional<QDate> offeredDay;
};

// A date from the user, asked again after a text that is not one; nullopt when the user
// cancels or leaves the answer empty.
std::optional<QDate> askDate(const DatePrompt& ask)
{
    QString text = ask.defaultText;
    for (;;) {
        const std::optional<QString> answer = forms::InputBox(ask.prompt, ask.title, text);
        if (!answer || answer->trimmed().isEmpty())
            return std::nullopt;
        // Only the untouched default is taken this way. Offered 3/1/2026 for 1 March, a user whose
        // locale puts the day first would otherwise get 3 January.
        if (ask.offeredDay && *answer == ask.defaultText)
            return ask.offeredDay;
        if (const std::optional<QDateTime> date = runtime::ParseDate(*answer))
            return date->date();
        forms::MsgBox(QStringLiteral("\"%1\" is not a date.  Please enter a date such as %2.")
                          .arg(answer->trimmed(), runtime::ShortDate(runtime::Clock::today())),
                      Buttons::OK, Icon::Exclamation);
        text = *answer;   // the user corrects what was typed
    }
}

struct DateRange {
    QDate low;
    QDate high;
};

// Offers the current month: in February 2026 the defaults are the 1st and the 28th. The high date
// is asked again until it is not before the low one, while the low date, once accepted, is not
// asked again.
std::optional<DateRange> askDateRange()
{
    const QDate today = runtime::Clock::today();
    const QDate firstOfMonth(today.year(), today.month(), 1);
    const std::optional<QDate> low = askDate({QStringLiteral("Enter the earliest date to report on"),
                                              QStringLiteral("Enter Low Date"),
                                              QStringLiteral("%1/1/%2").arg(today.month()).arg(today.year()),
                                              firstOfMonth});
    if (!low)
        return std::nullopt;
    // The last day is found by going to the first of the next month and back one day, which suits
    // months of any length and the turn of the year.
    DatePrompt highPrompt{QStringLiteral("Enter the latest date to report on"), QStringLiteral("Enter High Date"),
                          runtime::ShortDate(firstOfMonth.addMonths(1).addDays(-1)), std::nullopt};
    for (;;) {
        const std::optional<QDate> high = askDate(highPrompt);
        if (!high)
            return std::nullopt;
        // Equal dates are accepted and give a report on a single day.
        if (*high >= *low)
            return DateRange{*low, *high};
        forms::MsgBox(QStringLiteral("The latest date, %1, is before the earliest date, %2.  Please enter a "
                                     "latest date on or after the earliest one.")
                          .arg(runtime::ShortDate(*high), runtime::ShortDate(*low)),
                      Buttons::OK, Icon::Exclamation);
        // The next prompt offers the rejected date for correction instead of the end of the month.
        highPrompt.defaultText = runtime::ShortDate(*high);
    }
}

} // namespace

void RunLateShipmentsReport(const std::shared_ptr<engine::Database>& database,
                            const std::function<QString()>& companyName)
{
    if (forms::MsgBox(QStringLiteral("Continuing this process will open Excel and create a new workbook.  Is this OK?"),
                      Buttons::YesNo, Icon::Information, QStringLiteral("Excel Required"))
        != Answer::Yes)
        return;
    // Fetched before the dates are asked for, so the cancel path below has to close it.
    const std::shared_ptr<engine::QueryDef> query = database->QueryDefs(schema::LateShipmentsCrosstabQuery);
    const std::optional<DateRange> range = askDateRange();
    if (!range) {
        query->Close();
        return;
    }
    // Both parameters must be set before OpenRecordset, which runs the query with them.
    query->Parameters(QStringLiteral("LoDate")).setValue(range->low);
    query->Parameters(QStringLiteral("HiDate")).setValue(range->high);

    QString path;
    try {
        // Lives only inside the try block, so it is gone before a message box appears, whether the
        // work succeeded or threw.
        forms::WaitCursor wait;
        // A forward-only recordset suffices because the workbook builder goes through the rows
        // once and never moves back.
        const std::shared_ptr<engine::Recordset> rows = query->OpenRecordset(engine::dbOpenForwardOnly);
        sheet::Worksheet worksheet;
        BuildLateShipmentsWorkbook(worksheet, *rows, range->low, range->high, companyName());
        rows->Close();
        query->Close();
        path = SaveAsNewLateShipmentsFile(worksheet, DocumentsFolder(), range->low, range->high);
    } catch (const sheet::SheetError& error) {
        // Only sheet errors are handled here, such as a formula that cannot be computed or a
        // folder that cannot be created.
        forms::MsgBox(QStringLiteral("The late shipments workbook could not be made.  %1").arg(error.text()),
                      Buttons::OK, Icon::Exclamation);
        return;
    }
    // The workbook is already on disk here, so failing to open it costs only a message with its
    // path, and the report still counts as complete.
    if (!OpenWorkbook(path))
        forms::MsgBox(QStringLiteral("No spreadsheet program could be started to open the workbook.  It is saved "
                                     "as \"%1\".").arg(QDir::toNativeSeparators(path)),
                      Buttons::OK, Icon::Exclamation);
    forms::MsgBox(QStringLiteral("Your report is complete."));
}

} // namespace reports
