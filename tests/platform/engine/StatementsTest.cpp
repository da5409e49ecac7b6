/*
 * Runs statements of the engine's SQL dialect against the shipments database and checks the rows,
 * column types and error codes that come out. The statements go in as text through Execute,
 * OpenRecordset or a saved query, and the results are read back through record sets. Covered are
 * SELECT INTO another file, crosstabs, the dialect's quoting and wildcards, and statements nested
 * too deeply to run.
 */
#include "EngineErrors.h"
#include "ShipmentFixture.h"

#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Paths.h"

#include <QDir>
#include <QFile>

using namespace engine;

class StatementsTest : public ShipmentFixture {};

TEST_F(StatementsTest, SelectIntoWritesATableIntoAnotherFile)
{
    // The two shipments differ in customer but share job and date, so the customer condition alone
    // must bring the result down to one row.
    addShipment(QStringLiteral("Virirezuzo"), QStringLiteral("J-100"), 40, QStringLiteral("12/20/2026"));
    addShipment(QStringLiteral("Other"), QStringLiteral("J-100"), 50, QStringLiteral("12/20/2026"));
    QDir().mkpath(runtime::MapPath(QStringLiteral("C:\\NETDATA\\KELVANE")));
    // The target lies at a mapped drive path and not in the fixture's own folder, so a file from
    // an earlier run could still hold a Report table and make the first Execute fail.
    QFile::remove(runtime::MapPath(QStringLiteral("C:\\NETDATA\\KELVANE\\REPORTS.MDB")));
    // The statement writes into a database that exists already, so an empty one is made and closed
    // first.
    dbEngine.CreateDatabase(QStringLiteral("C:\\NETDATA\\KELVANE\\REPORTS.MDB"))->Close();
    // The path after IN is written in lower case while the file was created in upper case. Both
    // have to lead to the same file.
    db->CreateQueryDef(QStringLiteral("Schedule"), QStringLiteral(
        "PARAMETERS LowDate DateTime, HighDate DateTime; "
        "SELECT Shipments.JobNum, [Job Lookup Table].[Job Description], Shipments.Quantity, Shipments.ReqShipDate "
        "INTO Report IN 'c:\\netdata\\kelvane\\reports.mdb' "
        "FROM Shipments LEFT JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number] "
        "WHERE Shipments.Customer = 'Virirezuzo' AND Shipments.ReqShipDate BETWEEN [LowDate] AND [HighDate]"));
    auto query = db->QueryDefs(QStringLiteral("Schedule"));
    // The limits are given as text and take the DateTime type declared under PARAMETERS. The
    // shipment's 12/20 lies between 12/1 and 12/31.
    query->Parameters(QStringLiteral("LowDate")).setValue(QStringLiteral("12/1/2026"));
    query->Parameters(QStringLiteral("HighDate")).setValue(QStringLiteral("12/31/2026"));
    query->Execute();
    EXPECT_EQ(query->RecordsAffected(), 1);
    // The first run made Report, and a second run reports that instead of replacing the table.
    EXPECT_EQ(engineErrorOf([&] { query->Execute(); }), err::TableExists);

    auto cache = dbEngine.OpenDatabase(QStringLiteral("C:\\NETDATA\\KELVANE\\REPORTS.MDB"));
    auto report = cache->OpenRecordset(QStringLiteral("Report"));
    ASSERT_EQ(report->RecordCount(), 1);
    EXPECT_EQ(report->Fields(QStringLiteral("Job Description")).Value().toString(), QStringLiteral("Bracket"));
    // The new table takes its column types from the source fields, so a date arrives as a date and
    // not as text.
    EXPECT_EQ(report->Fields(QStringLiteral("Quantity")).Type(), dbLong);
    EXPECT_EQ(report->Fields(QStringLiteral("ReqShipDate")).Type(), dbDate);
}

TEST_F(StatementsTest, CrosstabGivesOneColumnPerPivotValueWithNullsFirst)
{
    db->Execute(QStringLiteral("CREATE TABLE Reasons (LateReasonID COUNTER PRIMARY KEY, LateReasonDescription TEXT(255))"));
    db->Execute(QStringLiteral("INSERT INTO Reasons (LateReasonDescription) VALUES ('Material')"));
    db->Execute(QStringLiteral("INSERT INTO Reasons (LateReasonDescription) VALUES ('Tooling')"));
    const qint64 a = addShipment(QStringLiteral("A"), QStringLiteral("J-100"), 1, QStringLiteral("12/1/2026"), true);
    // This shipment gets no reason. The LEFT JOIN keeps it with a Null description, which becomes
    // the column named <>.
    addShipment(QStringLiteral("B"), QStringLiteral("J-100"), 1, QStringLiteral("12/1/2026"), true);
    const qint64 c = addShipment(QStringLiteral("C"), QStringLiteral("J-100"), 1, QStringLiteral("12/2/2026"), true);
    db->Execute(QStringLiteral("UPDATE Shipments SET LateReasonID = 2 WHERE ShipmentID = %1").arg(a));
    db->Execute(QStringLiteral("UPDATE Shipments SET LateReasonID = 1 WHERE ShipmentID = %1").arg(c));
    auto rs = db->OpenRecordset(QStringLiteral(
        "TRANSFORM Count(Shipments.ShipmentID) AS N "
        "SELECT Shipments.ReqShipDate AS Day, Count(Shipments.ShipmentID) AS Scheduled "
        "FROM Shipments LEFT JOIN Reasons ON Shipments.LateReasonID = Reasons.LateReasonID "
        "GROUP BY Shipments.ReqShipDate ORDER BY Shipments.ReqShipDate "
        "PIVOT Reasons.LateReasonDescription"));
    QStringList names;
    for (const Field& f : rs->FieldList())
        names << f.Name();
    // The row headings come first, then the pivot values in order with Null ahead of the names.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Day"), QStringLiteral("Scheduled"), QStringLiteral("<>"),
                                  QStringLiteral("Material"), QStringLiteral("Tooling")}));
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields(QStringLiteral("Day")).Value().toDateTime().date(), QDate(2026, 12, 1));
    // The first day has A and B, so Scheduled is 2. A has reason 2, Tooling, and B has none, which
    // gives 1 under Tooling and 1 under <>. Material belongs to C on the second day, so it reads
    // as 0 here.
    EXPECT_EQ(rs->Fields(QStringLiteral("Scheduled")).Value().toInt(), 2);
    EXPECT_EQ(rs->Fields(QStringLiteral("<>")).Value().toInt(), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("Tooling")).Value().toInt(), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("Material")).Value().toInt(), 0);
}

// A heading's column has its aggregate's type from the first row on, read as a stream or
// as a copy, though the heading has no rows on the first day: Null there, a number after.
TEST_F(StatementsTest, CrosstabColumnsHaveTheirAggregatesTypeWhenTheFirstRowIsNull)
{
    addShipment(QStringLiteral("A"), QStringLiteral("J-100"), 2, QStringLiteral("12/1/2026"));
    addShipment(QStringLiteral("B"), QStringLiteral("J-100"), 3, QStringLiteral("12/2/2026"), true);
    struct Case {
        const char* value;
        DataType type;
        QMetaType::Type cellType;
        double a, b;   // the cells of A on the first day and of B on the second
        bool noRowsIsNull = true;   // a count of no rows is 0
    };
    // A has quantity 2 on the first day and B has 3 on the second. Dividing by 4 gives 0.5 and
    // 0.75 and turns the type to double, as Avg does. The IIf sum gives 0 for A, which is not
    // late, and 1 for B, which is.
    const Case cases[] = {
        {"Count(Shipments.Quantity)", dbLong, QMetaType::Int, 1, 1, false},
        {"Sum(Shipments.Quantity)", dbLong, QMetaType::Int, 2, 3},
        {"Sum(IIf(Shipments.Late, 1, 0))", dbLong, QMetaType::Int, 0, 1},
        {"Avg(Shipments.Quantity)", dbDouble, QMetaType::Double, 2, 3},
        {"Sum(Shipments.Quantity / 4)", dbDouble, QMetaType::Double, 0.5, 0.75},
        {"Max(Shipments.Quantity)", dbLong, QMetaType::Int, 2, 3},
    };
    for (const Case& c : cases) {
        // Each expression runs both ways, because a streamed result has to know its column types
        // before it has seen a row with a value.
        for (const RecordsetType type : {dbOpenForwardOnly, dbOpenSnapshot}) {
            const std::string what = std::string(c.value) + (type == dbOpenForwardOnly ? " streamed" : " copied");
            auto rs = db->OpenRecordset(QStringLiteral("TRANSFORM %1 SELECT Shipments.ReqShipDate FROM Shipments "
                                                       "GROUP BY Shipments.ReqShipDate ORDER BY Shipments.ReqShipDate "
                                                       "PIVOT Shipments.Customer").arg(QLatin1String(c.value)),
                                        type);
            // The three columns are the date and one for each of the customers A and B. The
            // assertion guards the reads by position below.
            ASSERT_EQ(rs->FieldCount(), 3) << what;
            EXPECT_EQ(rs->Fields(1).Type(), c.type) << what;
            EXPECT_EQ(rs->Fields(2).Type(), c.type) << what;
            // The first row's cells are copied before MoveNext, since a forward-only record set
            // cannot go back to them.
            const QVariant firstA = rs->Fields(1).Value(), firstB = rs->Fields(2).Value();
            rs->MoveNext();
            const QVariant secondA = rs->Fields(1).Value(), secondB = rs->Fields(2).Value();
            // B has no shipment on the first day and A none on the second, so these are the two
            // cells without rows.
            for (const QVariant& empty : {firstB, secondA}) {
                if (c.noRowsIsNull) {
                    EXPECT_TRUE(empty.isNull()) << what;
                } else {
                    EXPECT_EQ(empty.typeId(), c.cellType) << what;
                    EXPECT_EQ(empty.toInt(), 0) << what;
                }
            }
            EXPECT_EQ(firstA.typeId(), c.cellType) << what;
            EXPECT_EQ(secondB.typeId(), c.cellType) << what;
            EXPECT_DOUBLE_EQ(firstA.toDouble(), c.a) << what;
            EXPECT_DOUBLE_EQ(secondB.toDouble(), c.b) << what;
        }
    }
}

TEST_F(StatementsTest, ActionStatementsOfTheDialectChangeRows)
{
    // The name holds both kinds of quote, so the statements below have to get each through
    // unharmed.
    addShipment(QStringLiteral("O'Brien \"Parts\""), QStringLiteral("J-100"), 1, QStringLiteral("7/4/2006"));
    addShipment(QStringLiteral("Keep"), QStringLiteral("J-200"), 1);
    // Inside double quotes a doubled quote stands for one, so the literal reads: said "hi". The &
    // then joins a space and the customer to it. Keep has no date, so one row is changed.
    db->Execute(QStringLiteral("UPDATE Shipments SET Comments = \"said \"\"hi\"\"\" & ' ' & Customer WHERE ReqShipDate = #7/4/2006#"));
    EXPECT_EQ(db->RecordsAffected(), 1);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT Comments FROM Shipments WHERE Customer IN (\"O'Brien \"\"Parts\"\"\")"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("said \"hi\" O'Brien \"Parts\""));
    // The star is the wildcard and case does not count, so 'o*' matches O'Brien and leaves Keep.
    db->Execute(QStringLiteral("Delete * from Shipments WHERE Customer Like 'o*'"));
    EXPECT_EQ(db->RecordsAffected(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments")), 1);
    // A name that is no column is taken for a parameter, and as it has no value the statement is
    // refused for that.
    EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("UPDATE Shipments SET Quantity = [Nothing]")); }), err::TooFewParameters);
    EXPECT_NE(engineErrorOf([&] { db->Execute(QStringLiteral("UPDATE Shipments SET")); }), 0);
}

TEST_F(StatementsTest, StatementsTooDeepForTheEngineOrForSqliteAreTooComplex)
{
    addShipment(QStringLiteral("Virirezuzo"), QStringLiteral("J-100"), 40);
    // Joined by AND, the 7000 comparisons form one very deep expression.
    QStringList terms;
    for (int i = 1; i <= 7000; ++i)
        terms << QStringLiteral("Quantity <> %1").arg(i);
    const QString manyTerms = QStringLiteral("SELECT * FROM Shipments WHERE ") + terms.join(QStringLiteral(" AND "));
    // Read by the engine, but nested deeper than SQLite reads.
    const QString manyNots = QStringLiteral("SELECT * FROM Shipments WHERE ") + QStringLiteral("NOT ").repeated(200) + QStringLiteral("Late");
    for (const QString& statement : {manyTerms, manyNots}) {
        EXPECT_EQ(engineErrorOf([&] { db->OpenRecordset(statement, dbOpenSnapshot); }), err::QueryTooComplex);
        // The first 8 characters, SELECT and the star, are cut off and DELETE is put in their
        // place. The same condition is thus tried in an action statement too.
        EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("DELETE") + statement.mid(8)); }), err::QueryTooComplex);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments")), 1) << "nothing was deleted";
}
