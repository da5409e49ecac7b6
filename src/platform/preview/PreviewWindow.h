#pragma once

// The window a report shows its pages in: first, previous, next and last page, the page
// number, zoom (fit width, fit page, percentages), print on any installed printer and save
// as PDF. Only the page shown is drawn.

#include "platform/report/Document.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace report {

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(std::shared_ptr<Document> document, const QString& title, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int currentPage() const { return page_; }   // 0-based
    void showPage(int index);
    // Zoom as in the box: "Fit Width", "Fit Page" or a percentage such as "75%".
    void setZoom(const QString& zoom);
    double scale() const { return scale_; }      // screen pixels per point of the page
    // What the Save and Print buttons do once their dialogs are answered; messages on failure.
    bool saveAsPdf(const QString& filePath);
    bool printOn(QPrinter& printer, int firstPage, int lastPage);

    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdLast = nullptr;
    QLabel* lblPage = nullptr;
    QComboBox* cboZoom = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdSave = nullptr;
    QScrollArea* pageArea = nullptr;
    QLabel* pageImage = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void choosePrinter();
    void chooseFile();

    std::shared_ptr<Document> document_;
    int page_ = 0;
    double scale_ = 1;
};

} // namespace report
