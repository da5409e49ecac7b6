/*
 * Runs the late shipments report as a user would, from the first question to the saved workbook,
 * with scripted answers in place of dialogs. Replies are queued before run, and afterwards the
 * prompts shown, the files in the documents folder and the number of requests for the company name
 * are checked. The tests share that folder and the spreadsheet program setting, so the fixture
 * clears the one before each test and resets the other after it. The clock is fixed, because the
 * offered dates depend on the current day.
 */
#include "ShipmentsDatabase.h"
#include "TempFolder.h"
#include "WithLocale.h"
#include "WorkbookReader.h"
#include "forms/ScriptedPrompter.h"

#include "platform/runtime/Clock.h"
#include "reports/LateShipmentsCommand.h"
#include "reports/LateShipmentsFile.h"
#include "reports/WorkbookOpening.h"
#include "settings/SettingsStore.h"
#include "settings/ViewSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using forms::Answer;
using forms::Buttons;
using forms::Icon;
using Kind = ScriptedPrompter::Prompt::Kind;

namespace {

const QDate today(2026, 12, 18);
const QString question = "Continuing this process will open Excel and create a new workbook.  Is this OK?";
const QString decemberFile = "Late Shipments Report 2026-12-01 to 2026-12-31.xlsx";

class LateShipmentsCommand : public testing::Test {
protected:
    // The documents folder goes first: a report left by an earlier test would make the next one
    // take a name ending in "(2)". The two shipments fall on one day and one of them is late, so
    // the workbook has a single day row.
    void SetUp() override
    {
        runtime::Clock::fix(QDateTime(today, QTime(9, 0)));
        QDir(documents()).removeRecursively();
        db.addShipment({{"ReqShipDate", QDate(2026, 12, 3)}, {"Late", true}});
        db.addShipment({{"ReqShipDate", QDate(2026, 12, 3)}, {"Late", false}});
        companyAsked = 0;
    }
    // Resetting the setting keeps the program named by one test from being started in the next.
    void TearDown() override
    {
        runtime::Clock::release();
        settings::WriteSetting(settings::view::Application, reports::ReportsSection, reports::SpreadsheetProgramKey, "");
    }

    static QString documents() { return reports::DocumentsFolder(); }
    // Hidden files count as well, so a partly written file would be noticed.
    static QStringList savedFiles()
    {
        return QDir(documents()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::LocaleAware);
    }

    // The company name is handed over as a callback and each call is counted, which shows whether
    // the report got as far as needing it.
    void run()
    {
        reports::RunLateShipmentsReport(db.database().shared_from_this(), [this] {
            ++companyAsked;
            return QStringLiteral("Orvanta");
        });
    }

    // Yes to the question and these answers to the date prompts.
    void answerWith(std::initializer_list<std::optional<QString>> answers)
    {
        // The replies are used in the order in which they are queued, so the question's Yes must
        // go in before the dates.
        prompter.answer(Answer::Yes);
        for (const std::optional<QString>& answer : answers)
            prompter.answerInput(answer);
    }

    ShipmentsDatabase db;
    ScriptedPrompter prompter;
    int companyAsked = 0;
};

} // namespace

TEST_F(LateShipmentsCommand, AsksAsTheReportDoesAndSavesANewWorkbookInTheDocumentsFolder)
{
    answerWith({"12/1/2026", "12/31/26"});
    prompter.answer(Answer::OK);   // nothing can open it on the test platform
    prompter.answer(Answer::OK);
    run();

    const auto& asked = prompter.prompts();
    // The five are the question, the two dates, the notice that no program could be started, and
    // the closing message.
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].text, question);
    EXPECT_EQ(asked[0].title, "Excel Required");
    EXPECT_EQ(asked[0].buttons, Buttons::YesNo);
    EXPECT_EQ(asked[0].icon, Icon::Information);
    EXPECT_EQ(asked[1].kind, Kind::Input);
    EXPECT_EQ(asked[1].text, "Enter the earliest date to report on");
    EXPECT_EQ(asked[1].title, "Enter Low Date");
    // The offered dates span the month of the fixed day, 12/18/2026: its first day here, its last
    // day in the next prompt.
    EXPECT_EQ(asked[1].defaultText, "12/1/2026");
    EXPECT_EQ(asked[2].text, "Enter the latest date to report on");
    EXPECT_EQ(asked[2].title, "Enter High Date");
    EXPECT_EQ(asked[2].defaultText, "12/31/26");   // the short date of en_US
    const QString path = QDir(documents()).filePath(decemberFile);
    EXPECT_EQ(asked[3].text, QString("No spreadsheet program could be started to open the workbook.  It is saved as "
                                     "\"%1\".").arg(path));
    EXPECT_EQ(asked[3].icon, Icon::Exclamation);
    EXPECT_EQ(asked[4].text, "Your report is complete.");
    EXPECT_EQ(asked[4].title, "Tarvelo");
    EXPECT_EQ(asked[4].icon, Icon::None);
    EXPECT_EQ(savedFiles(), QStringList{decemberFile});
    const QJsonObject book = readWorkbook(path);
    EXPECT_EQ(book["cells"]["A1"]["value"].toString(), "Orvanta");
    // Row 8 is the first day row: two shipments on 12/3, and one of them late without a reason.
    EXPECT_EQ(book["cells"]["B8"]["value"].toInt(), 2);
    EXPECT_EQ(book["cells"]["D8"]["cached"].toInt(), 1);

    // The same report again is a second file beside the first, which stays as it was.
    const QByteArray first = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The high date is typed with four digits of the year this time and still means the same day,
    // so the same file name is wanted again.
    answerWith({"12/1/2026", "12/31/2026"});
    prompter.answer(Answer::OK);
    prompter.answer(Answer::OK);
    run();
    QStringList both = {decemberFile, "Late Shipments Report 2026-12-01 to 2026-12-31 (2).xlsx"};
    both.sort();
    // savedFiles sorts by locale and QStringList::sort does not, so both lists are sorted the same
    // way before they are compared.
    QStringList saved = savedFiles();
    saved.sort();
    EXPECT_EQ(saved, both);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), first);
}

TEST_F(LateShipmentsCommand, OpensTheWorkbookWithTheProgramTheSettingNamesWithoutAShell)
{
    // cp -t takes the target folder first, which leaves the workbook's path to come last. The path
    // contains spaces, so the copy appears under the right name only if it is passed whole.
    TempFolder opened;
    // A program with its own argument; the file name comes last, as one argument.
    settings::WriteSetting(settings::view::Application, reports::ReportsSection, reports::SpreadsheetProgramKey,
                           QString("cp -t \"%1\"").arg(opened.path()));
    answerWith({"12/1/2026", "12/31/2026"});
    // One OK is enough here: the program starts, so the notice that none could be started is not
    // shown.
    prompter.answer(Answer::OK);
    run();
    EXPECT_EQ(prompter.texts(), (QStringList{question, "Enter the earliest date to report on",
                                             "Enter the latest date to report on", "Your report is complete."}));
    // The program runs on its own; its copy appears when it has run.
    const QString copy = QDir(opened.path()).filePath(decemberFile);
    // Waits up to 200 * 50 ms, 10 seconds, and stops as soon as the copy is there.
    for (int wait = 0; wait < 200 && !QFileInfo::exists(copy); ++wait)
        QTest::qWait(50);
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST_F(LateShipmentsCommand, DecliningCancellingOrLeavingADateEmptyEndsWithNoEffect)
{
    struct Case {
        const char* what;
        Answer reply;
        // Holds one entry for each date prompt reached: std::nullopt is Cancel, a text is what was
        // typed.
        std::vector<std::optional<QString>> inputs;
    };
    const Case cases[] = {
        {"No to the question", Answer::No, {}},
        {"Cancel at the low date", Answer::Yes, {std::nullopt}},
        {"empty low date", Answer::Yes, {"  "}},
        {"Cancel at the high date", Answer::Yes, {"12/1/2026", std::nullopt}},
        {"empty high date", Answer::Yes, {"12/1/2026", ""}},
    };
    for (const Case& c : cases) {
        // A new script for each case starts with no prompts recorded, so the count below belongs
        // to that case alone.
        ScriptedPrompter script;
        script.answer(c.reply);
        for (const std::optional<QString>& input : c.inputs)
            script.answerInput(input);
        run();
        // The question plus one prompt for each input, so 3 for a Cancel at the high date; a
        // message on the way out would make it more.
        EXPECT_EQ(script.prompts().size(), 1 + c.inputs.size()) << c.what;
        EXPECT_TRUE(savedFiles().isEmpty()) << c.what;
        EXPECT_EQ(companyAsked, 0) << c.what;
    }
}

TEST_F(LateShipmentsCommand, ATextThatIsNoDateOrAHighDateBeforeTheLowOneIsToldAndAskedAgain)
{
    // The nine prompts are the question, the low date, a notice, the low date again, the high
    // date, a notice, the high date again, and the two closing messages. After a bad high date the
    // low one is kept and not asked for again.
    answerWith({"first of december"});
    prompter.answer(Answer::OK);
    prompter.answerInput("12/2/2026");
    prompter.answerInput("11/30/2026");
    prompter.answer(Answer::OK);
    prompter.answerInput("12/4/2026");
    prompter.answer(Answer::OK);
    prompter.answer(Answer::OK);
    run();
    const auto& asked = prompter.prompts();
    ASSERT_EQ(asked.size(), 9u);
    EXPECT_EQ(asked[2].text, "\"first of december\" is not a date.  Please enter a date such as 12/18/26.");
    EXPECT_EQ(asked[2].icon, Icon::Exclamation);
    EXPECT_EQ(asked[3].title, "Enter Low Date");
    EXPECT_EQ(asked[3].defaultText, "first of december");   // what was typed, to correct
    EXPECT_EQ(asked[5].text, "The latest date, 11/30/26, is before the earliest date, 12/2/26.  Please enter a "
                             "latest date on or after the earliest one.");
    EXPECT_EQ(asked[6].title, "Enter High Date");
    // This entry was a valid date, so it is offered again in the short form, not as the 11/30/2026
    // that was typed.
    EXPECT_EQ(asked[6].defaultText, "11/30/26");
    EXPECT_EQ(savedFiles(), QStringList{"Late Shipments Report 2026-12-02 to 2026-12-04.xlsx"});
}

TEST_F(LateShipmentsCommand, TheOfferedLowDateIsTheFirstOfTheMonthInEveryDateOrder)
{
    const WithLocale british("en_GB");
    // The low date must be read as month/day even here. Read the British way, 12/1/2026 would be
    // 12 January, and the file name checked below would begin with another date.
    answerWith({"12/1/2026", "31/12/2026"});
    prompter.answer(Answer::OK);
    prompter.answer(Answer::OK);
    run();
    EXPECT_EQ(prompter.prompts()[1].defaultText, "12/1/2026");   // month/day/year whatever the locale
    EXPECT_EQ(prompter.prompts()[2].defaultText, "31/12/2026");  // the locale's own short date
    EXPECT_EQ(savedFiles(), QStringList{decemberFile});
}
