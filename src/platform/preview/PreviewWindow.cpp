/*
 * Draws one page at a time into an image and shows it in a scrollable label. The page buttons go
 * through showPage, which limits the index, updates the label and buttons, and then calls render;
 * a new zoom or a resized page area calls render directly. render works from page_, the zoom box
 * and the viewport size, and leaves the resulting factor in scale_. Printing and saving hand the
 * whole document to the report output functions and do not depend on the zoom.
 */
#include "platform/preview/PreviewWindow.h"

#include "platform/forms/Prompts.h"
#include "platform/report/Output.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace report {
namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// render compares the two fitting texts literally and reads the others as a number before the
// percent sign, so a changed or added entry must still suit it.
const QStringList zoomChoices = {QStringLiteral("Fit Width"), QStringLiteral("Fit Page"), QStringLiteral("50%"),
                                 QStringLiteral("75%"),       QStringLiteral("100%"),     QStringLiteral("150%"),
                                 QStringLiteral("200%")};

} // namespace

PreviewWindow::PreviewWindow(std::shared_ptr<Document> document, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), document_(std::move(document))
{
    setObjectName(QStringLiteral("PreviewWindow"));
    // Closing the window deletes it and releases its share of the document, so it must be created
    // with new, and a plain pointer to it is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto* bar = new QHBoxLayout;
    cmdFirst = button(this, "cmdFirst", QStringLiteral("|<"));
    cmdPrevious = button(this, "cmdPrevious", QStringLiteral("<"));
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    cmdNext = button(this, "cmdNext", QStringLiteral(">"));
    cmdLast = button(this, "cmdLast", QStringLiteral(">|"));
    cboZoom = new QComboBox(this);
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    cboZoom->addItems(zoomChoices);
    cmdPrint = button(this, "cmdPrint", QStringLiteral("&Print..."));
    cmdSave = button(this, "cmdSave", QStringLiteral("&Save as PDF..."));
    cmdFirst->setToolTip(QStringLiteral("First page"));
    cmdPrevious->setToolTip(QStringLiteral("Previous page"));
    cmdNext->setToolTip(QStringLiteral("Next page"));
    cmdLast->setToolTip(QStringLiteral("Last page"));
    for (QWidget* w : std::initializer_list<QWidget*>{cmdFirst, cmdPrevious, lblPage, cmdNext, cmdLast})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("Zoom:"), this));
    bar->addWidget(cboZoom);
    bar->addStretch();
    bar->addWidget(cmdPrint);
    bar->addWidget(cmdSave);

    // The label needs no parent here, as setWidget hands it to the scroll area, which then owns
    // it.
    pageImage = new QLabel;
    pageImage->setObjectName(QStringLiteral("pageImage"));
    pageImage->setAlignment(Qt::AlignCenter);
    pageArea = new QScrollArea(this);
    pageArea->setObjectName(QStringLiteral("pageArea"));
    pageArea->setWidget(pageImage);
    // The label grows to fill the viewport when the page is smaller, which lets its alignment
    // centre the page; a larger page gets scroll bars.
    pageArea->setWidgetResizable(true);
    pageArea->setAlignment(Qt::AlignCenter);
    pageArea->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(pageArea, 1);
    pageArea->viewport()->installEventFilter(this);

    connect(cmdFirst, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { showPage(document_->pageCount() - 1); });
    // Connected only after the box was filled, because adding the first items already changes the
    // current text and would call render before the page area exists.
    connect(cboZoom, &QComboBox::currentTextChanged, this, [this] { render(); });
    connect(cmdPrint, &QPushButton::clicked, this, &PreviewWindow::choosePrinter);
    connect(cmdSave, &QPushButton::clicked, this, &PreviewWindow::chooseFile);
    resize(1100, 800);
    showPage(0);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::showPage(int index)
{
    // Callers may pass an index just outside the document: Previous on the first page asks for -1
    // and gets 0.
    page_ = std::clamp(index, 0, document_->pageCount() - 1);
    lblPage->setText(QStringLiteral("Page %1 of %2").arg(page_ + 1).arg(document_->pageCount()));
    cmdFirst->setEnabled(page_ > 0);
    cmdPrevious->setEnabled(page_ > 0);
    cmdNext->setEnabled(page_ < document_->pageCount() - 1);
    cmdLast->setEnabled(page_ < document_->pageCount() - 1);
    render();
}

void PreviewWindow::setZoom(const QString& zoom)
{
    // The box is not editable, so a text missing from its list leaves the zoom as it was.
    cboZoom->setCurrentText(zoom);
    render();
}

// The fitting zooms follow the room the page has, which the layout settles after the window's
// own resize: the page area's viewport is watched instead.
bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the base class's answer is returned, so the viewport still
    // handles its own resize.
    if (watched == pageArea->viewport() && event->type() == QEvent::Resize)
        render();
    return QWidget::eventFilter(watched, event);
}

// Works out scale_ in logical pixels per point, then paints the current page afresh. A fitting
// zoom divides the room by the page size: 976 pixels of room for a page 612 points wide give about
// 1.59. A percentage takes 96 pixels to the inch of 72 points, so "75%" gives 0.75 * 96 / 72 = 1
// and "150%" gives 2.
void PreviewWindow::render()
{
    const QSizeF page = document_->pageSize();
    // Fitted pages stay 24 pixels short of the viewport in both directions.
    const QSize room = pageArea->viewport()->size() - QSize(24, 24);
    const QString zoom = cboZoom->currentText();
    if (zoom == QLatin1String("Fit Width"))
        scale_ = room.width() / page.width();
    else if (zoom == QLatin1String("Fit Page"))
        scale_ = std::min(room.width() / page.width(), room.height() / page.height());
    else
        scale_ = QString(zoom).remove(QLatin1Char('%')).toDouble() / 100.0 * 96.0 / 72.0;
    // A viewport smaller than the margin makes the room negative; the lower limit keeps the image
    // size positive.
    scale_ = std::max(scale_, 0.1);
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels and then marked with the ratio, so it is sharp on dense
    // screens yet keeps its logical size: at ratio 2 and scale 1, 612 points become 1224 pixels
    // shown as 612.
    QImage image((page * scale_ * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // Gives the image the resolution it is drawn at, from 72 points and 0.0254 metres to the inch:
    // scale 4/3 at ratio 1 is 96 dots per inch, stored as 3779 per metre.
    image.setDotsPerMeterX(int(scale_ * ratio * 72 / 0.0254));
    image.setDotsPerMeterY(int(scale_ * ratio * 72 / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    document_->paintPage(page_, painter, scale_ * ratio);
    painter.end();
    pageImage->setPixmap(QPixmap::fromImage(image));
}

bool PreviewWindow::saveAsPdf(const QString& filePath)
{
    const PrintFailure failure = writePdf(*document_, filePath, {});
    if (failure.code)
        forms::MsgBox(failure.message, forms::Buttons::OK, forms::Icon::Exclamation);
    return failure.code == 0;
}

bool PreviewWindow::printOn(QPrinter& printer, int firstPage, int lastPage)
{
    // The namespace must be named, since this method hides the function of the same name.
    const PrintFailure failure = report::printOn(*document_, printer, {firstPage, lastPage});
    if (failure.code)
        forms::MsgBox(failure.message, forms::Buttons::OK, forms::Icon::Exclamation);
    return failure.code == 0;
}

void PreviewWindow::choosePrinter()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, document_->pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog's page numbers start at 1, unlike page_; without a chosen range both are passed
    // as 0.
    const bool range = printer.printRange() == QPrinter::PageRange;
    printOn(printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
}

void PreviewWindow::chooseFile()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"), windowTitle() + QStringLiteral(".pdf"),
                                                QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty())
        return;
    // "Sales" becomes "Sales.pdf", while "Sales.PDF" is kept as typed.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    saveAsPdf(path);
}

} // namespace report
