// What a database does with the dialect's statements on either backend: action statements
// and their counts, SELECT ... INTO a table of its own or of another file, crosstabs, names
// in any case, and statements too complex to run. Rows are read back through the
// database's own connection (StatementRows.h) where no record set is the point.

#include "EngineErrors.h"
#include "ShipmentFixture.h"
#include "StatementRows.h"

#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/TableDef.h"
#include "platform/engine/Workspace.h"
#include "platform/runtime/Paths.h"

#include <QDir>
#include <QFile>

using namespace engine;

namespace {

// Three dated shipments: two for one customer on the first and third of December, one for another
// on the second. Late, Comments and the remaining columns are left out, so tests can watch their
// statements fill them.
void addShipments(Database& db)
{
    db.Execute(QStringLiteral("INSERT INTO Shipments (Customer, JobNum, Quantity, ReqShipDate) VALUES ('Acme', 'J-100', 40, #12/1/2026#)"));
    db.Execute(QStringLiteral("INSERT INTO Shipments (Customer, JobNum, Quantity, ReqShipDate) VALUES ('Orvanta', 'J-200', 3, #12/2/2026#)"));
    db.Execute(QStringLiteral("INSERT INTO Shipments (Customer, JobNum, Quantity, ReqShipDate) VALUES ('Acme', 'J-200', 25, #12/3/2026#)"));
}

} // namespace

// Runs on each backend through ShipmentCase, so one expectation has to hold for both. The helpers
// keep the schedule query together with the layout its table must get, shared by the two tests
// that write it into the same database and into another file.
class StatementsTest : public ShipmentCase {
protected:
    // The fields of a table: "name type size" each.
    static QString fieldsOf(const Database& database, const QString& table)
    {
        QStringList fields;
        // Kept in a local so that it outlives the loop: as a temporary inside the range expression
        // it could be gone before the first field is read, should FieldList return a reference.
        const TableDef definition = database.TableDefs(table);
        for (const Field& field : definition.FieldList())
            fields << QStringLiteral("%1 %2 %3").arg(field.Name()).arg(int(field.Type())).arg(field.Size());
        return fields.join(u',');
    }

    // The layout expected of the schedule's table, in the form fieldsOf gives. Text keeps the 255
    // of its source column, Twice stays a Long because it is a Long times a whole number, and
    // Shout is a Memo of size 0 because it is a concatenation rather than a column.
    static QString scheduleFields()
    {
        return QStringList{QStringLiteral("JobNum %1 255").arg(int(dbText)), QStringLiteral("Job Description %1 255").arg(int(dbText)),
                           QStringLiteral("Quantity %1 4").arg(int(dbLong)), QStringLiteral("ReqShipDate %1 8").arg(int(dbDate)),
                           QStringLiteral("Twice %1 4").arg(int(dbLong)), QStringLiteral("Shout %1 0").arg(int(dbMemo))}
            .join(u',');
    }

    // The production schedule's query, into the table `into`.
    static QString scheduleSql(const QString& into)
    {
        // Both ends of BETWEEN count: from 12/1 the query takes the shipments of 40 and 25, from
        // 12/2 just the 25. The text of `into` is pasted in as it stands, so it may carry an IN
        // clause that names another file.
        return QStringLiteral("PARAMETERS LowDate DateTime, HighDate DateTime; "
                              "SELECT Shipments.JobNum, [Job Lookup Table].[Job Description], Shipments.Quantity, Shipments.ReqShipDate, "
                              "Shipments.Quantity * 2 AS Twice, Shipments.Customer & '!' AS Shout INTO %1 "
                              "FROM Shipments LEFT JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number] "
                              "WHERE Shipments.Customer = 'Acme' AND Shipments.ReqShipDate BETWEEN [LowDate] AND [HighDate]")
            .arg(into);
    }

    // Runs the schedule for the days from `low` to the end of 2026, and again, which finds
    // its table there; the rows the first run wrote.
    static qint64 scheduleTwice(QueryDef& schedule, const QString& low)
    {
        schedule.Parameters(QStringLiteral("LowDate")).setValue(low);
        schedule.Parameters(QStringLiteral("HighDate")).setValue(QStringLiteral("12/31/2026"));
        schedule.Execute();
        // Read before the second run, which is expected to fail and need not leave the count as it
        // was.
        const qint64 written = schedule.RecordsAffected();
        EXPECT_EQ(engineErrorOf([&] { schedule.Execute(); }), err::TableExists);
        return written;
    }
};

TEST_P(StatementsTest, ActionStatementsChangeRowsAndCountThem)
{
    // The customer holds both kinds of quote: the single one is doubled inside the single-quoted
    // literal, the double ones stand as they are. The IN test further down writes the same value
    // the other way round.
    db->Execute(QStringLiteral("INSERT INTO Shipments (Customer, JobNum, Quantity, ReqShipDate) "
                               "VALUES ('O''Brien \"Parts\"', 'J-100', 40, #7/4/2006#)"));
    EXPECT_EQ(db->RecordsAffected(), 1);
    // One row per job, with its parts per box as the quantity: 50 for J-100 and 10 for J-200.
    db->Execute(QStringLiteral("INSERT INTO Shipments (Customer, JobNum, Quantity) "
                               "SELECT 'Copy ' & [Job Number], [Job Number], [Parts Per Box] FROM [Job Lookup Table]"));
    EXPECT_EQ(db->RecordsAffected(), 2);
    // Once C++ has read its escapes, the literal is a double-quoted string in which each doubled
    // quote stands for one, so the comment begins with said "hi".
    db->Execute(QStringLiteral("UPDATE Shipments SET Comments = \"said \"\"hi\"\"\" & ' ' & Customer WHERE ReqShipDate = #7/4/2006#"));
    EXPECT_EQ(db->RecordsAffected(), 1);
    // Like ignores case and * matches the rest, so both copies are doubled, 50 to 100 and 10 to
    // 20, while the 40 stays.
    db->Execute(QStringLiteral("UPDATE Shipments SET Quantity = Quantity * 2 WHERE Customer Like 'copy*'"));
    EXPECT_EQ(db->RecordsAffected(), 2);
    const QStringList written = {QStringLiteral("Copy J-100|100|Null"), QStringLiteral("Copy J-200|20|Null"),
                                 QStringLiteral("O'Brien \"Parts\"|40|said \"hi\" O'Brien \"Parts\"")};
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Customer, Quantity, Comments FROM Shipments ORDER BY Customer")), written);
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Quantity FROM Shipments WHERE Customer IN (\"O'Brien \"\"Parts\"\"\")")),
              QStringList{QStringLiteral("40")});

    // A refused statement changes nothing and says why in the file's numbers.
    const struct {
        const char* statement;
        int number;
    } refused[] = {
        {"UPDATE Shipments SET Quantity = 'lots'", err::ConversionError},
        {"UPDATE Shipments SET Quantity = [Nothing]", err::TooFewParameters},
        {"UPDATE Shipments SET", sql::syntax::InUpdate},
        {"INSERT INTO [Packaging Table] (PackageID) VALUES (1)", err::DuplicateKey},
        {"SELECT * FROM Shipments", err::CannotExecuteSelect},
        {"UPDATE Nowhere SET A = 1", err::InputNotFound},
    };
    // The entries fail for different reasons: a text that is no number, an unknown name taken as a
    // parameter without a value, broken syntax, a key SetUp has already inserted, a SELECT given
    // to Execute, and a missing table.
    for (const auto& r : refused)
        EXPECT_EQ(engineErrorOf([&] { db->Execute(QString::fromUtf8(r.statement)); }), r.number) << r.statement;
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Customer, Quantity, Comments FROM Shipments ORDER BY Customer")), written);

    db->Execute(QStringLiteral("Delete * from Shipments WHERE Customer Like 'o*'"));
    EXPECT_EQ(db->RecordsAffected(), 1);
    // Matching no row is a success with a count of 0, and the 1 of the statement before must not
    // linger.
    db->Execute(QStringLiteral("DELETE FROM Shipments WHERE Quantity > 1000"));
    EXPECT_EQ(db->RecordsAffected(), 0);
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT Customer FROM Shipments ORDER BY Customer")),
              (QStringList{QStringLiteral("Copy J-100"), QStringLiteral("Copy J-200")}));
}

// The file matches names without regard to case; on the server every statement names the
// tables, columns, indexes and saved queries as they are defined.
TEST_P(StatementsTest, NamesInAnyCaseAreTheTablesColumnsAndQueriesTheyName)
{
    addShipments(*db);
    const struct {
        const char* statement;
        qint64 changed;
    } actions[] = {
        {"INSERT INTO shipments (customer, jobnum, QUANTITY) VALUES ('Lower', 'J-100', 7)", 1},
        {"INSERT INTO SHIPMENTS (CUSTOMER, quantity) SELECT 'From ' & j.[job description], [PARTS PER BOX] "
         "FROM [job lookup table] AS J WHERE j.[JOB NUMBER] = 'J-200'", 1},
        {"UPDATE shipments SET quantity = quantity + 1 WHERE customer = 'Lower'", 1},
        {"UPDATE Shipments AS s INNER JOIN [JOB LOOKUP TABLE] AS j ON S.jobnum = J.[job number] "
         "SET s.COMMENTS = j.[box type] WHERE J.[Job Description] = 'housing'", 2},
        {"UPDATE shipments LEFT JOIN [job lookup table] ON SHIPMENTS.JOBNUM = [Job Lookup Table].[JOB NUMBER] "
         "SET shipments.LATE = [job lookup table].[job number] Is Null", 5},
        {"DELETE * FROM shipments WHERE CUSTOMER = 'lower'", 1},
        {"DELETE S.* FROM SHIPMENTS AS s INNER JOIN [job lookup table] AS j ON s.JobNum = J.[Job Number] "
         "WHERE j.[PARTS PER BOX] = 10 AND s.customer = 'orvanta'", 1},
    };
    // The statements run in order, and their counts build on one another. Two inserts bring the
    // table from three rows to five. The housing update meets the two J-200 shipments; the
    // left-joined one touches all five and sets LATE just where no job matches, on the row
    // inserted without a job number. The deletes then take one row each, which leaves three.
    for (const auto& action : actions) {
        EXPECT_EQ(outcomeOf([&] { db->Execute(QString::fromUtf8(action.statement)); }), QString()) << action.statement;
        // Read straight after its statement, because the next Execute replaces the count.
        EXPECT_EQ(db->RecordsAffected(), action.changed) << action.statement;
    }
    // The 2 in the comments is the box type of job J-200, and -1 is how Yes reads back from the
    // backend.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT customer, s.QUANTITY, S.comments, late FROM shipments AS S ORDER BY s.Customer, QUANTITY")),
              (QStringList{QStringLiteral("Acme|25|2|0"), QStringLiteral("Acme|40|Null|0"), QStringLiteral("From Housing|10|Null|-1")}));

    // Definitions, and a saved query named in another case than its own.
    for (const char* statement : {"CREATE TABLE Carriers (ID LONG, Name TEXT(20), CONSTRAINT CarrierKey PRIMARY KEY (id))",
                                  "CREATE UNIQUE INDEX CarrierName ON carriers (NAME)", "ALTER TABLE CARRIERS ADD COLUMN Phone TEXT(20)",
                                  "INSERT INTO carriers VALUES (1, 'ABF', '555')", "ALTER TABLE carriers DROP COLUMN PHONE",
                                  "DROP INDEX carriername ON CARRIERS"})
        EXPECT_EQ(outcomeOf([&] { db->Execute(QString::fromUtf8(statement)); }), QString()) << statement;
    // The query offers its second column as Label, so the join below has to find that alias, and
    // the query itself, in other casings.
    db->CreateQueryDef(QStringLiteral("Carrier Names"), QStringLiteral("SELECT id, NAME AS Label FROM carriers"));
    const auto rename = db->CreateQueryDef(QString(), QStringLiteral("PARAMETERS [New] Text(20); UPDATE CARRIERS SET name = [new] WHERE ID = 1"));
    // One parameter in three casings: declared as [New], set as NEW and used as [new]. If they did
    // not meet, the update would run short of a value.
    rename->Parameters(QStringLiteral("NEW")).setValue(QStringLiteral("abf"));
    rename->Execute();
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT [carrier names].LABEL, c.Id FROM [CARRIER NAMES] INNER JOIN carriers AS C "
                                         "ON [Carrier Names].ID = c.id ORDER BY [carrier names].label")),
              QStringList{QStringLiteral("abf|1")});
    db->DeleteQueryDef(QStringLiteral("Carrier Names"));
    db->Execute(QStringLiteral("DROP TABLE carriers"));
    EXPECT_FALSE(db->TableDefNames().contains(QStringLiteral("Carriers")));
}

TEST_P(StatementsTest, ATableMadeFromASelectIsTypedAsItsSourceAndHoldsItsRows)
{
    addShipments(*db);
    const auto schedule = db->CreateQueryDef(QString(), scheduleSql(QStringLiteral("Report")));
    EXPECT_EQ(scheduleTwice(*schedule, QStringLiteral("12/1/2026")), 2);
    EXPECT_TRUE(db->TableDefNames().contains(QStringLiteral("Report")));
    EXPECT_EQ(fieldsOf(*db, QStringLiteral("Report")), scheduleFields());
    // Twice is 25 * 2 = 50 and 40 * 2 = 80. The ORDER BY is needed because a table promises no
    // order of its own.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT * FROM Report ORDER BY Quantity")),
              (QStringList{QStringLiteral("J-200|Housing|25|2026-12-03 00:00:00|50|Acme!"),
                           QStringLiteral("J-100|Bracket|40|2026-12-01 00:00:00|80|Acme!")}));
    // The new table is an ordinary table of the database.
    db->Execute(QStringLiteral("UPDATE Report SET Twice = Twice + 1"));
    EXPECT_EQ(db->RecordsAffected(), 2);
    db->DeleteTableDef(QStringLiteral("report"));
    EXPECT_FALSE(db->TableDefNames().contains(QStringLiteral("Report")));
}

// As the program's production schedule does: rows of the shipments database into the
// report cache file, which the statement names in another case than the file was made in.
TEST_P(StatementsTest, RowsGoIntoATableOfAnotherFileNamedAsTheProgramNamesIt)
{
    addShipments(*db);
    QDir().mkpath(runtime::MapPath(QStringLiteral("C:\\NETDATA\\KELVANE")));
    // A cache file left by an earlier run goes first, so that the database is made anew and the
    // first schedule finds no Report table in it.
    QFile::remove(runtime::MapPath(QStringLiteral("C:\\NETDATA\\KELVANE\\REPORTS.MDB")));
    const QString cachePath = QStringLiteral("C:\\NETDATA\\KELVANE\\REPORTS.MDB");
    // Closed at once: the schedule has to reach the file by itself, from the path in its IN
    // clause.
    dbEngine.CreateDatabase(cachePath)->Close();
    db->CreateQueryDef(QStringLiteral("Schedule"), scheduleSql(QStringLiteral("Report IN 'c:\\netdata\\kelvane\\reports.mdb'")));
    const auto schedule = db->QueryDefs(QStringLiteral("Schedule"));
    EXPECT_EQ(scheduleTwice(*schedule, QStringLiteral("12/2/2026")), 1);
    EXPECT_FALSE(db->TableDefNames().contains(QStringLiteral("Report")));

    const auto cache = dbEngine.OpenDatabase(cachePath);
    EXPECT_EQ(fieldsOf(*cache, QStringLiteral("Report")), scheduleFields());
    EXPECT_EQ(rowsOf(*cache, QStringLiteral("SELECT * FROM Report")),
              QStringList{QStringLiteral("J-200|Housing|25|2026-12-03 00:00:00|50|Acme!")});
    // Dropped so that the last run below can create the table again; otherwise it would end in
    // TableExists, as the second run in scheduleTwice does.
    cache->DeleteTableDef(QStringLiteral("Report"));
    cache->Close();

    // Writing into another file is work of its own, never part of a transaction.
    Workspace& workspace = dbEngine.Workspaces(0);
    workspace.BeginTrans();
    // Refused while the transaction is open. The same query with the same parameters goes through
    // once that is rolled back, again with the one shipment from 12/2 on.
    EXPECT_EQ(engineErrorOf([&] { schedule->Execute(); }), err::OperationNotSupported);
    workspace.Rollback();
    schedule->Execute();
    EXPECT_EQ(schedule->RecordsAffected(), 1);
}

TEST_P(StatementsTest, CrosstabGivesOneColumnPerPivotValueWithNullsFirst)
{
    db->Execute(QStringLiteral("CREATE TABLE Reasons (LateReasonID COUNTER PRIMARY KEY, LateReasonDescription TEXT(255))"));
    // The counter numbers the reasons 1 and 2 in this order, which the updates below rely on.
    db->Execute(QStringLiteral("INSERT INTO Reasons (LateReasonDescription) VALUES ('Material')"));
    db->Execute(QStringLiteral("INSERT INTO Reasons (LateReasonDescription) VALUES ('Tooling')"));
    const qint64 a = addShipment(QStringLiteral("A"), QStringLiteral("J-100"), 1, QStringLiteral("12/1/2026"), true);
    addShipment(QStringLiteral("B"), QStringLiteral("J-100"), 1, QStringLiteral("12/1/2026"), true);
    const qint64 c = addShipment(QStringLiteral("C"), QStringLiteral("J-100"), 1, QStringLiteral("12/2/2026"), true);
    // The shipment between these two gets no reason, so the left join gives it a Null description.
    // The first day thus has two shipments, one under Tooling and one under the Null heading, and
    // the second day has one under Material.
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
    // The row's own columns come first, then the Null heading, named "<>", then the descriptions
    // in alphabetical order.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Day"), QStringLiteral("Scheduled"), QStringLiteral("<>"),
                                  QStringLiteral("Material"), QStringLiteral("Tooling")}));
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields(QStringLiteral("Day")).Value().toDateTime().date(), QDate(2026, 12, 1));
    EXPECT_EQ(rs->Fields(QStringLiteral("Scheduled")).Value().toInt(), 2);
    EXPECT_EQ(rs->Fields(QStringLiteral("<>")).Value().toInt(), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("Tooling")).Value().toInt(), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("Material")).Value().toInt(), 0);
}

// A heading's column has its aggregate's type from the first row on, read as a stream or
// as a copy, though the heading has no rows on the first day: Null there, a number after.
TEST_P(StatementsTest, CrosstabColumnsHaveTheirAggregatesTypeWhenTheFirstRowIsNull)
{
    // Each customer ships on one day alone, so the crosstab has two rows and two headings, with
    // values for A on the first day and B on the second and no rows behind the other two cells.
    addShipment(QStringLiteral("A"), QStringLiteral("J-100"), 2, QStringLiteral("12/1/2026"));
    addShipment(QStringLiteral("B"), QStringLiteral("J-100"), 3, QStringLiteral("12/2/2026"), true);
    struct Case {
        const char* value;
        DataType type;
        QMetaType::Type cellType;
        double a, b;   // the cells of A on the first day and of B on the second
        bool noRowsIsNull = true;   // a count of no rows is 0
    };
    // With quantities 2 and 3, dividing by 4 gives 0.5 and 0.75, so that column must be a Double
    // although Quantity is a Long. The IIf case gives 0 for A, a real value that has to stay apart
    // from the Null of an empty cell.
    const Case cases[] = {
        {"Count(Shipments.Quantity)", dbLong, QMetaType::Int, 1, 1, false},
        {"Sum(Shipments.Quantity)", dbLong, QMetaType::Int, 2, 3},
        {"Sum(IIf(Shipments.Late, 1, 0))", dbLong, QMetaType::Int, 0, 1},
        {"Avg(Shipments.Quantity)", dbDouble, QMetaType::Double, 2, 3},
        {"Sum(Shipments.Quantity / 4)", dbDouble, QMetaType::Double, 0.5, 0.75},
        {"Max(Shipments.Quantity)", dbLong, QMetaType::Int, 2, 3},
    };
    for (const Case& c : cases) {
        for (const RecordsetType type : {dbOpenForwardOnly, dbOpenSnapshot}) {
            const std::string what = std::string(c.value) + (type == dbOpenForwardOnly ? " streamed" : " copied");
            auto rs = db->OpenRecordset(QStringLiteral("TRANSFORM %1 SELECT Shipments.ReqShipDate FROM Shipments "
                                                       "GROUP BY Shipments.ReqShipDate ORDER BY Shipments.ReqShipDate "
                                                       "PIVOT Shipments.Customer").arg(QLatin1String(c.value)),
                                        type);
            ASSERT_EQ(rs->FieldCount(), 3) << what;
            // Asked while the first row is current, where B's cell has no rows behind it: the type
            // has to come from the aggregate and not from a value.
            EXPECT_EQ(rs->Fields(1).Type(), c.type) << what;
            EXPECT_EQ(rs->Fields(2).Type(), c.type) << what;
            // Taken before MoveNext, since Fields reads the current record.
            const QVariant firstA = rs->Fields(1).Value(), firstB = rs->Fields(2).Value();
            rs->MoveNext();
            const QVariant secondA = rs->Fields(1).Value(), secondB = rs->Fields(2).Value();
            // The cells without rows: B on the first day and A on the second. A count must give a
            // typed 0 there, the other aggregates Null.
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

TEST_P(StatementsTest, StatementsTooDeepForTheEngineOrForSqliteAreTooComplex)
{
    addShipment(QStringLiteral("Virirezuzo"), QStringLiteral("J-100"), 40);
    QStringList terms;
    // Joined by AND, the terms make one chain of 7000 comparisons, which is to be refused on both
    // backends.
    for (int i = 1; i <= 7000; ++i)
        terms << QStringLiteral("Quantity <> %1").arg(i);
    const QString manyTerms = QStringLiteral("SELECT * FROM Shipments WHERE ") + terms.join(QStringLiteral(" AND "));
    QStringList statements{manyTerms};
    // Read by the engine (and by the server), but nested deeper than SQLite reads.
    if (GetParam() == Backend::File)
        statements << QStringLiteral("SELECT * FROM Shipments WHERE ") + QStringLiteral("NOT ").repeated(200) + QStringLiteral("Late");
    for (const QString& statement : std::as_const(statements)) {
        EXPECT_EQ(engineErrorOf([&] { db->OpenRecordset(statement, dbOpenSnapshot); }), err::QueryTooComplex);
        // "SELECT *" is eight characters long, so mid(8) leaves " FROM Shipments WHERE ..." and
        // the same condition is tried in a DELETE.
        EXPECT_EQ(engineErrorOf([&] { db->Execute(QStringLiteral("DELETE") + statement.mid(8)); }), err::QueryTooComplex);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments")), 1) << "nothing was deleted";
}

// Tests written with TEST_P run only for the parameters their suite is instantiated with.
INSTANTIATE_BOTH_BACKENDS(StatementsTest);
