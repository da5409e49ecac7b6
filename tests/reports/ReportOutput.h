#pragma once

// Reading printed reports back: the text and page count of a PDF file (poppler's tools),
// and the tables of the report cache database.

#include <QString>
#include <QStringList>

#include <functional>

namespace report {
class PreviewWindow;
}

QString pdfText(const QString& pdfPath);
int pdfPages(const QString& pdfPath);
// The whole numbers printed after a label, group separators removed ("Shipments:  23").
qint64 numberAfter(const QString& text, const QString& label);

// Tables of the report cache database, read through an engine of its own.
QStringList cacheTables();
// Adds a table to the report cache database by statement (made with its folders if missing).
void executeInCache(const QString& statement);

// The open preview window, null when there is none.
report::PreviewWindow* openPreview();
// Runs check once a preview window is open (while the print waits for it to close).
void whilePrinting(std::function<void()> check);
