#pragma once

// The PDF print queues of scripts/print-queues: BARCODE, the label printer, and OfficeLaser,
// a normal printer and the system default. Each writes its jobs into a folder of its own.

#include <QString>
#include <QStringList>

namespace printqueues {

inline const QString Barcode = QStringLiteral("BARCODE");
inline const QString Office = QStringLiteral("OfficeLaser");

QString outputFolder(const QString& queue);
// The PDF files the queue has written so far, oldest first.
QStringList jobFiles(const QString& queue);
// A job title of this test program's own (letters, digits and dashes), so that tests
// printing at the same time on the same queue tell their jobs apart.
QString uniqueJobTitle(const QString& stem);
// Waits (a bounded poll, for the print server works on its own) until the queue has written
// the complete file of the job with that title; its path, or an empty text when it did not
// come in time.
QString waitForJob(const QString& queue, const QString& title);
// Every barcode zbarimg reads on the PDF's pages (rendered by pdftoppm), "type:data" each.
QStringList decodeBarcodes(const QString& pdfPath);
// The number of pages of the PDF (pdfinfo).
int pageCount(const QString& pdfPath);
// The PDF's first pages as a PNG per page, for looking at; the image paths.
QStringList renderPages(const QString& pdfPath, const QString& outputStem, int lastPage);

} // namespace printqueues
