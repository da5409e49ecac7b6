#pragma once

// The report control of a printing window: the settings of one report, kept between
// prints, and print, which answers with a code of PrintCodes.h (0: printed).

#include "platform/report/Document.h"
#include "platform/report/PrintCodes.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace engine {
class DBEngine;
}

namespace report {

enum class Destination { Window, Printer, File };

// Shows a document in a preview window; the window keeps the document (and so the table it
// reads) until it closes. Handed to the control by the program's window layer.
class PreviewHost {
public:
    virtual ~PreviewHost() = default;
    virtual void showPreview(std::shared_ptr<Document> document, const QString& title) = 0;
};

class ReportControl {
public:
    explicit ReportControl(engine::DBEngine& engine);

    QString ReportFileName() const { return reportFileName_; }
    void setReportFileName(const QString& path) { reportFileName_ = path; }
    // The database the report's table is read from (mapped like every database path).
    QString DataFile() const { return dataFile_; }
    void setDataFile(const QString& path) { dataFile_ = path; }
    // "Name= 'value'"; an empty text clears the index.
    void setFormulas(int index, const QString& text);
    void setLogonUserName(const QString& user) { logonUser_ = user; }
    QString LogonUserName() const { return logonUser_; }
    void setLogonPassword(const QString& password) { logonPassword_ = password; }
    QString LogonPassword() const { return logonPassword_; }
    void setCopiesToPrinter(qint16 copies) { copies_ = copies; }
    qint16 CopiesToPrinter() const { return copies_; }
    void setPrinterDriver(const QString& driver) { printerDriver_ = driver; }
    QString PrinterDriver() const { return printerDriver_; }
    void setPrinterName(const QString& name) { printerName_ = name; }
    QString PrinterName() const { return printerName_; }
    void setPrinterPort(const QString& port) { printerPort_ = port; }
    QString PrinterPort() const { return printerPort_; }
    void setPrinterStartPage(qint16 page) { firstPage_ = page; }
    qint16 PrinterStartPage() const { return firstPage_; }
    void setPrinterStopPage(qint16 page) { lastPage_ = page; }
    qint16 PrinterStopPage() const { return lastPage_; }
    void setDestination(Destination destination) { destination_ = destination; }
    Destination destination() const { return destination_; }
    // The PDF file of Destination::File.
    void setPrintFileName(const QString& path) { printFileName_ = path; }
    void setWindowTitle(const QString& title) { windowTitle_ = title; }
    QString WindowTitle() const { return windowTitle_; }
    void setPreviewHost(PreviewHost* host) { previewHost_ = host; }

    qint16 PrintReport();
    // Why the last print failed (code 0 and no text after a print).
    const PrintFailure& LastFailure() const { return lastFailure_; }

    // The document a print would produce, for callers that lay out pages themselves;
    // LastFailure() says why it is null.
    std::shared_ptr<Document> open();

private:
    PrintFailure output(const std::shared_ptr<Document>& document);

    engine::DBEngine& engine_;
    QString reportFileName_;
    QString dataFile_;
    std::map<int, QString> formulas_;
    QString logonUser_ = QStringLiteral("Admin");
    QString logonPassword_;
    qint16 copies_ = 1;
    QString printerDriver_;
    QString printerName_;
    QString printerPort_;
    qint16 firstPage_ = 0;
    qint16 lastPage_ = 0;
    Destination destination_ = Destination::Window;
    QString printFileName_;
    QString windowTitle_;
    PreviewHost* previewHost_ = nullptr;
    PrintFailure lastFailure_;
};

} // namespace report
