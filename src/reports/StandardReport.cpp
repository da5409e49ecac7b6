#include "reports/StandardReport.h"

#include "data/Schema.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"
#include "platform/forms/Prompts.h"
#include "platform/forms/WaitCursor.h"
#include "platform/report/PrintCodes.h"
#include "platform/report/TableHolds.h"
#include "settings/ProgramFolder.h"
#include "settings/ReportPassword.h"

#include <optional>

namespace reports {
namespace {

// The rows are added in one transaction of the cache database's workspace.
class CacheTransaction {
public:
    explicit CacheTransaction(engine::Workspace& workspace) : workspace_(workspace) { workspace_.BeginTrans(); }
    ~CacheTransaction()
    {
        if (!committed_)
            workspace_.Rollback();
    }
    CacheTransaction(const CacheTransaction&) = delete;
    CacheTransaction& operator=(const CacheTransaction&) = delete;
    void commit()
    {
        workspace_.CommitTrans();
        committed_ = true;
    }

private:
    engine::Workspace& workspace_;
    bool committed_ = false;
};

bool hasRows(engine::Recordset& rows)
{
    return !(rows.IsBOF() && rows.IsEOF());
}

} // namespace

void CopyViewRows(engine::Recordset& copy, engine::Database& cache)
{
    const std::shared_ptr<engine::Recordset> table = cache.OpenRecordset(ShipReportTable);
    // A table left from an earlier print keeps its fields; only the ones it has are filled.
    // A counter field numbers the rows itself, in the order they are added.
    std::vector<std::pair<int, int>> fields;
    for (int i = 0; i < copy.FieldCount(); ++i) {
        for (int j = 0; j < table->FieldCount(); ++j) {
            if (table->Fields(j).DataUpdatable()
                && table->Fields(j).Name().compare(copy.Fields(i).Name(), Qt::CaseInsensitive) == 0)
                fields.emplace_back(i, j);
        }
    }
    const std::shared_ptr<engine::Workspace> workspace = cache.workspace();
    CacheTransaction transaction(*workspace);
    if (hasRows(copy)) {
        for (copy.MoveFirst(); !copy.IsEOF(); copy.MoveNext()) {
            table->AddNew();
            for (const auto& [from, to] : fields)
                table->Fields(to).setValue(copy.Fields(from).Value());
            table->Update();
        }
    }
    transaction.commit();
    table->Close();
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
        CopyViewRows(*copy, *cache);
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
