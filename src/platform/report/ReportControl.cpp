/*
 * Carries a report from its settings to a finished print. open() reads the definition, matches the
 * formulas against it, logs on, opens the database and builds a Document over the table's rows;
 * output() then sends that document to the preview, a file or a printer. Each step runs only if
 * the one before succeeded, and failures end up in lastFailure_ with a code and message. The
 * definition and formulas are checked first, so mistakes there are reported without touching the
 * database.
 */
#include "platform/report/ReportControl.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Workspace.h"
#include "platform/report/DefinitionReader.h"
#include "platform/report/EngineRows.h"
#include "platform/report/Output.h"
#include "platform/runtime/Clock.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace report {

// Only a reference is kept, so the engine must outlive the control.
ReportControl::ReportControl(engine::DBEngine& engine) : engine_(engine) {}

// The text is stored unchecked; its form and name are tested by open(), since the report file may
// still change before then.
void ReportControl::setFormulas(int index, const QString& text)
{
    if (text.isEmpty())
        formulas_.erase(index);
    else
        formulas_[index] = text;
}

std::shared_ptr<Document> ReportControl::open()
{
    lastFailure_ = {};
    // Records the failure and yields the null document, so the two cannot get out of step at the
    // exits below.
    auto failed = [this](qint16 code, const QString& message) {
        lastFailure_ = {code, message};
        return std::shared_ptr<Document>();
    };
    Definition definition;
    try {
        definition = readDefinition(reportFileName_);
    } catch (const DefinitionError& error) {
        return failed(error.failure().code, error.failure().message);
    }

    // Formulas: the name, "= '", the value, "'".
    static const QRegularExpression formulaPattern(QStringLiteral(R"(^\s*([A-Za-z_]\w*)\s*=\s*'(.*)'\s*$)"),
                                                   QRegularExpression::DotMatchesEverythingOption);
    // Names are kept in lower case here and in the formulas hash, which makes matching independent
    // of case.
    QStringList known;
    for (const Section& s : definition.sections) {
        for (const Element& e : s.elements) {
            if (e.kind == ElementKind::Formula)
                known << e.value.toLower();
        }
    }
    // The text Title= 'May's sales' gives the key title and the value May's sales, because the
    // greedy group runs to the last quote. The map is walked by ascending index, so when two
    // indexes set the same formula the higher one wins.
    QHash<QString, QString> formulas;
    for (const auto& [index, text] : formulas_) {
        const auto match = formulaPattern.match(text);
        if (!match.hasMatch())
            return failed(code::FormulaInvalid,
                          QStringLiteral("Formula %1 is not of the form Name= 'value'.").arg(index));
        if (!known.contains(match.captured(1).toLower()))
            return failed(code::FormulaInvalid,
                          QStringLiteral("The report %1 has no formula named %2.").arg(reportFileName_, match.captured(1)));
        formulas.insert(match.captured(1).toLower(), match.captured(2));
    }

    // EngineRows puts the name between square brackets in its SQL, and a closing bracket inside it
    // would end the name too soon.
    if (definition.table.contains(QLatin1Char(']')))
        return failed(code::TableMissing, QStringLiteral("The table name %1 cannot be read.").arg(definition.table));
    std::shared_ptr<engine::Workspace> workspace;
    try {
        workspace = engine_.CreateWorkspace(QStringLiteral("ReportWorkspace"), logonUser_, logonPassword_);
    } catch (const engine::EngineError& error) {
        return failed(code::LogonRefused, QStringLiteral("The report cannot log on as %1: %2").arg(logonUser_, error.text()));
    }
    std::shared_ptr<engine::Database> database;
    try {
        database = workspace->OpenDatabase(dataFile_, false, true);
    } catch (const engine::EngineError& error) {
        workspace->Close();
        return failed(code::DatabaseNotOpened, QStringLiteral("The database %1 cannot be opened: %2").arg(dataFile_, error.text()));
    }
    bool tableFound = false;
    for (const QString& name : database->TableDefNames())
        tableFound = tableFound || name.compare(definition.table, Qt::CaseInsensitive) == 0;
    if (!tableFound) {
        // No EngineRows exists yet whose destructor would close these, so this exit does it, the
        // database before its workspace.
        database->Close();
        workspace->Close();
        return failed(code::TableMissing,
                      QStringLiteral("The database %1 has no table %2 for the report.").arg(dataFile_, definition.table));
    }
    // From here EngineRows owns the closing and the document owns the rows, so the table stays
    // held until the last pointer to the document goes. If the Document constructor finds an
    // unknown field, the rows are destroyed during the throw and the hold is released with them.
    try {
        auto rows = std::make_unique<EngineRows>(workspace, database, definition.table, definition.order);
        return std::make_shared<Document>(std::move(definition), std::move(rows), formulas, runtime::Clock::now());
    } catch (const DefinitionError& error) {
        return failed(error.failure().code, error.failure().message);
    } catch (const engine::EngineError& error) {
        return failed(code::TableMissing, QStringLiteral("The table %1 cannot be read: %2").arg(definition.table, error.text()));
    }
}

qint16 ReportControl::PrintReport()
{
    // For a file or printer this is the last reference, so returning closes the database and
    // releases the table. A preview that keeps its copy of the pointer keeps both open after the
    // print has returned.
    const std::shared_ptr<Document> document = open();
    if (!document)
        return lastFailure_.code;
    lastFailure_ = output(document);
    return lastFailure_.code;
}

PrintFailure ReportControl::output(const std::shared_ptr<Document>& document)
{
    PageRange range{firstPage_, lastPage_};
    // Checked for every destination, so a bad range is reported even before a preview. The preview
    // itself receives the whole document, not the range.
    if (PrintFailure f = resolvePages(*document, range); f.code)
        return f;
    switch (destination_) {
    case Destination::Window:
        if (!previewHost_)
            return {code::NoPreviewWindow, QStringLiteral("This program has no preview window; print to a printer or a file.")};
        previewHost_->showPreview(document, windowTitle_);
        return {};
    case Destination::File:
        return writePdf(*document, printFileName_, range);
    case Destination::Printer: {
        // An empty name means the system's default printer; a null info then means that none is
        // set up.
        const QPrinterInfo info = printerName_.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName_);
        if (info.isNull())
            return {code::PrinterNotFound, printerName_.isEmpty()
                                               ? QStringLiteral("No printer is installed.")
                                               : QStringLiteral("There is no printer named %1.").arg(printerName_)};
        QPrinter printer(info, QPrinter::HighResolution);
        // Zero or negative copies still print one.
        printer.setCopyCount(std::max<int>(1, copies_));
        // Without a window title the print job is named after the definition file, less its folder
        // and last suffix.
        printer.setDocName(windowTitle_.isEmpty() ? QFileInfo(reportFileName_).completeBaseName() : windowTitle_);
        return printOn(*document, printer, range);
    }
    }
    return {};
}

} // namespace report
