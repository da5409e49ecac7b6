// The report engine over a real database file: every fault of a definition or a setting
// gives its print code and a message, the pages come out as PDF and are read back, values
// are read only for the pages drawn, and a table is deleted only once no report holds it.

#include "TempFolder.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/report/DefinitionReader.h"
#include "platform/report/Output.h"
#include "platform/report/Document.h"
#include "platform/report/ReportControl.h"
#include "platform/report/TableHolds.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The -layout option keeps texts that stand side by side on one output line, which the row
// patterns below need, and the final "-" sends the text to standard output. If the tool cannot be
// run the result is empty.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Without a "Pages:" line the capture is empty and toInt() gives 0, so a missing or unreadable PDF
// counts as no pages.
int pdfPages(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(60000);
    return QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(QString::fromUtf8(process.readAllStandardOutput())).captured(1).toInt();
}

// Several tests derive their own definition by replacing exact pieces of this text, such as
// "kind=detail" or "x=10 y=0 w=120 h=14". A change of wording or spacing here can turn such a
// replacement into one that does nothing. Positions are in points from the margin: letter paper is
// 612 wide, so 540 are left between margins of 36.
const char* const orderDefinition = R"(# orders
report table=Orders group=Region
page size=letter orientation=portrait margin=0.5in
section kind=page-header height=30
  formula name=Title x=0 y=0 w=300 h=20 size=14 bold=yes
  special value=page-of x=340 y=0 w=200 h=20 align=right
section kind=group-header height=18
  text value="Region" x=0 y=0 w=60 h=18 bold=yes
  field name=Region x=60 y=0 w=100 h=18 bold=yes
section kind=detail height=14
  field name=Item x=10 y=0 w=120 h=14
  field name=Amount x=140 y=0 w=60 h=14 format=number:2 align=right
  field name=Due x=210 y=0 w=80 h=14 format=date
  field name=Rush x=300 y=0 w=40 h=14 format=yesno
  barcode field=Item x=350 y=1 w=120 h=12 type=code128
section kind=group-footer height=16
  text value="Region total" x=10 y=0 w=120 h=16
  summary function=sum field=Amount scope=group x=140 y=0 w=60 h=16 format=number:2 align=right
section kind=report-footer height=20
  line x=0 y=2 x2=540 y2=2
  text value="Orders:" x=10 y=4 w=60 h=16
  summary function=count x=70 y=4 w=60 h=16
  text value="Grand total" x=130 y=4 w=70 h=16
  summary function=sum field=Amount x=200 y=4 w=80 h=16 format=number:2 align=right
)";

// Gives each test a new folder with an empty Orders table and the definition above; the tests add
// the rows they need.
class ReportEngineTest : public testing::Test {
protected:
    ReportEngineTest()
    {
        auto db = engine.CreateDatabase(databasePath());
        db->Execute(QStringLiteral("CREATE TABLE Orders (Item TEXT(255), Region TEXT(255), Amount DOUBLE, Due DATETIME, Rush YESNO)"));
        db->Close();
        writeDefinition(QString::fromLatin1(orderDefinition));
    }

    QString databasePath() const { return folder.file(QStringLiteral("data.db")); }
    QString definitionPath() const { return folder.file(QStringLiteral("orders.rpt")); }

    // Truncating lets a test write a shorter definition over a longer one. The file is flushed and
    // closed when it goes out of scope, so a report can read it right after the call.
    void writeDefinition(const QString& text) const
    {
        QFile file(definitionPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // Row i gets a predictable set of values: for East and i = 2 that is East-0002, 1.25 * 3 =
    // 3.75, 3/3/2026 and No. The remainder by 28 keeps the day within the month however many rows
    // are added.
    void addOrders(int count, const QString& region)
    {
        auto db = engine.OpenDatabase(databasePath());
        for (int i = 0; i < count; ++i) {
            db->Execute(QStringLiteral("INSERT INTO Orders (Item, Region, Amount, Due, Rush) VALUES ('%1-%2', '%1', %3, #3/%4/2026#, %5)")
                            .arg(region).arg(i, 4, 10, QLatin1Char('0')).arg(1.25 * (i + 1)).arg(i % 28 + 1)
                            .arg(i % 2 ? QStringLiteral("Yes") : QStringLiteral("No")));
        }
        db->Close();
    }

    // A control ready to print into the given file. Tests that only call open(), or print through
    // a QPrinter of their own, pass an empty name.
    report::ReportControl control(const QString& pdf)
    {
        report::ReportControl c(engine);
        c.setReportFileName(definitionPath());
        c.setDataFile(databasePath());
        c.setDestination(report::Destination::File);
        c.setPrintFileName(pdf);
        // The name before the equals sign must be that of a formula element in the definition, and
        // the text stands in single quotes. The fault cases below break each of these rules.
        c.setFormulas(0, QStringLiteral("Title= 'Open orders'"));
        return c;
    }

    // Declared before the engine so that it is destroyed after it: the engine is gone by the time
    // the folder goes.
    TempFolder folder;
    engine::DBEngine engine;
};

TEST_F(ReportEngineTest, PrintsGroupsTotalsFormatsAndPageNumbersToPdf)
{
    addOrders(3, QStringLiteral("East"));
    addOrders(2, QStringLiteral("West"));
    const QString pdf = folder.file(QStringLiteral("out.pdf"));
    report::ReportControl c = control(pdf);
    ASSERT_EQ(c.PrintReport(), report::code::Printed) << c.LastFailure().message.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_EQ(pdfPages(pdf), 1);
    // The gaps between columns depend on the layout, so the patterns take any run of spaces.
    // West-0001 is row i = 1: 2.50, the second of March and Yes.
    for (const char* expected : {"Open orders", "Page 1 of 1", R"(Region\s+East)", R"(East-0002\s+3\.75\s+3/3/2026\s+No)",
                                 R"(West-0001\s+2\.50\s+3/2/2026\s+Yes)"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromLatin1(expected)))) << expected << "\n" << text.toStdString();
    // East 1.25 + 2.50 + 3.75, West 1.25 + 2.50.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(R"(Region total\s+7\.50)")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(R"(Region total\s+3\.75)"))));
    // The count and the sum in the report footer name no scope, so they run over both groups: 3 +
    // 2 rows here, 7.50 + 3.75 = 11.25 below.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(R"(Orders:\s+5)"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(R"(Grand total\s+11\.25)"))));
}

TEST_F(ReportEngineTest, PagesAndPageRangesComeOutAsAsked)
{
    // A letter page has 792 - 72 = 720 points between the margins, and 690 below the page header.
    // That holds 49 detail lines of 14, so 120 rows need at least three pages.
    addOrders(120, QStringLiteral("North"));
    const QString pdf = folder.file(QStringLiteral("all.pdf"));
    report::ReportControl c = control(pdf);
    ASSERT_EQ(c.PrintReport(), 0);
    const int pages = pdfPages(pdf);
    ASSERT_GE(pages, 3);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Page %1 of %1").arg(pages)));

    const QString part = folder.file(QStringLiteral("part.pdf"));
    // The same control prints again, so settings not changed here carry over from the first run.
    c.setPrintFileName(part);
    c.setPrinterStartPage(2);
    c.setPrinterStopPage(3);
    ASSERT_EQ(c.PrintReport(), 0);
    EXPECT_EQ(pdfPages(part), 2);
    // A page range keeps the numbering of the whole report: the first page of this file still says
    // 2, with the full page count.
    EXPECT_TRUE(pdfText(part).contains(QStringLiteral("Page 2 of %1").arg(pages)));

    // A start behind the last page is refused with a code of its own.
    c.setPrinterStartPage(qint16(pages + 1));
    c.setPrinterStopPage(0);
    EXPECT_EQ(c.PrintReport(), report::code::PageRangeInvalid);
}

// The printer path (QPrinter, as for a CUPS queue) with its output sent to a file.
TEST_F(ReportEngineTest, PrintsOnAPrinterWithItsPageRange)
{
    addOrders(120, QStringLiteral("North"));
    report::ReportControl c = control(QString());
    // open() lays out the report and hands over the document without printing, so no output file
    // is needed.
    const std::shared_ptr<report::Document> document = c.open();
    ASSERT_TRUE(document);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = folder.file(QStringLiteral("printer.pdf"));
    printer.setOutputFileName(pdf);
    // Both ends of the range are included, so {2, 2} is a single page.
    ASSERT_EQ(report::printOn(*document, printer, {2, 2}).code, 0);
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Page 2 of %1").arg(document->pageCount()))) << text.toStdString();
    // The first order stands on page 1, so its absence shows that page was left out.
    EXPECT_FALSE(text.contains(QStringLiteral("North-0000")));
}

TEST_F(ReportEngineTest, EveryFaultGivesItsCodeAndAMessageAndNoFile)
{
    addOrders(2, QStringLiteral("East"));
    const QString good = QString::fromLatin1(orderDefinition);
    // Each case breaks one thing, either in the definition or through a setting made on an
    // otherwise good control. A null `setting` changes nothing.
    struct Case {
        const char* what;
        QString definition;     // empty: no file at all
        std::function<void(report::ReportControl&)> setting;
        qint16 code;
        const char* message;    // part of the message
    };
    // QString(good) makes a copy because replace() works in place. The binary case passes its
    // length, 6 + 1 + 12 = 19, since the text would otherwise end at the zero byte. Lines added to
    // the end of the good definition fall into its last section, the report footer.
    const Case cases[] = {
        {"missing file", QString(), nullptr, report::code::DefinitionNotFound, "does not exist"},
        {"unknown element", good + "  sparkle x=0 y=0 w=1 h=1\n", nullptr, report::code::UnknownElement, "\"sparkle\""},
        {"unknown attribute", QString(good).replace("x=10 y=0 w=120 h=14\n", "x=10 y=0 w=120 h=14 blink=yes\n"), nullptr,
         report::code::UnknownAttribute, "blink"},
        {"bad length", QString(good).replace("height=14", "height=fourteen"), nullptr, report::code::UnknownAttribute,
         "fourteen"},
        {"open quote", good + "  text value=\"never closed x=0\n", nullptr, report::code::DefinitionInvalid, "closing quote"},
        {"no detail", QString(good).replace("kind=detail", "kind=report-header"), nullptr, report::code::DefinitionInvalid,
         ""},
        {"binary file", QString::fromLatin1("report\0table=Orders", 19), nullptr, report::code::DefinitionInvalid, "not a text"},
        {"missing field", QString(good).replace("name=Item", "name=Itemz"), nullptr, report::code::FieldMissing, "Itemz"},
        {"missing table", QString(good).replace("table=Orders", "table=Ordres"), nullptr, report::code::TableMissing,
         "Ordres"},
        {"bracket in table", QString(good).replace("table=Orders", "table=\"x] FROM y\""), nullptr,
         report::code::TableMissing, ""},
        {"formula form", good, [](report::ReportControl& c) { c.setFormulas(0, QStringLiteral("Title = Open")); },
         report::code::FormulaInvalid, "Name= 'value'"},
        {"formula name", good, [](report::ReportControl& c) { c.setFormulas(0, QStringLiteral("Subtitle= 'x'")); },
         report::code::FormulaInvalid, "Subtitle"},
        {"logon", good, [](report::ReportControl& c) { c.setLogonPassword(QStringLiteral("wrong")); },
         report::code::LogonRefused, "Admin"},
        {"database", good, [](report::ReportControl& c) { c.setDataFile(QStringLiteral("/nonexistent/folder/x.db")); },
         report::code::DatabaseNotOpened, "/nonexistent"},
        {"printer", good,
         [](report::ReportControl& c) {
             // control() chose a file as destination, so the case has to switch to the printer
             // before the queue name counts.
             c.setDestination(report::Destination::Printer);
             c.setPrinterName(QStringLiteral("NoSuchQueue"));
         },
         report::code::PrinterNotFound, ""},
        {"no window", good, [](report::ReportControl& c) { c.setDestination(report::Destination::Window); },
         report::code::NoPreviewWindow, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the definition of the case before, so that a null one leaves no file to read.
        QFile::remove(definitionPath());
        if (!c.definition.isNull())
            writeDefinition(c.definition);
        const QString pdf = folder.file(QStringLiteral("fault.pdf"));
        // The new variable hides the method of the same name within its own initializer, hence
        // this->.
        report::ReportControl control = this->control(pdf);
        if (c.setting)
            c.setting(control);
        EXPECT_EQ(control.PrintReport(), c.code);
        // An empty expected text is contained in any message, so for those cases the next check is
        // what demands a message.
        EXPECT_TRUE(control.LastFailure().message.contains(QString::fromLatin1(c.message)))
            << control.LastFailure().message.toStdString();
        EXPECT_FALSE(control.LastFailure().message.isEmpty());
        // The cases share one file name, so output left by one case would also show up in those
        // after it.
        EXPECT_FALSE(QFile::exists(pdf));
        // A report that fails must let go of its table, or a later deletion would wait for a
        // report that does not exist.
        EXPECT_FALSE(report::TableHolds::instance().holds(engine.OpenDatabase(databasePath())->filePath(), "Orders"));
    }
}

// Counts the values read, to show that a page reads only its own rows.
class CountingRows : public report::RowSource {
public:
    // Takes a pointer to the test's counter because the document comes to own this object, and the
    // test still has to read the count.
    explicit CountingRows(qint64 rows, int* reads) : rows_(rows), reads_(reads) {}
    qint64 count() override { return rows_; }
    int column(const QString& name) const override
    {
        // The position in this list is the number later passed to value(). An unknown name gives
        // -1.
        return QStringList{"Item", "Region", "Amount", "Due", "Rush"}.indexOf(name);
    }
    QVariant value(qint64 row, int column) override
    {
        ++*reads_;
        // Column 1 is Region, which has the same value in each row; the others give the row number
        // as text.
        return column == 1 ? QVariant(QStringLiteral("All")) : QVariant(QString::number(row));
    }

private:
    qint64 rows_;
    int* reads_;
};

TEST_F(ReportEngineTest, APageReadsOnlyItsOwnRows)
{
    // Takes out the grouping and the totals, which would need values from rows outside the page.
    // The first pattern removes exactly three lines, the group footer and its two elements, so it
    // has to grow with that section. The second removes everything from the report footer to the
    // end.
    const QString flat = QString::fromLatin1(orderDefinition)
                             .replace(" group=Region", "")
                             .replace("kind=group-header", "kind=no-rows")
                             .remove(QRegularExpression(QStringLiteral("section kind=group-footer[^\\n]*\\n[^\\n]*\\n[^\\n]*\\n")))
                             .remove(QRegularExpression(QStringLiteral("section kind=report-footer.*$"),
                                                        QRegularExpression::DotMatchesEverythingOption));
    // Has to outlive the document, whose row source writes to it.
    int reads = 0;
    report::Document document(report::parseDefinition(flat, definitionPath()), std::make_unique<CountingRows>(100000, &reads),
                              {}, QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    EXPECT_EQ(reads, 0) << "laying out the pages reads no values";
    // At 49 lines to the page, 100000 rows make about 2040 pages.
    EXPECT_GT(document.pageCount(), 1000);
    QImage image(612, 792, QImage::Format_RGB32);
    QPainter painter(&image);
    // A page from the middle, so a document that had to read through the rows before it would
    // exceed the limit below.
    document.paintPage(document.pageCount() / 2, painter, 1.0);
    EXPECT_GT(reads, 0);
    // Five elements of the detail line show a field, the barcode among them. With 49 lines that
    // makes 245 reads, which leaves a little room under 300.
    EXPECT_LT(reads, 60 * 5);
}

TEST_F(ReportEngineTest, ATableIsDeletedOnceNoReportHoldsItWhileEventsRun)
{
    addOrders(3, QStringLiteral("East"));
    report::ReportControl c = control(QString());
    std::shared_ptr<report::Document> document = c.open();
    ASSERT_TRUE(document);
    auto db = engine.OpenDatabase(databasePath());
    // Asks with a lower-case name on purpose: a hold is found whatever the letter case of the
    // table name.
    ASSERT_TRUE(report::TableHolds::instance().holds(db->filePath(), QStringLiteral("orders")));
    bool eventsRan = false;
    // The timer can fire only if the deletion below runs the event loop while it waits. Its
    // captures by reference are good because that happens before this function returns.
    QTimer::singleShot(0, [&] {
        eventsRan = true;
        EXPECT_TRUE(db->TableDefNames().contains(QStringLiteral("Orders")));
        // Dropping the last reference to the document ends its hold on the table, which lets the
        // waiting call go on.
        document.reset();   // the preview closes
    });
    // Returns only after the table is free and deleted. Without running events it would wait
    // forever here, as the release comes from the timer.
    report::deleteTableWhenReleased(*db, QStringLiteral("Orders"));
    EXPECT_TRUE(eventsRan);
    EXPECT_FALSE(db->TableDefNames().contains(QStringLiteral("Orders")));
}

TEST_F(ReportEngineTest, ABarcodeIsDrawnInItsBox)
{
    addOrders(1, QStringLiteral("East"));
    report::ReportControl c = control(QString());
    const std::shared_ptr<report::Document> document = c.open();
    ASSERT_TRUE(document);
    // Letter size at two pixels to the point: 612 * 2 by 792 * 2, matching the scale of 2.0 given
    // to paintPage().
    QImage image(1224, 1584, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the count below needs a white background.
    image.fill(Qt::white);
    QPainter painter(&image);
    document->paintPage(0, painter, 2.0);
    // Ends the painting before the pixels are read.
    painter.end();
    // The barcode's box: x 36+350 .. 36+470, on the detail line below the header and group.
    int dark = 0, transitions = 0;
    // Margin, page header, group header and half of the 14-point detail line add up to 91 points,
    // which is pixel row 182, through the middle of the bars.
    const int y = int((36 + 30 + 18 + 7) * 2);
    bool last = false;
    // Walks from pixel 772 up to 1012, the 240 pixels across the box.
    for (int x = int(386 * 2); x < int(506 * 2); ++x) {
        const bool isDark = qGray(image.pixel(x, y)) < 128;
        dark += isDark;
        // Counts changes between light and dark, starting from light. A bar with space on both
        // sides adds two, while a solid block would give two at most.
        transitions += isDark != last;
        last = isDark;
    }
    EXPECT_GT(dark, 40);
    EXPECT_GT(transitions, 20) << "bars, not a block";
}

} // namespace
