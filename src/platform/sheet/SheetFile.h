#pragma once

// Writes a worksheet as an .xlsx workbook of that one sheet, each formula in its A1 form with
// its computed value, every style, width, merge, the selection and the frozen panes.

#include <QString>

namespace sheet {

class Worksheet;

enum class ExistingFile { Keep, Replace };

// The file appears whole or not at all: the workbook is written beside it under another
// name and moved into place. With ExistingFile::Keep a file that exists already is left as
// it is and false is returned; true when the workbook is in place. SheetError when the
// sheet cannot be computed or the file cannot be written.
bool SaveWorkbook(Worksheet& sheet, const QString& path, ExistingFile existing);

} // namespace sheet
