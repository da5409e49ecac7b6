/*
 * Saves worksheets as xlsx files and checks them from outside, by reading them back through
 * readWorkbook or by looking at the bytes and the folder's contents. Font, border, alignment,
 * width, formula and pane settings are made first on a Worksheet, and SaveWorkbook then writes
 * them together with the computed values. The remaining tests cover the width fitted to a text and
 * what happens to files that exist or cannot be written.
 */
#include "TempFolder.h"
#include "WorkbookReader.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetFile.h"
#include "platform/sheet/TextWidth.h"
#include "platform/sheet/Worksheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace sheet;

namespace {

// A file that cannot be opened gives empty contents, just as an empty file does.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Arrays compared as their JSON text, which a failing test shows.
std::string array(std::initializer_list<QJsonValue> values)
{
    return QJsonDocument(QJsonArray(values)).toJson(QJsonDocument::Compact).toStdString();
}
// A value that is missing or no array comes out as "[]", so a cell absent from the file fails the
// comparison instead of stopping the test.
std::string text(const QJsonValue& value)
{
    return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
}

// The file stores a width in characters with the margin of 5 pixels added, in 1/256 steps
// of the 7-pixel digit of the default font.
double storedWidth(double characters) { return std::floor((std::lround(characters * 7) + 5) / 7.0 * 256) / 256; }

} // namespace

TEST(SheetFile, WritesEveryOperationSoThatAnotherReaderSeesIt)
{
    TempFolder folder;
    Worksheet s;
    Font font;
    font.name = QStringLiteral("Arial");
    font.size = 16;
    font.bold = true;
    font.italic = true;
    font.underline = true;
    font.strikethrough = true;
    s.range(QStringLiteral("A1")).setFont(font).setValue(QStringLiteral("Title"));
    s.range(QStringLiteral("B2:C3")).setValue(2.5).setNumberFormat(QStringLiteral("0.000%"));
    // Bottom is the edge of the whole range, so it falls on row 3 and B2 has none. InsideVertical
    // is the line between B and C, and the reader finds it on both sides: as the right of B2 and
    // the left of C2.
    s.range(QStringLiteral("B2:C3")).setBorder(Edge::Bottom, BorderWeight::Medium)
        .setBorder(Edge::InsideVertical, BorderWeight::Thin);
    s.range(QStringLiteral("D1")).setWrapText(true).setOrientation(45).setShrinkToFit(true)
        .setHorizontalAlignment(HorizontalAlignment::Center).setVerticalAlignment(VerticalAlignment::Top)
        .setValue(QDate(2026, 12, 1)).setNumberFormat(QStringLiteral("m/d/yy"));
    s.range(QStringLiteral("G1")).setShrinkToFit(true).setValue(QStringLiteral("shrunk"));
    s.range(QStringLiteral("E1:F1")).setMergeCells(true);
    s.range(QStringLiteral("E1")).setValue(QStringLiteral("merged"));
    // B4 adds B2 and B3, 2.5 + 2.5 = 5; the fill to C4 moves the column and keeps the fixed row 2.
    s.cells(4, 2).setFormulaR1C1(QStringLiteral("=SUM(R2C:R[-1]C)"));
    s.range(QStringLiteral("B4:C4")).fillRight();
    // An error value is a result like another: it is saved with the formula and does not stop the
    // save.
    s.cells(5, 3).setFormulaR1C1(QStringLiteral("=R[-1]C/0"));
    s.range(QStringLiteral("B1")).setColumnWidth(10.86);
    // The fit has to follow the font and the text, since it is measured from both.
    s.range(QStringLiteral("A1")).autoFitColumns();
    // freezePanes takes no cell; the panes split at the selected one, so the selection comes
    // first.
    s.range(QStringLiteral("B3")).select();
    s.freezePanes();
    ASSERT_TRUE(SaveWorkbook(s, folder.file("all.xlsx"), ExistingFile::Keep));

    const QJsonObject book = readWorkbook(folder.file("all.xlsx"));
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(book["sheets"].toInt(), 1);
    EXPECT_EQ(text(cells["A1"]["font"]), array({"Arial", 16, true, true, "single", true, {}, false, false}));
    EXPECT_EQ(cells["B2"]["format"].toString(), "0.000%");
    EXPECT_EQ(text(cells["B2"]["border"]), array({{}, {}, "thin", {}}));
    EXPECT_EQ(text(cells["C2"]["border"]), array({"thin", {}, {}, {}}));
    EXPECT_EQ(text(cells["C3"]["border"]), array({"thin", {}, {}, "medium"}));
    // Wrapped text does not shrink, as in the spreadsheet.
    EXPECT_EQ(text(cells["D1"]["align"]), array({"center", "top", true, 45, false}));
    EXPECT_EQ(text(cells["G1"]["align"]), array({{}, {}, false, 0, true}));
    EXPECT_EQ(cells["D1"]["value"].toString(), "2026-12-01T00:00:00");
    EXPECT_EQ(cells["D1"]["format"].toString(), "m/d/yy");
    EXPECT_EQ(text(book["merged"]), array({"E1:F1"}));
    EXPECT_EQ(cells["B4"]["value"].toString(), "=SUM(B$2:B3)");
    EXPECT_EQ(cells["C4"]["value"].toString(), "=SUM(C$2:C3)");
    EXPECT_EQ(cells["C4"]["cached"].toDouble(), 5.0);
    EXPECT_EQ(cells["C5"]["cached"].toString(), "#DIV/0!");
    // 10.86 characters are 76 pixels; with the margin 81, and 81 / 7 * 256 is 2962.29, cut to
    // 2962, so the file holds 2962 / 256 = 11.5703125.
    EXPECT_DOUBLE_EQ(book["widths"]["B"].toDouble(), storedWidth(10.86));
    // The expected width comes from FittedColumnWidth itself, so this checks that the fit uses the
    // cell's font and is stored properly; the next test checks the widths.
    EXPECT_DOUBLE_EQ(book["widths"]["A"].toDouble(), storedWidth(FittedColumnWidth(QStringLiteral("Title"), font)));
    EXPECT_EQ(book["active"].toString(), "B3");
    EXPECT_EQ(book["frozen"].toString(), "B3");
}

TEST(SheetFile, FitsAColumnAsTheSpreadsheetDoesFromTheFontsWidths)
{
    // Calibri 11 at 96 dpi: digits are 7 pixels, the margin 5 pixels.
    const Font calibri;
    // Eight digits are 56 pixels, and 56 / 7 = 8: the fitted width leaves the margin out.
    EXPECT_DOUBLE_EQ(FittedColumnWidth(QStringLiteral("00000000"), calibri), 8.0);
    // The letters add up to 25 pixels; 25 / 7 * 256 is 914.29, rounded to 914, which gives
    // 3.5703125.
    EXPECT_DOUBLE_EQ(FittedColumnWidth(QStringLiteral("Late"), calibri), std::floor((6 + 8 + 4 + 7) / 7.0 * 256 + 0.5) / 256);
    EXPECT_LT(FittedColumnWidth(QStringLiteral("iiii"), calibri), FittedColumnWidth(QStringLiteral("WWWW"), calibri));
    Font larger = calibri;
    larger.size = 22;
    EXPECT_GT(FittedColumnWidth(QStringLiteral("Quality hold"), larger),
              1.9 * FittedColumnWidth(QStringLiteral("Quality hold"), calibri));
}

TEST(SheetFile, KeepsAFileThatExistsUnlessToldToReplaceItAndLeavesNothingHalfWritten)
{
    TempFolder folder;
    const QString path = folder.file("book.xlsx");
    {
        // The inner block closes the file, so its text is on disk before the save is tried.
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("the user's own file");
    }
    Worksheet s;
    s.cells(1, 1).setValue(1);
    // A kept file is reported by a false return, not by an error.
    EXPECT_FALSE(SaveWorkbook(s, path, ExistingFile::Keep));
    EXPECT_EQ(contents(path), "the user's own file");
    EXPECT_TRUE(SaveWorkbook(s, path, ExistingFile::Replace));
    // An xlsx file is a zip archive, which begins with the letters PK.
    EXPECT_TRUE(contents(path).startsWith("PK"));
    // Hidden files are listed too, so a temporary file left beside the workbook would show.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});

    // A formula the sheet cannot compute writes nothing.
    s.cells(2, 1).setFormulaR1C1(QStringLiteral("=AVERAGE(R1C1)"));
    EXPECT_THROW(SaveWorkbook(s, folder.file("other.xlsx"), ExistingFile::Keep), SheetError);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
    // A folder that does not exist raises an error, unlike a file that is already there.
    EXPECT_THROW(SaveWorkbook(s, folder.file("missing/other.xlsx"), ExistingFile::Keep), SheetError);
}
