// "Finished": the label query of the chosen kind from the current job row, run with the job
// number, the shipment and any other value it asks for, on the printer the row names.

#include "labels/frmPrtSelect.h"

#include "labels/LabelCopies.h"
#include "labels/LabelTable.h"
#include "data/Schema.h"
#include "platform/printing/Printers.h"
#include "platform/engine/Database.h"
#include "platform/engine/Field.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Prompts.h"
#include "platform/forms/WaitCursor.h"
#include "settings/ProgramFolder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Parameter names are compared in upper case, so both constants must stay in capitals.
const QString JobNumberParameter = QStringLiteral("JOB NUMBER TO PRINT");
const QString ShipmentIdParameter = QStringLiteral("SHIPID");

// The fields of a job row that describe one kind of label.
struct LabelDefinition {
    // Each member is a field name, not a value: printOnce looks the field up in the current job
    // row to get the query's name, the report file or the printer number.
    const char* query;
    const char* reportFile;
    const char* printer;
};
constexpr LabelDefinition BoxLabels{"BoxLabelQuery", "LabelFilename", "BarcodedBoxLabel"};
constexpr LabelDefinition PalletLabels{"PalletLabelQuery", "PalletLabelFilename", "BarcodedPalletLabel"};
constexpr LabelDefinition ShipmentLabels{"ShipLabelQuery", "ShipLabelFilename", "BarcodedShipLabel"};

constexpr qint16 DatabaseNotOpened = 1;   // of makeTable

constexpr int BarcodePrinterChoice = 1;
constexpr int NormalPrinterChoice = 2;

// A field of the current row, or null when there is no current row.
QVariant currentValue(const forms::DataSource& source, const QString& field)
{
    // Only a real current row may be read, so a missing record set and a position before the first
    // or past the last row give a null QVariant, which converts to an empty string or 0.
    const std::shared_ptr<engine::Recordset> rows = source.Recordset();
    if (!rows || rows->IsBOF() || rows->IsEOF())
        return {};
    return rows->Fields(field).Value();
}

bool hasRows(const forms::DataSource& source)
{
    const std::shared_ptr<engine::Recordset> rows = source.Recordset();
    // Both flags together mean an empty set; one alone is only a position at an end of existing
    // rows.
    return rows && !(rows->IsBOF() && rows->IsEOF());
}

} // namespace

void frmPrtSelect::printLabels()
{
    // A count the labels cannot be repeated by is refused before anything happens.
    const std::optional<qint16> copies = labels::copiesCount(txtNumCopies->text());
    if (!copies) {
        forms::MsgBox(QStringLiteral("The number of copies must be a whole number from 1 to 32767."), forms::Buttons::OK,
                      forms::Icon::Exclamation);
        txtNumCopies->setFocus();
        return;
    }
    // printOnce reports no outcome, so the question below follows whenever it returns, printed or
    // not.
    printOnce(*copies);
    if (forms::MsgBox(QStringLiteral("Would you like to print more labels?"), forms::Buttons::YesNo, forms::Icon::Question)
        == forms::Answer::Yes)
        showPage(1);
    else
        close();
}

void frmPrtSelect::printOnce(qint16 copies)
{
    const forms::WaitCursor wait;
    engine::Database& database = *datLabels->Database();
    // Shipment labels are the fallback when neither other option is checked.
    const LabelDefinition& kind = optBoxLabels->isChecked()      ? BoxLabels
                                  : optPalletLabels->isChecked() ? PalletLabels
                                                                 : ShipmentLabels;
    const QString queryName = currentValue(*datLabels, QString::fromLatin1(kind.query)).toString();
    rptLabel.setReportFileName(
        settings::ProgramFile(currentValue(*datLabels, QString::fromLatin1(kind.reportFile)).toString()));
    // A null or non-numeric field reads as 0, so no printer is switched to and printerChosen is
    // false.
    const int printer = currentValue(*datLabels, QString::fromLatin1(kind.printer)).toInt();
    if (printer == BarcodePrinterChoice)
        SetBarcodePrinter();
    else if (printer == NormalPrinterChoice)
        SetNormalPrinter();
    const bool printerChosen = printer == BarcodePrinterChoice || printer == NormalPrinterChoice;

    const std::shared_ptr<engine::QueryDef> query = database.QueryDefs(queryName);
    const bool associated = chkPrintForShipment->isChecked();
    // The query decides what is asked: known parameters are filled from the current rows and the
    // rest are prompted for by name. They must be set before OpenRecordset.
    for (int i = 0; i < query->ParameterCount(); ++i) {
        engine::Parameter& parameter = query->Parameters(i);
        const QString name = parameter.Name().toUpper();
        if (name == JobNumberParameter) {
            // With the box checked the job number comes from the shipment row, otherwise from the
            // part row chosen on page 2.
            parameter.setValue(associated ? currentValue(*datCurShip, QStringLiteral("JobNum"))
                                          : currentValue(*datLabels, QStringLiteral("Job Number")));
        } else if (name == ShipmentIdParameter) {
            // The shipment is needed whenever the query names it, even with the box unchecked.
            if (!hasRows(*datCurShip)) {
                forms::MsgBox(QStringLiteral("This label should be associated with a shipment."));
                return;
            }
            parameter.setValue(currentValue(*datCurShip, QStringLiteral("ShipmentID")));
        } else {
            // A prompt that returns no value supplies an empty string rather than stopping the
            // run.
            parameter.setValue(forms::InputBox(parameter.Name()).value_or(QString()));
        }
    }
    const std::shared_ptr<engine::Recordset> result = query->OpenRecordset(engine::dbOpenSnapshot);
    if (result->IsBOF() && result->IsEOF()) {
        // The advice is the opposite of the current choice, since that choice decides which row
        // supplied the job number.
        forms::MsgBox(associated
                          ? QStringLiteral("No records matched your selections.  Try not associating these labels with a certain shipment.")
                          : QStringLiteral("No records matched your selections.  Try associating these labels with a shipment."));
        return;
    }
    printRows(*result, copies, printerChosen);
}

void frmPrtSelect::printRows(engine::Recordset& result, qint16 copies, bool printerChosen)
{
    // A table left by an interrupted print is used with its fields; its rows go first.
    if (cache_.makeTable(schema::ReportCacheDatabase, labels::LabelTableName, result) == DatabaseNotOpened)
        return;
    {
        // The block closes the cache database and drops its pointer before PrintReport runs on the
        // same data file.
        const std::shared_ptr<engine::Database> cache = cache_.open(schema::ReportCacheDatabase);
        if (!cache)
            return;
        // Four result rows with 3 copies become 12 rows; a printer count of 3 on top would
        // multiply them again to 36, hence the 1 below.
        labels::fillLabelTable(*cache, labels::LabelTableName, result, copies);
        cache->Close();
    }
    result.Close();

    // Copies are rows; the report goes to the printer the job's row chose, else to the one
    // Print Setup chose, else to the program's current printer.
    rptLabel.setCopiesToPrinter(1);
    // currentPrinter is read after printOnce has switched printers, so it reflects the row's
    // choice when printerChosen is true; Print Setup's printer counts only when the row names
    // none.
    rptLabel.setPrinterName(printerChosen || printSetupPrinter_.isEmpty() ? printing::currentPrinter().deviceName
                                                                          : printSetupPrinter_);
    const qint16 code = rptLabel.PrintReport();
    // A failure code is only reported: the printer is still restored and the table still dropped.
    if (code != report::code::Printed) {
        forms::MsgBox(QStringLiteral("Print Error, Code:%1.  Error codes are shown beginning on page 3-118 in the Crystal "
                                     "Reports Developer's Reference.\nReport FileName = %2")
                          .arg(code)
                          .arg(rptLabel.ReportFileName()));
    }
    SetNormalPrinter();
    dropLabelTable();
}

void frmPrtSelect::dropLabelTable()
{
    // Opened afresh because printRows closed its own connection before printing.
    const std::shared_ptr<engine::Database> cache = cache_.open(schema::ReportCacheDatabase);
    if (!cache)
        return;
    cache->DeleteTableDef(labels::LabelTableName);
    cache->Close();
}
