/*
 * Writes a worksheet to an xlsx file through libxlsxwriter and puts it in place only once it is
 * complete. The workbook is first written under a temporary name in the target's folder, then
 * renamed, so a failed write leaves an existing target as it was. Within the workbook, formulas
 * are computed first, then come column widths, merged ranges, cells and the view settings. Library
 * status codes become SheetErrors, and each step that fails removes the temporary file before the
 * error goes on.
 */
#include "platform/sheet/SheetFile.h"

#include "platform/sheet/R1C1.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Worksheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace sheet {

namespace {

// Has no default case, so a compiler can warn when a weight is added; the return after the switch
// covers values outside the enumeration.
uint8_t borderStyle(BorderWeight weight)
{
    switch (weight) {
    case BorderWeight::None: return LXW_BORDER_NONE;
    case BorderWeight::Thin: return LXW_BORDER_THIN;
    case BorderWeight::Medium: return LXW_BORDER_MEDIUM;
    case BorderWeight::Thick: return LXW_BORDER_THICK;
    }
    return LXW_BORDER_NONE;
}

// One format of the file per distinct style; the default style needs none.
class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {}

    // Returns null for the default style, which the library takes as no format. Other styles are
    // looked up by comparing them one by one, so the cost grows with the number of distinct styles
    // and not just with the number of cells. The formats belong to the workbook and are freed when
    // it closes.
    lxw_format* of(const CellStyle& style)
    {
        if (style == CellStyle())
            return nullptr;
        for (const auto& [known, format] : formats_)
            if (known == style)
                return format;
        lxw_format* format = workbook_add_format(workbook_);
        describe(format, style);
        formats_.emplace_back(style, format);
        return format;
    }

private:
    static void describe(lxw_format* format, const CellStyle& style)
    {
        const Font& font = style.font;
        // The bytes are kept in a variable so that the pointer passed to the library stays valid
        // during the call.
        const QByteArray name = font.name.toUtf8();
        format_set_font_name(format, name.constData());
        format_set_font_size(format, font.size);
        if (font.bold)
            format_set_bold(format);
        if (font.italic)
            format_set_italic(format);
        if (font.underline)
            format_set_underline(format, LXW_UNDERLINE_SINGLE);
        if (font.strikethrough)
            format_set_font_strikeout(format);
        // A format has a single script setting, so superscript wins when both flags are set.
        if (font.superscript)
            format_set_font_script(format, LXW_FONT_SUPERSCRIPT);
        else if (font.subscript)
            format_set_font_script(format, LXW_FONT_SUBSCRIPT);
        if (font.outline)
            format_set_font_outline(format);
        if (font.shadow)
            format_set_font_shadow(format);
        // General sets nothing and leaves the library's default, by which the spreadsheet aligns
        // according to the kind of value.
        switch (style.horizontal) {
        case HorizontalAlignment::General: break;
        case HorizontalAlignment::Left: format_set_align(format, LXW_ALIGN_LEFT); break;
        case HorizontalAlignment::Center: format_set_align(format, LXW_ALIGN_CENTER); break;
        case HorizontalAlignment::Right: format_set_align(format, LXW_ALIGN_RIGHT); break;
        }
        switch (style.vertical) {
        case VerticalAlignment::Bottom: format_set_align(format, LXW_ALIGN_VERTICAL_BOTTOM); break;
        case VerticalAlignment::Center: format_set_align(format, LXW_ALIGN_VERTICAL_CENTER); break;
        case VerticalAlignment::Top: format_set_align(format, LXW_ALIGN_VERTICAL_TOP); break;
        }
        if (style.wrapText)
            format_set_text_wrap(format);
        if (style.orientation != 0)
            format_set_rotation(format, int16_t(style.orientation));
        if (style.shrinkToFit)
            format_set_shrink(format);
        if (!style.numberFormat.isEmpty()) {
            const QByteArray code = style.numberFormat.toUtf8();
            format_set_num_format(format, code.constData());
        }
        format_set_left(format, borderStyle(style.left));
        format_set_top(format, borderStyle(style.top));
        format_set_right(format, borderStyle(style.right));
        format_set_bottom(format, borderStyle(style.bottom));
    }

    lxw_workbook* workbook_;
    // Pointers are good only until workbook_close, so this object must not be used for another
    // workbook or after closing.
    std::vector<std::pair<CellStyle, lxw_format*>> formats_;
};

// The text names the action and then the library's reason, in the form "Cell B7 cannot be written:
// reason."
void check(lxw_error error, const QString& what)
{
    if (error != LXW_NO_ERROR)
        throw SheetError(QStringLiteral("%1: %2.").arg(what, QString::fromUtf8(lxw_strerror(error))));
}

void writeCell(lxw_worksheet* worksheet, const CellAddress& address, const Cell& cell, lxw_format* format)
{
    // The library counts from 0: B7, row 7 and column 2 here, is row 6 and column 1 there.
    const lxw_row_t row = lxw_row_t(address.row - 1);
    const lxw_col_t column = lxw_col_t(address.column - 1);
    const QString where = QStringLiteral("Cell %1 cannot be written").arg(A1Name(address));
    // Formulas are tested first because such a cell holds a value as well; testing the value first
    // would write the result and lose the formula.
    if (!cell.formulaR1C1.isEmpty()) {
        // Relative references depend on the cell they stand in, so the same R1C1 text gives
        // different A1 text at each address.
        const QByteArray formula = R1C1ToA1(cell.formulaR1C1, address).toUtf8();
        if (const auto* number = std::get_if<double>(&cell.value)) {
            check(worksheet_write_formula_num(worksheet, row, column, formula.constData(), format, *number), where);
            return;
        }
        // A result that is no number is stored as text beside the formula: an error by its code, a
        // flag as TRUE or FALSE.
        QString shown;
        if (const auto* text = std::get_if<QString>(&cell.value))
            shown = *text;
        else if (const auto* error = std::get_if<ErrorValue>(&cell.value))
            shown = error->code;
        else if (const auto* flag = std::get_if<bool>(&cell.value))
            shown = *flag ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        const QByteArray value = shown.toUtf8();
        check(worksheet_write_formula_str(worksheet, row, column, formula.constData(), format, value.constData()),
              where);
        return;
    }
    if (const auto* number = std::get_if<double>(&cell.value))
        check(worksheet_write_number(worksheet, row, column, *number, format), where);
    else if (const auto* text = std::get_if<QString>(&cell.value)) {
        const QByteArray utf8 = text->toUtf8();
        // An empty text is an empty cell in the file.
        check(text->isEmpty() ? worksheet_write_blank(worksheet, row, column, format)
                              : worksheet_write_string(worksheet, row, column, utf8.constData(), format),
              where);
    } else if (const auto* flag = std::get_if<bool>(&cell.value))
        check(worksheet_write_boolean(worksheet, row, column, *flag, format), where);
    else if (const auto* error = std::get_if<ErrorValue>(&cell.value)) {
        // Without a formula, an error is written as plain text showing its code.
        const QByteArray code = error->code.toUtf8();
        check(worksheet_write_string(worksheet, row, column, code.constData(), format), where);
    } else
        check(worksheet_write_blank(worksheet, row, column, format), where);
}

void writeWorkbook(Worksheet& sheet, const QString& path)
{
    // Comes before any cell is written, since writeCell stores each formula cell's value next to
    // its formula.
    sheet.computeFormulas();
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(file.constData());
    // Nothing has been opened at this point, so the throw needs no closing; from here on the
    // workbook must be closed on every way out.
    if (!workbook)
        throw SheetError(QStringLiteral("The workbook \"%1\" cannot be started.").arg(path));
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, nullptr);
    Formats formats(workbook);
    try {
        for (const auto& [column, width] : sheet.columnWidths())
            check(worksheet_set_column(worksheet, lxw_col_t(column - 1), lxw_col_t(column - 1), width, nullptr),
                  QStringLiteral("Column %1 cannot be sized").arg(ColumnLetters(column)));
        // Merging writes the range's cells itself, with an empty text in the first, so it has to
        // come before the cells. In the reverse order it would overwrite the content of the first
        // cell. The first cell's style is used for the whole range.
        for (const RangeAddress& merged : sheet.merged()) {
            const Cell* first = sheet.find(merged.first);
            check(worksheet_merge_range(worksheet, lxw_row_t(merged.first.row - 1), lxw_col_t(merged.first.column - 1),
                                        lxw_row_t(merged.last.row - 1), lxw_col_t(merged.last.column - 1), "",
                                        first ? formats.of(first->style) : nullptr),
                  QStringLiteral("Cells %1:%2 cannot be merged").arg(A1Name(merged.first), A1Name(merged.last)));
        }
        for (const auto& [address, cell] : sheet.cellMap())
            writeCell(worksheet, address, cell, formats.of(cell.style));
        const RangeAddress& selected = sheet.selectionAddress();
        worksheet_set_selection(worksheet, lxw_row_t(selected.first.row - 1), lxw_col_t(selected.first.column - 1),
                                lxw_row_t(selected.last.row - 1), lxw_col_t(selected.last.column - 1));
        // The given cell is the first one that scrolls: B3 becomes row 2 and column 1, which holds
        // two rows and one column in place.
        if (const std::optional<CellAddress> frozen = sheet.frozenAt())
            worksheet_freeze_panes(worksheet, lxw_row_t(frozen->row - 1), lxw_col_t(frozen->column - 1));
    } catch (...) {
        // Closing frees the workbook but also writes its file, so the removal has to come after
        // it. The close result is ignored in favour of the error already under way.
        workbook_close(workbook);
        QFile::remove(path);
        throw;
    }
    // The library assembles the file on closing, so a full disk or an unwritable path shows up
    // here. This stands outside the try because a failed close has already freed the workbook and
    // must not be followed by a second one.
    check(workbook_close(workbook), QStringLiteral("The workbook \"%1\" cannot be written").arg(path));
}

} // namespace

// True means the workbook now stands at the path; false means that a file was already there and
// was kept. Other failures throw.
bool SaveWorkbook(Worksheet& sheet, const QString& path, ExistingFile existing)
{
    const QFileInfo target(path);
    if (existing == ExistingFile::Keep && target.exists())
        return false;
    // A name of our own beside the target, so that the move into place stays on one file system.
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    // The file has to survive this object under its new name, so the failure paths below remove it
    // themselves.
    temporary.setAutoRemove(false);
    if (!temporary.open())
        throw SheetError(QStringLiteral("The workbook cannot be written in \"%1\": %2.")
                             .arg(QDir::toNativeSeparators(target.absolutePath()), temporary.errorString()));
    const QString written = temporary.fileName();
    // Only the unique name is needed from here on; the library opens the file again by its path.
    temporary.close();
    try {
        writeWorkbook(sheet, written);
    } catch (...) {
        QFile::remove(written);
        throw;
    }
    if (existing == ExistingFile::Replace) {
        // On POSIX systems this rename replaces an existing target in one step, so a reader finds
        // either the old file or the complete new one.
        if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) != 0) {
            // The reason is taken before the removal, which may itself change errno.
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(written);
            throw SheetError(QStringLiteral("The workbook cannot be saved as \"%1\": %2.").arg(path, reason));
        }
        return true;
    }
    // Qt moves a file without replacing one that appeared in the meantime.
    if (QFile::rename(written, path))
        return true;
    QFile::remove(written);
    // The move failed. If a file has appeared at the path since the first test, the answer is the
    // same as there; otherwise the failure has another cause and is an error.
    if (QFileInfo::exists(path))
        return false;
    throw SheetError(QStringLiteral("The workbook cannot be saved as \"%1\".").arg(path));
}

} // namespace sheet
