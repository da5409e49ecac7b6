#pragma once

// Pages of a document on paper or in a PDF file. first and last are 1-based page numbers;
// 0 means the first and the last page of the report.

#include "platform/report/Document.h"
#include "platform/report/PrintCodes.h"

class QPagedPaintDevice;
class QPrinter;

namespace report {

struct PageRange {
    int first = 0;
    int last = 0;
};

// The pages of range that the document has; PageRangeInvalid when the range is backwards or
// begins after the last page.
PrintFailure resolvePages(const Document& document, PageRange& range);

PrintFailure writePdf(Document& document, const QString& filePath, PageRange range);
// Prints on the printer as set up by the caller (name, copies, output file).
PrintFailure printOn(Document& document, QPrinter& printer, PageRange range);

} // namespace report
