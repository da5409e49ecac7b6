#pragma once

// The codes a print returns: 0 when the report was printed, otherwise one of the codes
// below (docs/report-definitions.md lists them with their meaning).

#include <QString>
#include <QtGlobal>

namespace report {

namespace code {
constexpr qint16 Printed = 0;
constexpr qint16 DefinitionNotFound = 20501;   // no file at the definition's path
constexpr qint16 DefinitionInvalid = 20502;    // a line that is not a statement of the format
constexpr qint16 UnknownElement = 20503;       // a statement or section kind the format lacks
constexpr qint16 UnknownAttribute = 20504;     // an attribute the element does not take, or a bad value
constexpr qint16 TableMissing = 20505;         // the definition's table is not in the database
constexpr qint16 FieldMissing = 20506;         // an element names a field the table lacks
constexpr qint16 FormulaInvalid = 20507;       // a formula text not of the form Name= 'value', or an unknown name
constexpr qint16 LogonRefused = 20508;         // the logon account or password is wrong
constexpr qint16 DatabaseNotOpened = 20509;    // the database file cannot be opened
constexpr qint16 PrinterNotFound = 20510;      // no installed printer of that name
constexpr qint16 PrintingFailed = 20511;       // the printer or the output file refused the pages
constexpr qint16 PageRangeInvalid = 20512;     // first page after last page, or below 1
constexpr qint16 NoPreviewWindow = 20513;      // output to a window where the program has none
} // namespace code

// A failure with its code and a message in plain words.
struct PrintFailure {
    qint16 code = code::Printed;
    QString message;
};

} // namespace report
