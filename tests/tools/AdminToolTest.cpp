// Runs the built tarvelo-admin as its users do and checks what it prints, refuses and makes.

#include "TempFolder.h"

#include "settings/CKelvaneOptions.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>

#include <memory>

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

Result runAdmin(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(TARVELO_ADMIN_PATH), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(AdminTool, HelpListsEveryCommand)
{
    const Result result = runAdmin({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* command : {"create", "workgroup", "add-user", "add-group", "passwd", "grant", "options",
                                "query", "demo"})
        EXPECT_TRUE(result.out.contains(QStringLiteral("  %1 ").arg(command))) << command;
}

TEST(AdminTool, RefusesBadArgumentsWithAMessage)
{
    TempFolder folder;
    const QString db = folder.file("shipments.db");
    const std::vector<QStringList> cases = {
        {},
        {"frobnicate"},
        {"create"},
        {"create", db, "--shipments", "many"},
        {"create", db, "--colour", "blue"},
        {"grant", db, "sales", "fly"},
        {"options", "--default-password-stdin"},
        {"query", db, "SELECT 1", "--user", "sales"},
        {"query", db, "SELECT 1", "--param", "no value"},
    };
    for (const QStringList& arguments : cases) {
        const Result result = runAdmin(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(result.err.trimmed().isEmpty()) << arguments.join(' ').toStdString();
    }
    EXPECT_FALSE(QFile::exists(db));
}

TEST(AdminTool, CreateNeverOverwritesWithoutForce)
{
    TempFolder folder;
    const QString db = folder.file("shipments.db");
    ASSERT_EQ(runAdmin({"create", db}).exitCode, 0);
    const QByteArray before = readFile(db);

    const Result refused = runAdmin({"create", db, "--demo"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("--force")) << refused.err.toStdString();
    EXPECT_EQ(readFile(db), before);

    EXPECT_EQ(runAdmin({"create", db, "--shipments", "10", "--force"}).exitCode, 0);
    EXPECT_EQ(runAdmin({"query", db, "SELECT Count(*) AS N FROM Shipments"}).out, "N\r\n10\r\n");
}

TEST(AdminTool, AccountsMadeWithTheToolSignInWithTheirPassword)
{
    TempFolder folder;
    const QString workgroup = folder.file("workgroup.db");
    const QString db = folder.file("shipments.db");
    ASSERT_EQ(runAdmin({"workgroup", workgroup}).exitCode, 0);
    ASSERT_EQ(runAdmin({"add-group", workgroup, "Clerks"}).exitCode, 0);
    EXPECT_EQ(runAdmin({"add-user", workgroup, "temp", "--group", "Nobody"}).exitCode, 1);
    ASSERT_EQ(runAdmin({"add-user", workgroup, "clerk", "--group", "Clerks"}).exitCode, 0);
    ASSERT_EQ(runAdmin({"passwd", workgroup, "clerk"}, "s3cret, really\n").exitCode, 0);
    ASSERT_EQ(runAdmin({"create", db}).exitCode, 0);
    ASSERT_EQ(runAdmin({"grant", db, "Clerks", "open,read"}).exitCode, 0);

    const QStringList query = {"query", db, "SELECT Count(*) AS N FROM TruckLines", "--workgroup", workgroup,
                               "--user", "clerk"};
    const Result signedIn = runAdmin(query, "s3cret, really\n");
    EXPECT_EQ(signedIn.exitCode, 0) << signedIn.err.toStdString();
    EXPECT_EQ(signedIn.out, "N\r\n0\r\n");
    EXPECT_TRUE(runAdmin(query, "\n").err.startsWith("Error 3029 - "));
    // An account without rights may not open a database that has rights.
    ASSERT_EQ(runAdmin({"add-user", workgroup, "temp"}).exitCode, 0);
    EXPECT_TRUE(runAdmin({"query", db, "SELECT 1 AS One", "--workgroup", workgroup, "--user", "temp"}, "\n")
                    .err.startsWith("Error 3033 - "));
}

// One demo folder for the tests that use it: they read it, and change only comments.
class AdminDemo : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempFolder>();
        const Result demo = runAdmin({"demo", folder->path(), "--shipments", "200"});
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    }
    static void TearDownTestSuite() { folder.reset(); }

    static QString database() { return folder->file("shipments.db"); }
    static QString workgroup() { return folder->file("workgroup.db"); }

    static Result queryAs(const QString& user, const QString& password, const QStringList& arguments)
    {
        return runAdmin(QStringList{"query", database()} + arguments + QStringList{"--workgroup", workgroup(), "--user", user},
                        password.toUtf8() + '\n');
    }

    static std::unique_ptr<TempFolder> folder;
};

std::unique_ptr<TempFolder> AdminDemo::folder;

TEST_F(AdminDemo, SalesReadsRows)
{
    const Result result = queryAs("sales", "sales", {"SELECT Count(*) AS Shipments FROM Shipments"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "Shipments\r\n200\r\n");
}

TEST_F(AdminDemo, SalesMayNotChangeRows)
{
    const Result result = queryAs("sales", "sales", {"UPDATE Shipments SET Comments = 'sold'"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.startsWith("Error 3033 - ")) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
}

TEST_F(AdminDemo, VisitorMayNotOpenTheDatabase)
{
    const Result result = queryAs("visitor", "visitor", {"SELECT Count(*) AS N FROM Shipments"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.startsWith("Error 3033 - ")) << result.err.toStdString();
}

TEST_F(AdminDemo, WrongPasswordIsRefused)
{
    const Result result = queryAs("shipping", "sales", {"SELECT Count(*) AS N FROM Shipments"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.startsWith("Error 3029 - ")) << result.err.toStdString();
}

TEST_F(AdminDemo, ShippingChangesRowsAndIsToldHowMany)
{
    const Result result = queryAs("shipping", "shipping",
                                  {"UPDATE Shipments SET Comments = [Note] WHERE ShipmentID <= 3", "--param", "Note=Checked"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "3 rows changed.\n");
}

TEST_F(AdminDemo, PrintsRowsAsCsvQuotingWhatNeedsIt)
{
    const Result result = queryAs("shipping", "shipping",
                                  {"SELECT CompanyName, 'say \"hi\"' AS Quoted, 'plain' AS Plain FROM CompanyInfo"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "CompanyName,Quoted,Plain\r\n\"Orvanta Manufacturing, Inc.\",\"say \"\"hi\"\"\",plain\r\n");
}

TEST_F(AdminDemo, RunsSavedQueriesByNameWithParameters)
{
    const Result result = queryAs("sales", "sales",
                                  {"Select Current Shipments Query", "--param",
                                   "ThatDate=" + QDate::currentDate().toString("M/d/yyyy")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith("ShipmentID,WorkOrder,Customer,CustomerPO,JobNum,")) << result.out.left(200).toStdString();
    EXPECT_GT(result.out.count("\r\n"), 2);
}

// A sample of the dialect's answers as the tool prints them: a value, or the error number.
TEST_F(AdminDemo, AnswersAsTheDialectDoes)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"SELECT Sum(Quantity) * 0 + 2147483647 * 1000 AS n FROM Shipments", "n\r\n2147483647000\r\n"},
        {"SELECT DateDiff('s', #1/1/1990#, #1/1/2100#) AS s", "s\r\n3471292800\r\n"},
        {"SELECT 'abc' = 'ABC' AS same, 'Société' = 'SOCIÉTÉ' AS accented", "same,accented\r\n-1,-1\r\n"},
        {"SELECT #1/5/2024# + '1' AS d", "d\r\n2024-01-06\r\n"},
        {"SELECT Switch(1 = 2, 'a', True, 'b') AS s, Format(-5, '0;(0)') AS f", "s,f\r\nb,(5)\r\n"},
        {"SELECT 1/0 AS n", "Error 11 - "},
        {"SELECT 'abc' * 2 AS n", "Error 13 - "},
        {"SELECT Chr(-1) AS c", "Error 5 - "},
        {"SELECT DateSerial(99999, 1, 1) AS d", "Error 5 - "},
    };
    for (const auto& [statement, expected] : cases) {
        const Result result = queryAs("sales", "sales", {statement});
        if (expected.startsWith("Error ")) {
            EXPECT_EQ(result.exitCode, 1) << statement.toStdString();
            EXPECT_TRUE(result.err.startsWith(expected)) << statement.toStdString() << ": " << result.err.toStdString();
        } else {
            EXPECT_EQ(result.out, expected) << statement.toStdString() << ": " << result.err.toStdString();
        }
    }
    // Text compared with a date is read as one.
    const Result asText = queryAs("sales", "sales", {"SELECT Count(*) AS n FROM Shipments WHERE ReqShipDate >= '12/1/2026'"});
    const Result asDate = queryAs("sales", "sales", {"SELECT Count(*) AS n FROM Shipments WHERE ReqShipDate >= #12/1/2026#"});
    EXPECT_EQ(asText.exitCode, 0) << asText.err.toStdString();
    EXPECT_EQ(asText.out, asDate.out);
}

TEST_F(AdminDemo, PointsTheSharedOptionsAtItsFolder)
{
    CKelvaneOptions options;
    EXPECT_EQ(options.DatabaseName(), database());
    EXPECT_EQ(options.SystemDatabase(), workgroup());
    EXPECT_EQ(options.AdminUserName(), "Admin");
    EXPECT_EQ(options.AdminUserPwd(), "");
}

TEST_F(AdminDemo, RefusesToRunAgainWithoutForce)
{
    const QByteArray before = readFile(database());
    const Result result = runAdmin({"demo", folder->path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("--force")) << result.err.toStdString();
    EXPECT_EQ(readFile(database()), before);
}
