#include "reports/StandardReport.h"

#include "data/Schema.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/WorkspaceTransaction.h"
#include "platform/forms/Prompts.h"
#include "platform/forms/WaitCursor.h"
#include "platform/report/PrintCodes.h"
#include "platform/report/TableHolds.h"
#include "settings/ProgramFolder.h"
#include "settings/ReportPassword.h"

#include <optional>

namespace reports {
namespace {

bool hasRows(engine::Recordset& rows)
{
    return !(rows.IsBOF() && rows.IsEOF());
}

} // namespace

qint64 CopyViewRows(engine::Recordset& copy, engine::Database& cache)
{
    // A table left from an earlier print keeps its fields; only the ones it has are filled.
    // A counter field numbers the rows itself, in the order they are added.
    const std::shared_ptr<engine::Workspace> workspace = cache.workspace();
    engine::WorkspaceTransaction transaction(*workspace);
    const qint64 rows = copy.AppendRecordsTo(cache, ShipReportTable);
    transaction.commit();
    return rows;
}

StandardReport::StandardReport(engine::DBEngine& engine, CacheDatabase cache, report::PreviewHost* preview)
    : Report1(engine), cache_(std::move(cache))
{
    Report1.setWindowTitle(QStringLiteral("Print Preview"));
    Report1.setLogonUserName(QStringLiteral("Admin"));
    Report1.setReportFileName(settings::ProgramFile(ShippingReportFile));
    Report1.setDataFile(schema::ReportCacheDatabase);
    Report1.setDestination(report::Destination::Window);
    Report1.setPreviewHost(preview);
}

void StandardReport::print(engine::Recordset& view, const QString& caption)
{
    std::shared_ptr<engine::Database> cache;
    {
        forms::WaitCursor wait;
        // An empty view still prints: the report says there are no shipments.
        const std::shared_ptr<engine::Recordset> copy = view.Clone();
        if (hasRows(*copy))
            copy->MoveLast();
        switch (cache_.makeTable(schema::ReportCacheDatabase, ShipReportTable, *copy)) {
        case 1:
            forms::MsgBox(QStringLiteral("Report cache database not found"), forms::Buttons::OK, forms::Icon::None);
            return;
        case 2:
            cache = cache_.open(schema::ReportCacheDatabase);
            if (!cache) {
                forms::MsgBox(QStringLiteral("Report cache database not found"), forms::Buttons::OK, forms::Icon::None);
                return;
            }
            cache->Execute(QStringLiteral("Delete * from ") + ShipReportTable + QLatin1Char(';'));
            break;
        default:
            cache = cache_.open(schema::ReportCacheDatabase);
            if (!cache) {
                forms::MsgBox(QStringLiteral("Report cache database not found"), forms::Buttons::OK, forms::Icon::None);
                return;
            }
            break;
        }
        // The table was emptied or made for these rows: the report need not count them again.
        Report1.setKnownRowCount(ShipReportTable, CopyViewRows(*copy, *cache));
        Report1.setFormulas(0, QStringLiteral("ReportTitleFormula= '") + caption + QLatin1Char('\''));
    }

    // The account is "Admin" unless the installation set up another one for reports.
    Report1.setLogonUserName(settings::ReadReportUser());
    Report1.setLogonPassword(settings::ReadReportPassword());
    const qint16 code = Report1.PrintReport();
    if (code != 0) {
        qWarning("%s", qPrintable(Report1.LastFailure().message));
        QString message = QStringLiteral("Error Printing Report, Code: ") + QString::number(code);
        // The file looked for tells where the definition should be (the program's folder).
        if (code == report::code::DefinitionNotFound)
            message += QStringLiteral("\nReport FileName = ") + Report1.ReportFileName();
        forms::MsgBox(message, forms::Buttons::OK, forms::Icon::None);
    }

    forms::WaitCursor wait;
    report::deleteTableWhenReleased(*cache, ShipReportTable);
    cache->Close();
}

} // namespace reports
