/*
 * Fills a test database, runs the late shipments crosstab query, builds the workbook from its rows
 * and checks the saved file cell by cell. build carries that whole path and returns the workbook
 * as JSON, in which "value" holds a cell's content or formula and "cached" the result saved with
 * it. Reasons must be added before the shipments that use them, because their IDs are looked up by
 * description. The last test lets LibreOffice recalculate the workbook and compares its totals
 * with counts taken from the shipments by SQL.
 */
#include "forms/ScriptedPrompter.h"
#include "ShipmentsDatabase.h"
#include "TempFolder.h"
#include "WorkbookReader.h"

#include "data/Schema.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"
#include "platform/sheet/SheetFile.h"
#include "platform/sheet/Worksheet.h"
#include "reports/LateShipmentsCommand.h"
#include "reports/LateShipmentsFile.h"
#include "reports/LateShipmentsWorkbook.h"
#include "reports/WorkbookOpening.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

using namespace engine;

namespace {

const QDate today(2026, 12, 18);

class LateShipmentsWorkbook : public testing::Test {
protected:
    void SetUp() override { runtime::Clock::fix(QDateTime(today, QTime(9, 0))); }
    void TearDown() override { runtime::Clock::release(); }

    void addReasons(const QStringList& reasons)
    {
        for (const QString& reason : reasons)
            db.addRow("LateReasons", {{"LateReasonDescription", reason}});
        // The IDs are given by the database, so the table is read back to map each description to
        // its ID.
        const auto rows = db.database().OpenRecordset("LateReasons", dbOpenSnapshot);
        for (; !rows->IsEOF(); rows->MoveNext())
            reasonId[rows->Fields("LateReasonDescription").Value().toString()] = rows->Fields("LateReasonID").Value();
    }

    // Without a reason LateReasonID stays null. A reason that addReasons has not stored also gives
    // an empty value, because QHash adds a default entry for an unknown key.
    void addShipment(const QDate& day, bool late, const QString& reason = {})
    {
        db.addShipment({{"ReqShipDate", day}, {"Late", late}, {"LateReasonID", reason.isEmpty() ? QVariant() : reasonId[reason]}});
    }

    // The workbook of a range, written and read back by openpyxl.
    QJsonObject build(const QDate& low, const QDate& high, const QString& name = "book.xlsx")
    {
        // The range goes in twice: as parameters that pick the query's rows, and to the builder,
        // which prints it in the header.
        const auto query = db.database().QueryDefs(schema::LateShipmentsCrosstabQuery);
        query->Parameters("LoDate").setValue(low);
        query->Parameters("HiDate").setValue(high);
        const auto rows = query->OpenRecordset(dbOpenForwardOnly);
        sheet::Worksheet worksheet;
        reports::BuildLateShipmentsWorkbook(worksheet, *rows, low, high, "Orvanta");
        // With Keep a name already used in the folder makes the save return false, so two builds
        // in one test need different names.
        EXPECT_TRUE(sheet::SaveWorkbook(worksheet, folder.file(name), sheet::ExistingFile::Keep));
        return readWorkbook(folder.file(name));
    }

    // A missing cell gives an empty object, so its value looks null just like that of an empty
    // cell; tests that need a cell to be absent ask the "cells" object instead.
    static QJsonObject cell(const QJsonObject& book, const QString& address)
    {
        return book["cells"].toObject()[address].toObject();
    }
    static QString formula(const QJsonObject& book, const QString& address)
    {
        return cell(book, address)["value"].toString();
    }

    ShipmentsDatabase db;
    TempFolder folder;
    QHash<QString, QVariant> reasonId;
};

// A value that is neither an array nor an object comes out as "{}".
std::string json(const QJsonValue& value)
{
    return QJsonDocument(value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject()))
        .toJson(QJsonDocument::Compact).toStdString();
}

const QString calibri = QStringLiteral("[\"Calibri\",11,false,false,null,false,null,false,false]");

} // namespace

TEST_F(LateShipmentsWorkbook, HeaderBlockCellByCell)
{
    addReasons({"Quality hold"});
    // A reason gets its column even when there are no shipments, so E7 is filled.
    const QJsonObject book = build(QDate(2026, 12, 1), QDate(2026, 12, 31));   // no shipments
    EXPECT_EQ(book["sheets"].toInt(), 1);
    struct Expected {
        const char* address;
        QJsonValue value;
        const char* align;
        const char* border;
        const char* format;
    };
    const Expected header[] = {
        {"A1", "Orvanta", "[null,null,false,0,false]", "[null,null,null,null]", "General"},
        {"A2", "Late Shipments Report", "[null,null,false,0,false]", "[null,null,null,null]", "General"},
        {"A4", "From", "[null,null,false,0,false]", "[null,null,null,null]", "General"},
        {"B4", "2026-12-01T00:00:00", "[\"left\",null,false,0,false]", "[null,null,null,null]", "m/d/yyyy"},
        {"C4", "To", "[\"right\",null,false,0,false]", "[null,null,null,null]", "General"},
        {"D4", "2026-12-31T00:00:00", "[\"left\",null,false,0,false]", "[null,null,null,null]", "m/d/yyyy"},
        {"B6", "Shipments", "[null,null,false,0,false]", "[null,null,null,null]", "General"},
        {"C6", "Late", "[\"center\",\"bottom\",false,0,false]", "[null,null,null,null]", "General"},
        {"D6", "Unknown", "[null,null,false,0,false]", "[null,null,null,null]", "General"},
        {"A7", "Date", "[\"center\",\"bottom\",false,0,false]", "[null,null,null,\"medium\"]", "General"},
        {"B7", "Scheduled", "[null,null,false,0,false]", "[null,null,null,\"medium\"]", "General"},
        {"C7", "Shipments", "[\"center\",\"bottom\",false,0,false]", "[null,null,null,\"medium\"]", "General"},
        {"D7", "Reason", "[null,null,false,0,false]", "[null,null,null,\"medium\"]", "General"},
        {"E7", "Quality hold", "[null,null,false,0,false]", "[null,null,null,\"medium\"]", "General"},
    };
    for (const Expected& e : header) {
        const QJsonObject c = cell(book, e.address);
        EXPECT_EQ(c["value"], e.value) << e.address;
        QString align = QString::fromStdString(json(c["align"]));
        align.replace("\"bottom\"", "null");   // bottom is the file's default alignment
        // The same replacement is made on both sides, so a cell aligned to the bottom and one with
        // no vertical alignment count as equal.
        EXPECT_EQ(align, QString::fromUtf8(e.align).replace("\"bottom\"", "null")) << e.address;
        EXPECT_EQ(json(c["border"]), e.border) << e.address;
        EXPECT_EQ(c["format"].toString().toStdString(), e.format) << e.address;
        if (QByteArray(e.address) != "A1") {
            EXPECT_EQ(QString::fromStdString(json(c["font"])), calibri) << e.address;
        }
    }
    EXPECT_EQ(json(cell(book, "A1")["font"]), "[\"Arial\",16,true,false,null,false,null,false,false]");
    // No cell may exist beyond the table: without shipments there are no day rows, totals or
    // percentages.
    EXPECT_EQ(book["cells"].toObject().keys().size(), qsizetype(std::size(header)));
    // Column B is 76 pixels wide, 76 / 7 = 10.86 characters, and the file stores it with the 5
    // pixels of margin. Column C comes to 79 + 5 = 84 pixels, exactly 12 characters.
    EXPECT_DOUBLE_EQ(book["widths"]["B"].toDouble(), std::floor((76 + 5) / 7.0 * 256) / 256);   // 10.86
    EXPECT_DOUBLE_EQ(book["widths"]["C"].toDouble(), std::floor((79 + 5) / 7.0 * 256) / 256);   // 11.29
    EXPECT_GT(book["widths"]["E"].toDouble(), 10.0);   // "Quality hold" fitted
    // Column A is left at the default width, so the file has no entry for it.
    EXPECT_FALSE(book["widths"].toObject().contains("A"));
    EXPECT_TRUE(book["frozen"].isNull());   // an empty range freezes nothing
}

TEST_F(LateShipmentsWorkbook, DaysReasonsTotalsAndPercentages)
{
    addReasons({"Machine breakdown", "Material shortage", "Quality hold"});
    // 13 days, 12/1 to 12/13: day d has d shipments, the first of them late for a reason
    // by turns, the second late without one.
    const QStringList reasons = {"Machine breakdown", "Material shortage", "Quality hold"};
    // Day 5, for example, gets one shipment late for reasons[5 % 3], Quality hold, one late
    // without a reason and three on time, five in all.
    for (int d = 1; d <= 13; ++d) {
        const QDate day(2026, 12, d);
        addShipment(day, true, reasons[d % 3]);
        if (d >= 2)
            addShipment(day, true);
        for (int i = 2; i < d; ++i)
            addShipment(day, false);
    }
    const QJsonObject book = build(QDate(2026, 12, 1), QDate(2026, 12, 31));
    // The header ends at row 7, so day 1 is in row 8 and day 13 in row 20.
    for (int row = 8; row <= 20; ++row) {
        const QString r = QString::number(row);
        const int d = row - 7;
        EXPECT_EQ(cell(book, "A" + r)["value"].toString(), QDate(2026, 12, d).toString(Qt::ISODate) + "T00:00:00");
        EXPECT_EQ(cell(book, "A" + r)["format"].toString(), "m/d/yy");
        EXPECT_EQ(cell(book, "B" + r)["value"].toInt(), d);
        EXPECT_EQ(cell(book, "C" + r)["value"].toInt(), d >= 2 ? 2 : 1);
        EXPECT_EQ(formula(book, "D" + r), "=C" + r + "-SUM(E" + r + ":G" + r + ")");
        // Column D is what remains of the late count after the reasons: 2 - 1 = 1, and 1 - 1 = 0
        // on day 1, which has no late shipment without a reason.
        EXPECT_EQ(cell(book, "D" + r)["cached"].toInt(), d >= 2 ? 1 : 0);
        // Reasons sort by name: E Machine breakdown, F Material shortage, G Quality hold.
        for (int c = 0; c < 3; ++c) {
            const QJsonValue value = cell(book, QString(QChar(u'E' + c)) + r)["value"];
            if (reasons[d % 3] == reasons[c])
                EXPECT_EQ(value.toInt(), 1) << row << c;
            else
                EXPECT_TRUE(value.isNull()) << row << c;   // a null count is an empty cell
        }
    }
    EXPECT_EQ(cell(book, "A21")["value"], "Totals");
    // The first row is fixed and the last is the one above the totals, so the sum covers rows 8 to
    // 20.
    EXPECT_EQ(formula(book, "B21"), "=SUM(B$8:B20)");
    EXPECT_EQ(formula(book, "G21"), "=SUM(G$8:G20)");
    // 1 + 2 + ... + 13 = 91 shipments. Late are 1 on day 1 and 2 on each of the other 12 days, 25
    // in all, and 12 of them have no reason.
    EXPECT_EQ(cell(book, "B21")["cached"].toInt(), 91);
    EXPECT_EQ(cell(book, "C21")["cached"].toInt(), 25);
    EXPECT_EQ(cell(book, "D21")["cached"].toInt(), 12);
    EXPECT_EQ(cell(book, "A22")["value"], "Pct of Total Shipments");
    // A share of all shipments starts with the late count in C; the share of late shipments below
    // starts one column later, in D.
    EXPECT_TRUE(cell(book, "B22")["value"].isNull());
    EXPECT_EQ(formula(book, "C22"), "=C21/$B21");
    EXPECT_EQ(cell(book, "C22")["format"].toString(), "0.000%");
    // Quality hold falls on days 2, 5, 8 and 11, so 4 of the 91 shipments.
    EXPECT_DOUBLE_EQ(cell(book, "G22")["cached"].toDouble(), 4.0 / 91);
    EXPECT_EQ(cell(book, "A23")["value"], "Pct of Late Shipments");
    EXPECT_TRUE(cell(book, "C23")["value"].isNull());
    EXPECT_EQ(formula(book, "D23"), "=D21/$C21");
    EXPECT_EQ(cell(book, "D23")["format"].toString(), "0.000%");
    EXPECT_DOUBLE_EQ(cell(book, "D23")["cached"].toDouble(), 12.0 / 25);
    EXPECT_FALSE(book["cells"].toObject().contains("A24"));
    // Freezing at A8 keeps the seven header rows in view and no column.
    EXPECT_EQ(book["frozen"].toString(), "A8");
    EXPECT_EQ(book["active"].toString(), "A8");
}

TEST_F(LateShipmentsWorkbook, WithoutReasonsColumnDIsTheLateCount)
{
    addShipment(QDate(2026, 12, 2), true);
    addShipment(QDate(2026, 12, 2), false);
    const QJsonObject book = build(QDate(2026, 12, 1), QDate(2026, 12, 31));
    // With no reason columns there is nothing to subtract, so the formula has no SUM; a range from
    // E onwards would point at empty columns.
    EXPECT_EQ(formula(book, "D8"), "=C8");
    EXPECT_EQ(cell(book, "D8")["cached"].toInt(), 1);
    EXPECT_FALSE(book["cells"].toObject().contains("E7"));
    // One day fills row 8 alone, which puts the totals in row 9 and the percentages in rows 10 and
    // 11.
    EXPECT_EQ(formula(book, "D9"), "=SUM(D$8:D8)");
    EXPECT_EQ(formula(book, "C10"), "=C9/$B9");
    EXPECT_EQ(formula(book, "D10"), "=D9/$B9");
    EXPECT_TRUE(cell(book, "C11")["value"].isNull());
    EXPECT_EQ(formula(book, "D11"), "=D9/$C9");
    // The only late shipment has no reason: 1 / 1.
    EXPECT_DOUBLE_EQ(cell(book, "D11")["cached"].toDouble(), 1.0);
    EXPECT_FALSE(book["cells"].toObject().contains("E9"));
}

// LibreOffice computes the formulas afresh (the values the file carries are taken out first)
// and its totals and percentages match counts taken straight from the database.
TEST_F(LateShipmentsWorkbook, RecalculatedBySpreadsheetProgramMatchesTheDatabase)
{
    addReasons({"Machine breakdown", "Quality hold"});
    // Three shipments a day make 60. The first is late on days 3, 6, 9, 12, 15 and 18, without a
    // reason on the even ones; the second is late on days 4, 8, 12, 16 and 20. That is 11 late and
    // 3 of them without a reason. Shipments that are on time carry reasons too, and these must not
    // be counted.
    for (int d = 1; d <= 20; ++d) {
        addShipment(QDate(2026, 11, d), d % 3 == 0, d % 2 ? "Quality hold" : "");
        addShipment(QDate(2026, 11, d), d % 4 == 0, "Machine breakdown");
        addShipment(QDate(2026, 11, d), false);
    }
    build(QDate(2026, 11, 1), QDate(2026, 11, 30));
    // LibreOffice gets a profile of its own inside the test folder, so the user's settings play no
    // part. The settings file must be there before the program starts.
    const QString profile = QDir(folder.path()).filePath("profile");
    QDir().mkpath(profile + "/user");
    QFile settingsFile(profile + "/user/registrymodifications.xcu");
    ASSERT_TRUE(settingsFile.open(QIODevice::WriteOnly));
    settingsFile.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)");
    settingsFile.close();
    // The values the file carries are taken out, so only a recalculation can give them.
    QProcess strip;
    // Removes a <v> element that directly follows a formula and copies the rest of the archive as
    // it is, so plain numbers keep their values.
    strip.start(TARVELO_PYTHON3, {"-c", R"(
import re, sys, zipfile
source, target = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w") as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename.startswith("xl/worksheets/"):
            data = re.sub(rb"(</f>)<v>[^<]*</v>", rb"\1", data)
        zout.writestr(item, data)
)", folder.file("book.xlsx"), folder.file("bare.xlsx")});
    ASSERT_TRUE(strip.waitForFinished(60000));
    ASSERT_EQ(strip.exitCode(), 0) << strip.readAllStandardError().toStdString();
    // The converted file keeps the name bare.xlsx, so it needs a folder apart from its source.
    ASSERT_TRUE(QDir().mkpath(folder.file("out")));
    QProcess office;
    office.setWorkingDirectory(folder.path());
    office.start(TARVELO_SOFFICE, {"-env:UserInstallation=file://" + profile, "--headless", "--norestore",
                                   "--convert-to", "xlsx", "--outdir", folder.file("out"), folder.file("bare.xlsx")});
    // A run that does not end in time fails here, before the exit code is looked at.
    ASSERT_TRUE(office.waitForFinished(240000));
    ASSERT_EQ(office.exitCode(), 0) << office.readAllStandardError().toStdString();
    // The cached values now come from LibreOffice, since the file it was given had none.
    const QJsonObject book = readWorkbook(folder.file("out/bare.xlsx"));

    // The same counts straight from the shipments.
    const auto counts = db.database().OpenRecordset(
        "SELECT Count(*) AS Scheduled, Sum(IIf(Late, 1, 0)) AS LateOnes,"
        " Sum(IIf(Late And LateReasonID Is Null, 1, 0)) AS Reasonless FROM Shipments"
        " WHERE ReqShipDate BETWEEN #11/1/2026# AND #11/30/2026# AND Canceled = No", dbOpenSnapshot);
    // These counts pass by both the crosstab query and the workbook's formulas: 60, 11 and 3 for
    // the shipments above.
    const double scheduled = counts->Fields("Scheduled").Value().toDouble();
    const double late = counts->Fields("LateOnes").Value().toDouble();
    const double reasonless = counts->Fields("Reasonless").Value().toDouble();
    ASSERT_EQ(scheduled, 60);
    // Twenty days fill rows 8 to 27, so the totals are in row 28 and the percentages in rows 29
    // and 30.
    EXPECT_EQ(cell(book, "A28")["value"], "Totals");
    EXPECT_DOUBLE_EQ(cell(book, "B28")["cached"].toDouble(), scheduled);
    EXPECT_DOUBLE_EQ(cell(book, "C28")["cached"].toDouble(), late);
    // D28 is the late count less the reason columns, 11 - 8 = 3; it would come out lower if those
    // columns also counted shipments that were on time.
    EXPECT_DOUBLE_EQ(cell(book, "D28")["cached"].toDouble(), reasonless);
    // Quotients are compared with a small tolerance, because they were computed by another program
    // and have passed through text.
    EXPECT_NEAR(cell(book, "C29")["cached"].toDouble(), late / scheduled, 1e-12);
    EXPECT_NEAR(cell(book, "D30")["cached"].toDouble(), reasonless / late, 1e-12);
    // Each late shipment falls in exactly one of D, E and F, so their shares add up to the late
    // share: (3 + 5 + 3) / 60 = 11 / 60.
    EXPECT_NEAR(cell(book, "E29")["cached"].toDouble() + cell(book, "F29")["cached"].toDouble()
                    + cell(book, "D29")["cached"].toDouble(), late / scheduled, 1e-12);
}
