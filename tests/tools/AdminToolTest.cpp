// Runs the built tarvelo-admin as its users do and checks what it prints, refuses and makes.

#include "TempFolder.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Workspace.h"
#include "settings/CKelvaneOptions.h"
#include "settings/ReportPassword.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QDir>
#include <QJsonObject>
#include "WorkbookReader.h"

#include <memory>

#include <unistd.h>

namespace {

// What one run of the tool left behind. In these tests exit code 0 means done, 1 means refused
// while doing the work, and 2 means the arguments or input could not be used. The -1 stands for a
// process that did not exit normally, so it matches none of them.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// As the unprivileged user nobody when `unprivileged` (the tests run as root, whom no file
// mode stops; only root may become nobody).
Result runAdmin(const QStringList& arguments, const QByteArray& input = {}, bool unprivileged = false)
{
    QProcess process;
    // The "--" keeps setpriv from reading what follows as options of its own. Clearing the groups
    // matters because root's supplementary groups could otherwise still open files to nobody.
    if (unprivileged)
        process.start(QStringLiteral("setpriv"), QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
                                                             QStringLiteral(TARVELO_ADMIN_PATH)} + arguments);
    else
        process.start(QStringLiteral(TARVELO_ADMIN_PATH), arguments);
    process.write(input);
    // Closing the channel gives the tool an end of input, so a command that reads a password does
    // not wait for more when the test supplied none.
    process.closeWriteChannel();
    // No time limit: a tool that hangs also hangs the test program.
    process.waitForFinished(-1);
    // QProcess gives a meaningful exit code after a normal exit alone, so a crash is turned into
    // -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// A file that cannot be opened reads as empty. checksum() builds on this, since a database need
// not have a write-ahead log beside it.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a database file and of its write-ahead log, if any, as one checksum.
QByteArray checksum(const QString& path)
{
    // In write-ahead mode SQLite can commit rows to the "-wal" file while the main file stays the
    // same, so hashing the main file alone could miss a change.
    return QCryptographicHash::hash(readFile(path) + readFile(path + "-wal"), QCryptographicHash::Sha256).toHex();
}

} // namespace

TEST(AdminTool, HelpListsEveryCommand)
{
    const Result result = runAdmin({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    // The blanks around the name ask for an entry of the command list; a name that is merely part
    // of a longer word does not match.
    for (const char* command : {"create", "workgroup", "add-user", "add-group", "passwd", "grant", "journal",
                                "options", "query", "late-shipments", "upgrade", "program-folder", "demo"})
        EXPECT_TRUE(result.out.contains(QStringLiteral("  %1 ").arg(command))) << command;
}

TEST(AdminTool, AnswersItsVersion)
{
    const Result result = runAdmin({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    // The version macro is joined to the neighbouring literals at compile time, and the whole
    // output must equal the result, line end included.
    EXPECT_EQ(result.out, QStringLiteral("tarvelo-admin " TARVELO_VERSION "\n"));
}

// The tool of the build tree reads the source's resources, unless a site's folder is set.
TEST(AdminTool, FindsFilesInTheProgramsFolderAndSaysWhereItLookedForAMissingOne)
{
    const QString resources = QStringLiteral(TARVELO_RESOURCES);
    EXPECT_EQ(runAdmin({"program-folder"}).out, resources + "\n");
    // The request uses a backslash and capitals, and the answer is the path as it is spelled on
    // disk, toolbar/truck.png. Names written the Windows way must work on a file system that tells
    // case apart.
    EXPECT_EQ(runAdmin({"program-folder", "--file", "Toolbar\\TRUCK.png"}).out, resources + "/toolbar/truck.png\n");

    TempFolder site;
    QFile layout(site.file("box label.rpt"));
    // Opening for writing is enough to create the file. Its content plays no part, since the tool
    // is asked just for the path.
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    // The setting outlives the run that makes it, so the runs after this one look in the site's
    // folder until the setting is cleared at the end of the test.
    EXPECT_EQ(runAdmin({"options", "--program-folder", site.path()}).exitCode, 0);
    EXPECT_EQ(runAdmin({"program-folder", "--file", "Box Label.rpt"}).out, site.file("box label.rpt") + "\n");

    const Result missing = runAdmin({"program-folder", "--file", "pallet label.rpt"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("\"pallet label.rpt\" in the program's folder %1").arg(site.path())))
        << missing.err.toStdString();
    // The parent folder is out of bounds whatever it holds, and no path may be printed for it.
    const Result outside = runAdmin({"program-folder", "--file", "../box label.rpt"});
    EXPECT_EQ(outside.exitCode, 1);
    EXPECT_TRUE(outside.out.isEmpty());

    // A folder that is not there is refused and the one set stays.
    const Result refused = runAdmin({"options", "--program-folder", site.file("missing")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(site.file("missing"))) << refused.err.toStdString();
    EXPECT_EQ(runAdmin({"program-folder"}).out, site.path() + "\n");

    // An empty folder name clears the setting and brings the built-in resources back. Without this
    // step the later tests would run against a temporary folder that has been deleted.
    EXPECT_EQ(runAdmin({"options", "--program-folder", ""}).exitCode, 0);
    EXPECT_EQ(runAdmin({"program-folder"}).out, resources + "\n");
}

// Each case has to stop at the check of its arguments. The database is never created, so exit code
// 2 instead of 1 also shows that the arguments were judged before the tool tried to open the file.
TEST(AdminTool, RefusesBadArgumentsWithAMessage)
{
    TempFolder folder;
    const QString db = folder.file("shipments.db");
    // Some of the less obvious cases are a user named without a workgroup, a --param without an
    // equals sign, a period that starts on 2026-04-01 but ends on 2026-03-31, and a report without
    // an --out file.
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
        {"late-shipments", db, "--to", "2026-03-31", "--out", folder.file("r.xlsx")},
        {"late-shipments", db, "--from", "March", "--to", "2026-03-31", "--out", folder.file("r.xlsx")},
        {"late-shipments", db, "--from", "2026-04-01", "--to", "2026-03-31", "--out", folder.file("r.xlsx")},
        {"late-shipments", db, "--from", "2026-03-01", "--to", "2026-03-31"},
        {"late-shipments", db, "--from", "2026-03-01", "--to", "2026-03-31", "--out", folder.file("r.xlsx"),
         "--user", "sales"},
    };
    for (const QStringList& arguments : cases) {
        const Result result = runAdmin(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(result.err.trimmed().isEmpty()) << arguments.join(' ').toStdString();
    }
    // Checked once after all the cases: none of them may have created a database or a workbook on
    // its way to the refusal.
    EXPECT_FALSE(QFile::exists(db));
    EXPECT_FALSE(QFile::exists(folder.file("r.xlsx")));
}

TEST(AdminTool, OptionsMakeAFilePathAbsoluteKeepAServersNameAsItStandsAndRefuseOneWithAPassword)
{
    struct Case {
        QString given;
        QString stored;
    };
    const Case cases[] = {
        {"shipments.db", QDir::current().absoluteFilePath("shipments.db")},
        {"C:\\NETDATA\\KELVANE\\SHIPMENTS.MDB", "C:\\NETDATA\\KELVANE\\SHIPMENTS.MDB"},
        {"host=dbhost dbname=shipments", "host=dbhost dbname=shipments"},
        {"postgresql://dbhost/shipments", "postgresql://dbhost/shipments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        const Result result = runAdmin({"options", "--db", c.given, "--workgroup", c.given});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        CKelvaneOptions options;
        EXPECT_EQ(options.DatabaseName(), c.stored);
        EXPECT_EQ(options.SystemDatabase(), c.stored);
    }
    // The options are kept in the clear: a server's name with a password is refused.
    for (const char* withPassword : {"postgresql://clerk:secret@dbhost/shipments", "host=dbhost dbname=shipments password=secret"}) {
        for (const char* option : {"--db", "--workgroup"}) {
            SCOPED_TRACE(std::string(withPassword) + " " + option);
            const Result refused = runAdmin({"options", option, withPassword});
            EXPECT_EQ(refused.exitCode, 2);
            EXPECT_TRUE(refused.err.contains("password")) << refused.err.toStdString();
            EXPECT_FALSE(refused.err.contains("secret")) << refused.err.toStdString();
            CKelvaneOptions options;
            EXPECT_EQ(options.DatabaseName(), "postgresql://dbhost/shipments");
            EXPECT_EQ(options.SystemDatabase(), "postgresql://dbhost/shipments");
        }
    }
}

TEST(AdminTool, CreateNeverOverwritesWithoutForce)
{
    TempFolder folder;
    const QString db = folder.file("shipments.db");
    ASSERT_EQ(runAdmin({"create", db}).exitCode, 0);
    // The refused run below asks for demo rows, so an overwrite would show in these bytes.
    const QByteArray before = readFile(db);

    const Result refused = runAdmin({"create", db, "--demo"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("--force")) << refused.err.toStdString();
    EXPECT_EQ(readFile(db), before);

    EXPECT_EQ(runAdmin({"create", db, "--shipments", "10", "--force"}).exitCode, 0);
    // Query results are CSV with a header line and CRLF line ends, so a count of 10 prints as "N",
    // then "10". The new count shows that --force replaced the file.
    EXPECT_EQ(runAdmin({"query", db, "SELECT Count(*) AS N FROM Shipments"}).out, "N\r\n10\r\n");
}

// The test itself plays the other program: it holds the database open through the engine while the
// tool, a separate process, tries to replace the file. The refusal must leave the open connection,
// its log and its rows intact.
TEST(AdminTool, ReplacesNoFileAnotherProgramHasOpen)
{
    TempFolder folder;
    const QString db = folder.file("shipments.db");
    ASSERT_EQ(runAdmin({"create", db}).exitCode, 0);
    {
        // The block limits how long the connection lives. Leaving it destroys the database object
        // and then the engine, and the forced replacement further down needs the file to be
        // closed.
        engine::DBEngine program;
        auto open = program.OpenDatabase(db);
        open->Execute(QStringLiteral("INSERT INTO TruckLines (TruckLineAbbr) VALUES ('kept')"));
        const Result refused = runAdmin({"create", db, "--force"});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.err.contains("in use by another program")) << refused.err.toStdString();
        EXPECT_TRUE(QFile::exists(db + "-wal")) << "the open connection's log stays";
        // A refused replacement must not leave its half-made file behind.
        EXPECT_FALSE(QFile::exists(db + ".building"));
        // On Linux a program can go on writing to a file that has been replaced under it without
        // noticing. This insert succeeding therefore proves little by itself; the query below, run
        // by another process, shows that the row reached the file at this path.
        open->Execute(QStringLiteral("INSERT INTO TruckLines (TruckLineAbbr) VALUES ('after')"));
    }
    EXPECT_EQ(runAdmin({"query", db, "SELECT TruckLineAbbr FROM TruckLines ORDER BY TruckLineAbbr"}).out,
              "TruckLineAbbr\r\nafter\r\nkept\r\n");
    // The same command that was refused above now succeeds, and the count of 0 that follows shows
    // a fresh file without the two rows.
    EXPECT_EQ(runAdmin({"create", db, "--force"}).exitCode, 0) << "once it is closed";
    EXPECT_EQ(runAdmin({"query", db, "SELECT Count(*) AS N FROM TruckLines"}).out, "N\r\n0\r\n");
}

// Builds up an account the way an administrator would: workgroup, group, user, password, database,
// then rights. The order counts, since a user cannot be added to a group that does not exist. Of
// the two refusals at the end, 3029 is the answer to a wrong password and 3033 the answer to
// missing rights.
TEST(AdminTool, AccountsMadeWithTheToolSignInWithTheirPassword)
{
    TempFolder folder;
    const QString workgroup = folder.file("workgroup.db");
    const QString db = folder.file("shipments.db");
    ASSERT_EQ(runAdmin({"workgroup", workgroup}).exitCode, 0);
    ASSERT_EQ(runAdmin({"add-group", workgroup, "Clerks"}).exitCode, 0);
    // The group is unknown, so the command must fail. The name temp is used again further down,
    // where adding it without a group has to succeed.
    EXPECT_EQ(runAdmin({"add-user", workgroup, "temp", "--group", "Nobody"}).exitCode, 1);
    ASSERT_EQ(runAdmin({"add-user", workgroup, "clerk", "--group", "Clerks"}).exitCode, 0);
    // The comma and the blank are there on purpose: the password is the whole line, not its first
    // word.
    ASSERT_EQ(runAdmin({"passwd", workgroup, "clerk"}, "s3cret, really\n").exitCode, 0);
    ASSERT_EQ(runAdmin({"create", db}).exitCode, 0);
    // The rights go to the group, and clerk has them by being a member.
    ASSERT_EQ(runAdmin({"grant", db, "Clerks", "open,read"}).exitCode, 0);

    const QStringList query = {"query", db, "SELECT Count(*) AS N FROM TruckLines", "--workgroup", workgroup,
                               "--user", "clerk"};
    const Result signedIn = runAdmin(query, "s3cret, really\n");
    EXPECT_EQ(signedIn.exitCode, 0) << signedIn.err.toStdString();
    EXPECT_EQ(signedIn.out, "N\r\n0\r\n");
    // A lone line end is an empty password, which is wrong for clerk now that passwd has set one.
    EXPECT_TRUE(runAdmin(query, "\n").err.startsWith("Error 3029 - "));
    // An account without rights may not open a database that has rights.
    ASSERT_EQ(runAdmin({"add-user", workgroup, "temp"}).exitCode, 0);
    // The account temp was given no password, so the empty line signs it in. Getting 3033 instead
    // of 3029 shows that the sign-in passed and the rights were what failed.
    EXPECT_TRUE(runAdmin({"query", db, "SELECT 1 AS One", "--workgroup", workgroup, "--user", "temp"}, "\n")
                    .err.startsWith("Error 3033 - "));
}

// Text written to a date, number or Yes/No column is either converted or refused with the whole
// statement. The first half compares the full table after each refusal, and the second half reads
// back the values that were converted.
TEST(AdminTool, QueryConvertsWrittenValuesToTheirColumnsOrRefusesThemChangingNothing)
{
    TempFolder folder;
    const QString db = folder.file("shipments.db");
    ASSERT_EQ(runAdmin({"create", db, "--shipments", "20"}).exitCode, 0);
    const auto query = [&](const QString& statement, const QStringList& more = {}) {
        return runAdmin(QStringList{"query", db, statement} + more);
    };
    const QString everything = QStringLiteral("SELECT * FROM Shipments ORDER BY ShipmentID");
    // The whole table as CSV, against which each refused statement is compared.
    const QString before = query(everything).out;
    // The first statement mixes values that convert, the date and Late, with others that do not,
    // so a partly applied update would show. The last one fails on rows it selects itself, by
    // putting customer names into Quantity.
    for (const char* refused : {
             "UPDATE Shipments SET ReqShipDate='12/18/2026', Late=1, OKToShip='abc', Quantity='many' WHERE ShipmentID=1",
             "UPDATE Shipments SET Quantity = 'many' WHERE ShipmentID = 1",
             "UPDATE Shipments SET OKToShip = 'abc'",
             "UPDATE Shipments SET Customer = 'W' & Space(300) WHERE ShipmentID = 1",
             "INSERT INTO Shipments (Customer, ReqShipDate) VALUES ('New', 'someday')",
             "INSERT INTO Shipments (Customer, Quantity) SELECT Customer, Customer FROM Shipments",
         }) {
        const Result result = query(QString::fromLatin1(refused));
        EXPECT_EQ(result.exitCode, 1) << refused;
        // Either number will do in this loop: 3421 for a value that does not convert, 3163 for a
        // text that is too long.
        EXPECT_TRUE(result.err.startsWith("Error 3421 - ") || result.err.startsWith("Error 3163 - "))
            << refused << ": " << result.err.toStdString();
        EXPECT_EQ(query(everything).out, before) << refused;
    }
    // Ties the long text to its own number, since the loop accepts both. 'W' and 300 blanks make
    // 301 characters.
    EXPECT_TRUE(query("UPDATE Shipments SET Customer = 'W' & Space(300) WHERE ShipmentID = 1").err.startsWith("Error 3163 - "));

    // Three conversions in one statement: a US-style date text, 1 for Yes, and the text '12' for a
    // number.
    EXPECT_EQ(query("UPDATE Shipments SET ReqShipDate = '12/18/2026', Late = 1, Quantity = '12' WHERE ShipmentID = 1").out,
              "1 rows changed.\n");
    // The conditions use a date literal and Yes, so the row is found just when the values were
    // stored as a date and a Yes/No value rather than as the text that was written.
    EXPECT_EQ(query("SELECT ShipmentID, Quantity FROM Shipments WHERE ReqShipDate = #12/18/2026# AND Late = Yes AND ShipmentID = 1").out,
              "ShipmentID,Quantity\r\n1,12\r\n");
    // The parameter arrives as text and is converted for its column, month first: 9/6/2026 is read
    // back as 2026-09-06.
    EXPECT_EQ(query("UPDATE Shipments SET ReqShipDate = [D] WHERE ShipmentID = 3", {"--param", "D=9/6/2026"}).out,
              "1 rows changed.\n");
    EXPECT_EQ(query("SELECT ReqShipDate FROM Shipments WHERE ShipmentID = 3 AND ReqShipDate = #9/6/2026#").out,
              "ReqShipDate\r\n2026-09-06\r\n");
    // Names the customer alone, so the Yes/No columns must fill from their defaults: No for Late
    // and Canceled, Yes for OKToShip.
    EXPECT_EQ(query("INSERT INTO Shipments (Customer) VALUES ('New')").out, "1 rows changed.\n");
    EXPECT_EQ(query("SELECT Late, Canceled, OKToShip FROM Shipments WHERE Customer = 'New'").out,
              "Late,Canceled,OKToShip\r\nNo,No,Yes\r\n");
}

// Makes the older file with SQLite directly, because its Yes/No columns need to lack the defaults
// that upgrade is to supply. Row 7 has nothing in them and row 8 has a value in each, so the test
// sees both what is filled in and what must be left alone.
TEST(AdminTool, UpgradeGivesAnOlderFileTheDefaultsAndKeepsItsRows)
{
    TempFolder folder;
    const QString db = folder.file("older.db");
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "CREATE TABLE \"Shipments\" (\"ShipmentID\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "\"Customer\" TEXT(255) COLLATE NOCASE, \"Late\" BOOLEAN, \"Canceled\" BOOLEAN, \"OKToShip\" BOOLEAN);"
                               "INSERT INTO Shipments VALUES (7, 'Acme', NULL, NULL, NULL);"
                               "INSERT INTO Shipments VALUES (8, 'Bolt', 1, 0, 0);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed before the tool runs, so that no connection of the test stands in the way of the
        // upgrade.
        sqlite3_close(raw);
    }
    const Result upgraded = runAdmin({"upgrade", db});
    EXPECT_EQ(upgraded.exitCode, 0) << upgraded.err.toStdString();
    // The three are the empty columns of row 7; row 8 has none.
    EXPECT_TRUE(upgraded.out.contains("3 empty Yes/No values")) << upgraded.out.toStdString();
    // The empty OKToShip of row 7 becomes Yes, its default, while the 0 in row 8 stays No. Filling
    // must tell an empty value from a No.
    EXPECT_EQ(runAdmin({"query", db, "SELECT ShipmentID, Late, Canceled, OKToShip FROM Shipments ORDER BY ShipmentID"}).out,
              "ShipmentID,Late,Canceled,OKToShip\r\n7,No,No,Yes\r\n8,Yes,No,No\r\n");
    // Row 8 stored Late as a plain 1, and a comparison with Yes still has to find it.
    EXPECT_EQ(runAdmin({"query", db, "SELECT Count(*) AS N FROM Shipments WHERE Late = Yes"}).out, "N\r\n1\r\n");
}

// One demo folder for the tests that use it: they read it, and change only comments.
class AdminDemo : public testing::Test {
protected:
    // googletest calls this once before the first test of the suite, so the tests share a single
    // demo of 200 shipments. Several of them expect exactly that count, so no test here may add or
    // delete shipments.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempFolder>();
        const Result demo = runAdmin({"demo", folder->path(), "--shipments", "200"});
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    }
    // Deletes the folder when the suite ends instead of leaving it to the destruction of static
    // objects at program exit.
    static void TearDownTestSuite() { folder.reset(); }

    static QString database() { return folder->file("shipments.db"); }
    static QString workgroup() { return folder->file("workgroup.db"); }

    // The arguments begin with the statement or the name of a saved query, and its parameters may
    // follow. The password is passed as a line on standard input, as the tool expects it.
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

// The statement has no condition, so if the right were not checked it would alter all 200 rows.
TEST_F(AdminDemo, SalesMayNotChangeRows)
{
    const Result result = queryAs("sales", "sales", {"UPDATE Shipments SET Comments = 'sold'"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.startsWith("Error 3033 - ")) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
}

// The visitor gives the right password. The refusal is 3033 and not 3029, so the account is known
// and what it lacks is the right to open the file.
TEST_F(AdminDemo, VisitorMayNotOpenTheDatabase)
{
    const Result result = queryAs("visitor", "visitor", {"SELECT Count(*) AS N FROM Shipments"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.startsWith("Error 3033 - ")) << result.err.toStdString();
}

// The password given is a valid one, but it belongs to the account sales.
TEST_F(AdminDemo, WrongPasswordIsRefused)
{
    const Result result = queryAs("shipping", "sales", {"SELECT Count(*) AS N FROM Shipments"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.startsWith("Error 3029 - ")) << result.err.toStdString();
}

// The condition picks shipments 1 to 3, which is where the reported count of 3 comes from. The
// text for [Note] comes in through --param.
TEST_F(AdminDemo, ShippingChangesRowsAndIsToldHowMany)
{
    const Result result = queryAs("shipping", "shipping",
                                  {"UPDATE Shipments SET Comments = [Note] WHERE ShipmentID <= 3", "--param", "Note=Checked"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "3 rows changed.\n");
}

// Shows the three cases of CSV quoting: the company name is quoted for its comma, the second value
// for its quotation marks, which are also doubled, and the plain one is left bare.
TEST_F(AdminDemo, PrintsRowsAsCsvQuotingWhatNeedsIt)
{
    const Result result = queryAs("shipping", "shipping",
                                  {"SELECT CompanyName, 'say \"hi\"' AS Quoted, 'plain' AS Plain FROM CompanyInfo"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "CompanyName,Quoted,Plain\r\n\"Orvanta Manufacturing, Inc.\",\"say \"\"hi\"\"\",plain\r\n");
}

TEST_F(AdminDemo, WritesNulCharactersEscaped)
{
    const Result result = queryAs("sales", "sales", {"SELECT 'a' & Chr(0) & 'b' AS Plain, Chr(0) & ',' AS Quoted"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // A NUL prints as a backslash and a zero, so 'a', NUL, 'b' comes out as the four characters
    // a\0b. The second value is quoted because of its comma; the NUL alone asks for no quotes.
    EXPECT_EQ(result.out, "Plain,Quoted\r\na\\0b,\"\\0,\"\r\n");
    // Searched as a QChar, because a C string literal holding a NUL would end before it.
    EXPECT_FALSE(result.out.contains(QChar(u'\0')));
}

TEST_F(AdminDemo, RunsSavedQueriesByNameWithParameters)
{
    const Result result = queryAs("sales", "sales",
                                  {"Select Current Shipments Query", "--param",
                                   "ThatDate=" + QDate::currentDate().toString("M/d/yyyy")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith("ShipmentID,WorkOrder,Customer,CustomerPO,JobNum,")) << result.out.left(200).toStdString();
    // The header line accounts for one line end, so more than two means at least two rows.
    EXPECT_GT(result.out.count("\r\n"), 2);
}

// A sample of the dialect's answers as the tool prints them: a value, or the error number.
TEST_F(AdminDemo, AnswersAsTheDialectDoes)
{
    // An expectation that begins with "Error " is compared with the start of standard error, any
    // other with the whole output. The first two results are beyond 32 bits: 2147483647 * 1000,
    // and the 40177 days from 1990 to 2100 times 86400 seconds, which is 3471292800. True prints
    // as -1, the text '1' added to a date counts as one day, and the second section of a format
    // applies to negative numbers.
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
    // The two counts are compared with each other and not with a fixed number, so the test does
    // not depend on how many demo shipments fall after that date.
    const Result asDate = queryAs("sales", "sales", {"SELECT Count(*) AS n FROM Shipments WHERE ReqShipDate >= #12/1/2026#"});
    EXPECT_EQ(asText.exitCode, 0) << asText.err.toStdString();
    EXPECT_EQ(asText.out, asDate.out);
}

TEST_F(AdminDemo, PointsTheSharedOptionsAtItsFolder)
{
    // Reads in this process what the demo command stored from another one, so both must use the
    // same settings. Another demo run between the suite's set-up and this test would point the
    // options elsewhere. By default googletest runs the tests of a suite together, which keeps the
    // demos of the AdminTool suite out of the way.
    CKelvaneOptions options;
    EXPECT_EQ(options.DatabaseName(), database());
    EXPECT_EQ(options.SystemDatabase(), workgroup());
    EXPECT_EQ(options.AdminUserName(), "Admin");
    EXPECT_EQ(options.AdminUserPwd(), "");
}

TEST_F(AdminDemo, SetsUpTheAccountReportsLogOnWith)
{
    EXPECT_EQ(settings::ReadReportUser(), "reports");
    // The password is not known to the test, so its length is checked here and its correctness by
    // the sign-in below.
    EXPECT_EQ(settings::ReadReportPassword().size(), 7);
    engine::DBEngine engine;
    engine.setSystemDB(workgroup());
    // Signing in to the demo's workgroup with the stored name and password shows that the two
    // places agree.
    EXPECT_NO_THROW(engine.CreateWorkspace("report", settings::ReadReportUser(), settings::ReadReportPassword())->Close());
}

TEST_F(AdminDemo, RefusesToRunAgainWithoutForce)
{
    // The bytes are compared because an error message alone would not prove that the existing
    // database was left as it was.
    const QByteArray before = readFile(database());
    const Result result = runAdmin({"demo", folder->path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("--force")) << result.err.toStdString();
    EXPECT_EQ(readFile(database()), before);
}

// Takes the report through four runs: a wrong password, a first success, a refusal because the
// file exists, and a forced replacement. The expected figures are queried from the demo itself
// instead of being written down here.
TEST_F(AdminDemo, WritesTheLateShipmentsWorkbookSignedInAndNeverOverwritesWithoutForce)
{
    TempFolder out;
    const QString book = out.file("late.xlsx");
    // Extra arguments go after the fixed ones, so a caller can repeat an option.
    const auto run = [&](const QString& password, const QStringList& more = {}) {
        return runAdmin(QStringList{"late-shipments", database(), "--from", "2020-01-01", "--to", "2035-12-31", "--out",
                                    book, "--workgroup", workgroup(), "--user", "sales"} + more,
                        password.toUtf8() + '\n');
    };
    const Result refused = run("wrong");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith("Error 3029 - ")) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(book));

    const Result written = run("sales");
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    const QJsonObject cells = readWorkbook(book)["cells"].toObject();
    EXPECT_EQ(cells["A2"]["value"].toString(), "Late Shipments Report");
    // Counts the different ship dates of shipments that are not canceled. The second line of the
    // CSV holds the number, and value(1) gives an empty text, hence 0, if the query printed no
    // such line. The query names no period, so it matches the report just as long as the demo's
    // dates lie between 2020 and 2035.
    const int days = queryAs("shipping", "shipping", {"SELECT Count(*) AS N FROM (SELECT DISTINCT ReqShipDate FROM "
                                                      "Shipments WHERE Canceled = No AND ReqShipDate Is Not Null)"})
                         .out.split("\r\n").value(1).toInt();
    // The place of the totals row moves with the number of dates: 30 different dates put it in row
    // 38.
    const QString totals = QString::number(8 + days);
    EXPECT_EQ(cells["A" + totals]["value"].toString(), "Totals");
    const int scheduled = queryAs("shipping", "shipping", {"SELECT Count(*) AS N FROM Shipments WHERE Canceled = No"
                                                           " AND ReqShipDate Is Not Null"})
                              .out.split("\r\n").value(1).toInt();
    // The total must equal the shipments counted by the query above, which leaves out canceled
    // ones and those without a date.
    EXPECT_EQ(cells["B" + totals]["cached"].toInt(), scheduled);

    const QByteArray before = readFile(book);
    const Result again = run("sales");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("--force")) << again.err.toStdString();
    EXPECT_EQ(readFile(book), before);
    // Names --to a second time, with a period of two days, so that the forced workbook has other
    // content than the first.
    EXPECT_EQ(run("sales", {"--force", "--to", "2020-01-02"}).exitCode, 0);
    EXPECT_NE(readFile(book), before);
    // Hidden files are listed as well, so a temporary file left by any of the four runs would be
    // found.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"late.xlsx"});
}

// Runs each statement in a database without rights while its IN clause points at the demo's
// database. What decides has to be the rights kept in the file that is reached, or anyone could
// get round them by starting from a database of their own.
TEST(AdminTool, AFileReachedThroughInKeepsItsOwnRights)
{
    TempFolder folder;
    ASSERT_EQ(runAdmin({"demo", folder.path(), "--shipments", "5"}).exitCode, 0);
    const QString shipments = folder.file("shipments.db");
    const QString workgroup = folder.file("workgroup.db");
    const QString own = folder.file("own.db");   // a database of one's own, without rights
    ASSERT_EQ(runAdmin({"create", own}).exitCode, 0);
    auto runAs = [&](const QString& user, const QString& statement) {
        // Admin has an empty password in the demo; the other accounts use their name.
        return runAdmin({"query", own, statement, "--workgroup", workgroup, "--user", user},
                        (user == "Admin" ? QByteArray() : user.toUtf8()) + '\n');
    };
    const QString in = QStringLiteral(" IN '%1'").arg(shipments);
    // The order is fixed by the flags in the cases below. The statements add a row, make a table,
    // and write to two tables that are not the shipping data itself: SQLite's sequence table and
    // the table of rights.
    const QStringList statements = {
        "INSERT INTO Shipments" + in + " (Customer, Quantity) VALUES ('x', 1)",
        "SELECT 1 AS x INTO Planted" + in,
        "INSERT INTO sqlite_sequence" + in + " (name, seq) VALUES ('Shipments', 99999)",
        "INSERT INTO tv_rights" + in + " (account, object, rights) VALUES ('visitor', '', 63)",
    };
    struct Case {
        QString user;
        // Must hold as many flags as there are statements, because the loop indexes it by the
        // statement's number.
        QList<bool> allowed;   // per statement above
    };
    // Admin is refused like the visitor, so the name by itself carries no rights in this file. For
    // shipping just the last statement, into tv_rights, is refused; the one into sqlite_sequence
    // goes through.
    const Case cases[] = {
        {"visitor", {false, false, false, false}},
        {"Admin", {false, false, false, false}},
        {"sales", {false, false, false, false}},
        // Full rights in the file, Administer included; the engine's own tables stay closed.
        {"shipping", {true, true, true, false}},
    };
    for (const Case& c : cases) {
        for (qsizetype i = 0; i < statements.size(); ++i) {
            // Taken anew before each statement, because the ones that shipping is allowed do
            // change the file.
            const QByteArray before = checksum(shipments);
            const Result result = runAs(c.user, statements[i]);
            const std::string what = (c.user + ": " + statements[i]).toStdString();
            if (c.allowed[i]) {
                EXPECT_EQ(result.exitCode, 0) << what << "\n" << result.err.toStdString();
                // The SELECT INTO also reports one row, the single row it copied into the new
                // table.
                EXPECT_EQ(result.out, "1 rows changed.\n") << what;
            } else {
                EXPECT_EQ(result.exitCode, 1) << what;
                EXPECT_TRUE(result.err.startsWith("Error 3033 - ")) << what << "\n" << result.err.toStdString();
                EXPECT_EQ(checksum(shipments), before) << what << ": the file changed";
            }
        }
    }
    // Read from the demo's database directly, which shows that the table was made there and not in
    // the database the statement ran in.
    const Result planted = runAdmin({"query", shipments, "SELECT x FROM Planted", "--workgroup", workgroup, "--user", "shipping"},
                                    "shipping\n");
    EXPECT_EQ(planted.out, "x\r\n1\r\n") << planted.err.toStdString();
}

// The target of the SELECT INTO is the very file the query has open. SQLite allows one writer at a
// time, so a second connection to it could be locked out by the first; the tool has to notice that
// both are the same file.
TEST(AdminTool, SelectIntoTheFileItselfWritesThroughItsOwnConnection)
{
    TempFolder folder;
    ASSERT_EQ(runAdmin({"demo", folder.path(), "--shipments", "5"}).exitCode, 0);
    const QString shipments = folder.file("shipments.db");
    const QStringList signIn = {"--workgroup", folder.file("workgroup.db"), "--user", "shipping"};
    // Both spellings of the file: as given and through a link to its folder.
    ASSERT_TRUE(QFile::link(folder.path(), folder.file("link")));
    // The text of this path differs from the first one though it leads to the same file, so
    // comparing the two names would not be enough.
    const QString viaLink = folder.file("link/shipments.db");
    // Both copies land in one database and therefore need different names.
    const QStringList copies = {"CopyA", "CopyB"};
    const QStringList targets = {shipments, viaLink};
    for (int i = 0; i < 2; ++i) {
        const Result result = runAdmin(QStringList{"query", shipments,
                                                   QStringLiteral("SELECT Customer INTO %1 IN '%2' FROM Shipments").arg(copies[i], targets[i])}
                                           + signIn,
                                       "shipping\n");
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, "5 rows changed.\n");
    }
    // CopyB was written through the link and is read here through the plain path.
    EXPECT_EQ(runAdmin(QStringList{"query", shipments, "SELECT Count(*) AS N FROM CopyB"} + signIn, "shipping\n").out,
              "N\r\n5\r\n");
}

// Separates two kinds of permission: the rights of the database account and what the system lets
// the process do in the folder. The same folder is tried with a write-ahead log, with a rollback
// journal, and at last with leave to write in it.
TEST(AdminTool, AFolderAnAccountMayOnlyReadIsReadAndNeverChanged)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "runs the tool as nobody, which needs root";
    TempFolder folder;
    ASSERT_EQ(runAdmin({"demo", folder.path(), "--shipments", "5"}).exitCode, 0);
    const QString db = folder.file("shipments.db");
    const QString workgroup = folder.file("workgroup.db");
    // nobody may read everything, write the database file itself, but not make files in the folder.
    ASSERT_TRUE(QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
    ASSERT_TRUE(QFile::setPermissions(workgroup, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    // For a folder, the execute bit allows entering it and the write bit allows making files in
    // it. Leaving out WriteOther is what stops nobody from creating a journal or log there.
    const auto readOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder.path(), readOnlyFolder));
    // The user named here is the database account. The process runs as the system's nobody in each
    // call, which is what the last argument asks for.
    auto runAs = [&](const char* user, const QString& statement) {
        return runAdmin({"query", db, statement, "--workgroup", workgroup, "--user", user}, QByteArray(user) + '\n', true);
    };
    const QString read = QStringLiteral("SELECT Count(*) AS N FROM Shipments");
    const QString write = QStringLiteral("UPDATE Shipments SET Comments = 'x'");

    // A write-ahead log cannot be read there: a clear refusal that says how to mend it.
    QByteArray before = checksum(db);
    // In write-ahead mode SQLite needs a shared-memory file beside the database even for reading,
    // and nobody cannot create one here. So shipping fails just as sales does, although it has
    // full rights in the database.
    for (const char* user : {"sales", "shipping"}) {
        const Result refused = runAs(user, read);
        EXPECT_EQ(refused.exitCode, 1) << user;
        EXPECT_TRUE(refused.err.startsWith("Error 3027 - ")) << user << ": " << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(folder.path())) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains("tarvelo-admin journal")) << refused.err.toStdString();
        EXPECT_EQ(checksum(db), before) << user;
    }

    // Kept as a rollback journal, the folder's readers read it; a writer is told why it may not write.
    const Result converted = runAdmin({"journal", db, "rollback"});
    // This run is made as root, who may write in the folder.
    ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    EXPECT_FALSE(QFile::exists(db + "-wal"));
    // The conversion rewrote part of the file, so the earlier checksum no longer serves.
    before = checksum(db);
    for (const char* user : {"sales", "shipping"}) {
        const Result rows = runAs(user, read);
        EXPECT_EQ(rows.exitCode, 0) << user << ": " << rows.err.toStdString();
        EXPECT_EQ(rows.out, "N\r\n5\r\n") << user;
        EXPECT_EQ(checksum(db), before) << user;
    }
    // The account has the right to change rows and nobody may write the file itself, yet a
    // rollback journal has to be created beside it. The folder is therefore the obstacle, and the
    // messages checked below must name it.
    const Result refused = runAs("shipping", write);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Error 3027 - The database '%1' is open read-only: this account may not "
                                                    "write in its folder '%2'.").arg(db, folder.path())))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("The database folder '%1' is read-only for this account").arg(folder.path())))
        << refused.err.toStdString();
    EXPECT_EQ(checksum(db), before);

    // Where it may write, the writer's open keeps the journal the administrator chose.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), readOnlyFolder | QFile::WriteOther));
    // With write permission on the folder the journal can be made, and the statement that was
    // refused above changes all five rows.
    EXPECT_EQ(runAs("shipping", write).out, "5 rows changed.\n");
    EXPECT_EQ(runAs("sales", read).out, "N\r\n5\r\n");
    EXPECT_EQ(runAdmin({"journal", db, "wal"}).out, db + " now keeps a write-ahead log.\n");
    // An unknown kind of journal counts as a bad argument, hence 2.
    EXPECT_EQ(runAdmin({"journal", db, "sideways"}).exitCode, 2);
}

// Takes the read permission from one file at a time and expects the message to name that file,
// whether it is the workgroup or the database.
TEST(AdminTool, AFileTheAccountMayNotReadIsSaidSo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "runs the tool as nobody, which needs root";
    TempFolder folder;
    ASSERT_EQ(runAdmin({"demo", folder.path(), "--shipments", "5"}).exitCode, 0);
    const QString db = folder.file("shipments.db");
    const QString workgroup = folder.file("workgroup.db");
    // Lets nobody list and enter the folder, so that a refusal can come from the file alone.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadOther | QFile::ExeOther));
    const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther;
    for (const QString& unreadable : {workgroup, db}) {
        // Both files are made readable at the start of each round, which undoes the round before
        // and leaves a single file closed.
        ASSERT_TRUE(QFile::setPermissions(db, readable));
        ASSERT_TRUE(QFile::setPermissions(workgroup, readable));
        // No permission at all, not even for the owner. The test still reads the file for its
        // checksum because it runs as root.
        ASSERT_TRUE(QFile::setPermissions(unreadable, QFile::Permissions()));
        const QByteArray before = checksum(unreadable);
        const Result refused = runAdmin({"query", db, "SELECT Count(*) AS N FROM Shipments", "--workgroup", workgroup,
                                         "--user", "sales"},
                                        "sales\n", true);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.err.startsWith("Error 3051 - ")) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(unreadable)) << refused.err.toStdString();
        EXPECT_EQ(checksum(unreadable), before);
    }
}

// Both accounts sign in with valid passwords, so the refusal of sales is about the right to change
// the design. The database is the suite's shared one, and the tests that use it still need their
// rows after the upgrade.
TEST_F(AdminDemo, UpgradeSignsInAndNeedsTheRightToChangeTheDesign)
{
    const auto upgradeAs = [](const QString& user) {
        return runAdmin({"upgrade", database(), "--workgroup", workgroup(), "--user", user}, user.toUtf8() + '\n');
    };
    const Result refused = upgradeAs("sales");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith("Error 3033 - ")) << refused.err.toStdString();
    const Result upgraded = upgradeAs("shipping");
    EXPECT_EQ(upgraded.exitCode, 0) << upgraded.err.toStdString();
    // The number follows from the tables the demo creates, so a change to those can change it.
    EXPECT_TRUE(upgraded.out.contains("7 tables rebuilt")) << upgraded.out.toStdString();
    // Rebuilding a table must carry its rows over.
    EXPECT_EQ(queryAs("sales", "sales", {"SELECT Count(*) AS N FROM Shipments"}).out, "N\r\n200\r\n");
}

namespace {

// Prints a report from a small database made here, reads the PDF back as text, and then goes
// through the ways the command can fail.
TEST(AdminPrint, PrintsADefinitionToPdfAndFailsClearly)
{
    TempFolder folder;
    const QString db = folder.file("cache.db");
    {
        engine::DBEngine engine;
        auto database = engine.CreateDatabase(db);
        // The table and its columns carry the names the report definition is run against; the
        // blank in Job Description is why that name stands in brackets.
        database->Execute("CREATE TABLE Report (PONumber TEXT(255), PODate DATETIME, JobNum TEXT(255),"
                          " [Job Description] TEXT(255), Quantity LONG, ReqShipDate DATETIME)");
        database->Execute("INSERT INTO Report VALUES ('PO-77', #6/1/2026#, '21013', 'Filter Cap', 120, #6/20/2026#)");
        database->Execute("INSERT INTO Report VALUES ('PO-78', #6/2/2026#, '21014', 'Lens Cap', 30, #6/21/2026#)");
        // Closed before the tool, a separate process, opens the file.
        database->Close();
    }
    const QString definition = QStringLiteral(TARVELO_RESOURCES) + "/daily virirezuzo report.rpt";
    const QString pdf = folder.file("schedule.pdf");
    const Result printed = runAdmin({"print", definition, "--db", db, "--pdf", pdf});
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    QProcess text;
    // The "-" sends the text to standard output, and -layout keeps what stands on one line of the
    // page together, which the search for the total relies on.
    text.start("pdftotext", {"-layout", pdf, "-"});
    text.waitForFinished();
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("PO-77") && out.contains("PO-78") && out.contains("Filter Cap")) << out.toStdString();
    // The two rows hold 120 and 30, so the report has to add them up to 150.
    EXPECT_TRUE(out.contains(QRegularExpression(R"(Total quantity:\s+150)"))) << out.toStdString();

    struct Case {
        QStringList arguments;
        int exitCode;
        QString message;
    };
    // Shared by the failing cases as the output path. It must not exist after any of them, so a
    // failed print leaves no partial PDF.
    const QString gone = folder.file("gone.pdf");
    // The first four fail during the work and carry an error number; the last two lack a required
    // option. A --formula without a value belongs to the first group, unlike a --param without
    // one, which the query command answers with 2.
    const Case cases[] = {
        {{"print", folder.file("none.rpt"), "--db", db, "--pdf", gone}, 1, "Error 20501 - "},
        {{"print", definition, "--db", folder.file("nothing/here.db"), "--pdf", gone}, 1, "Error 20509 - "},
        {{"print", definition, "--db", db, "--formula", "Title", "--pdf", gone}, 1, "Error 20507 - "},
        {{"print", definition, "--db", db, "--printer", "NoSuchQueue"}, 1, "Error 20510 - "},
        {{"print", definition, "--db", db}, 2, "either --pdf"},
        {{"print", definition, "--pdf", gone}, 2, "--db"},
    };
    for (const Case& c : cases) {
        const Result result = runAdmin(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(gone));
    }
}

// The password may show up neither in the output nor in a settings file, and still has to come
// back unchanged when it is read through the settings functions.
TEST(AdminPrint, TheReportPasswordComesFromStandardInputAndIsStoredSealed)
{
    const Result result = runAdmin({"report-password", "--user", "reports"}, "letmein\n");
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_FALSE(result.out.contains("letmein"));
    // The line end that was sent with the password is not part of it.
    EXPECT_EQ(settings::ReadReportPassword(), "letmein");
    EXPECT_EQ(settings::ReadReportUser(), "reports");
    // Not in the clear in any settings file.
    QDirIterator files(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files, QDirIterator::Subdirectories);
    // Each file is searched as raw bytes, whatever its format, through all the folders below the
    // configuration folder.
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("letmein")) << file.fileName().toStdString();
    }
    // Input that ends at once gives no password, which counts as wrong use and not as a wish for
    // an empty one.
    EXPECT_EQ(runAdmin({"report-password"}, QByteArray()).exitCode, 2) << "no password on standard input";
}

} // namespace
