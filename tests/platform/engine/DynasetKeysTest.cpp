// How a dynaset reads its keys: without the joins that cannot add or drop rows, the last
// rows from the end once they are counted, and one statement for each record it writes.

#include "EngineErrors.h"
#include "ShipmentFixture.h"

#include "platform/engine/Catalog.h"
#include "platform/engine/Connection.h"
#include "platform/engine/RecordSource.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Statements.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/sql/Functions.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <set>

using namespace engine;

namespace {

int noteTable(void* tables, int action, const char* table, const char*, const char*, const char*)
{
    if (action == SQLITE_READ && table)
        static_cast<std::set<std::string>*>(tables)->insert(table);
    return SQLITE_OK;
}

// The reads and writes a connection runs while the counter lives, by their first word.
struct StatementCounter {
    explicit StatementCounter(sqlite3* db) : db_(db)
    {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, [](unsigned, void* self, void* statement, void*) {
            const QString text = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
            const QString word = text.section(QLatin1Char(' '), 0, 0).toUpper();
            if (word == QLatin1String("SELECT") || word == QLatin1String("UPDATE")) {
                static_cast<StatementCounter*>(self)->words << word;
                static_cast<StatementCounter*>(self)->texts << text;
            }
            return 0;
        }, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    sqlite3* db_;
    QStringList words;
    QStringList texts;
};

} // namespace

class DynasetKeysTest : public ShipmentFixture {
protected:
    void SetUp() override
    {
        ShipmentFixture::SetUp();
        addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 50);
        addShipment(QStringLiteral("Bolt"), QStringLiteral("J-200"), 10);
        addShipment(QStringLiteral("Cogs"), QStringLiteral("NO-SUCH-JOB"), 50);
        addShipment(QStringLiteral("Bracket"), QStringLiteral("j-100"), 7);
    }

    RecordSource sourceOf(const QString& text)
    {
        RecordSource source;
        source.statement = translateStatement(text, *db);
        return source;
    }

    // The tables the statement that reads the keys of `text` reads, as SQLite prepares it.
    std::set<std::string> tablesReadForKeys(const QString& text, RecordSource::Keys keys = RecordSource::Keys::Forward)
    {
        const RecordSource source = sourceOf(text);
        const QString sql = prepareKeys(db->connection(), source, keys, LookupChecks(db->connection(), source).leaveOut())->sql();
        sqlite3* raw = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sql::registerFunctions(raw);
        std::set<std::string> tables;
        sqlite3_set_authorizer(raw, noteTable, &tables);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK) << sql.toStdString();
        sqlite3_finalize(statement);
        sqlite3_close(raw);
        return tables;
    }

    // ShipmentIDs in the order a record set of this type gives them.
    std::vector<qint64> keysOf(const QString& text, RecordsetType type)
    {
        auto rs = db->OpenRecordset(text, type);
        std::vector<qint64> keys;
        for (; !rs->IsEOF(); rs->MoveNext())
            keys.push_back(rs->Fields(QStringLiteral("ShipmentID")).Value().toLongLong());
        return keys;
    }
};

TEST_F(DynasetKeysTest, TheShipmentViewsKeysAreReadFromShipmentsAlone)
{
    for (const RecordSource::Keys keys : {RecordSource::Keys::Forward, RecordSource::Keys::Backward, RecordSource::Keys::Count})
        EXPECT_EQ(tablesReadForKeys(ShipmentView, keys), std::set<std::string>{"Shipments"});
    // The rows themselves are read with their job and packaging.
    auto rs = db->OpenRecordset(ShipmentView + QStringLiteral(" ORDER BY Customer"));
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(rs->Fields(QStringLiteral("Job Description")).Value().toString(), QStringLiteral("Bracket"));
    EXPECT_DOUBLE_EQ(rs->Fields(QStringLiteral("PCF Code")).Value().toDouble(), 15.0);
}

TEST_F(DynasetKeysTest, JoinsThatCouldAddOrDropRowsAreNeverLeftOut)
{
    db->Execute(QStringLiteral("CREATE TABLE Parts (Part TEXT(255), Kind TEXT(255), Size LONG, Code TEXT(255))"));
    db->Execute(QStringLiteral("CREATE UNIQUE INDEX PartAndKind ON Parts (Part, Kind)"));
    db->Execute(QStringLiteral("CREATE UNIQUE INDEX ByCode ON Parts (Code)"));
    db->Execute(QStringLiteral("INSERT INTO Parts VALUES ('Acme', 'a', 50, 'Acme')"));
    db->Execute(QStringLiteral("INSERT INTO Parts VALUES ('Acme', 'b', 50, 'Bolt')"));
    // A job number that differs from another only in case is another row for a comparison
    // that sees case.
    db->connection().exec(QStringLiteral("CREATE TABLE CaseSeen (Job TEXT PRIMARY KEY, Note TEXT)"));
    db->connection().exec(QStringLiteral("INSERT INTO CaseSeen VALUES ('J-100', 'upper'), ('j-100', 'lower')"));

    const QString shipments = QStringLiteral("SELECT Shipments.* FROM ");
    const QString jobs = QStringLiteral("[Job Lookup Table]");
    struct Case {
        QString text;
        std::set<std::string> tables;   // read for the keys
    };
    const Case cases[] = {
        // Lookups: the primary key, a unique index, a chain of two.
        {shipments + QStringLiteral("Shipments LEFT JOIN %1 ON Shipments.JobNum = %1.[Job Number]").arg(jobs), {"Shipments"}},
        {shipments + QStringLiteral("Shipments LEFT JOIN Parts ON Parts.Code = Shipments.Customer"), {"Shipments"}},
        {ShipmentView, {"Shipments"}},
        // An inner join drops the shipment without a job.
        {shipments + QStringLiteral("Shipments INNER JOIN %1 ON Shipments.JobNum = %1.[Job Number]").arg(jobs),
         {"Shipments", "Job Lookup Table"}},
        // Not a unique key: two parts of one customer repeat its shipments.
        {shipments + QStringLiteral("Shipments LEFT JOIN Parts ON Parts.Part = Shipments.Customer"), {"Shipments", "Parts"}},
        {shipments + QStringLiteral("Shipments LEFT JOIN Parts ON Parts.Size = Shipments.Quantity"), {"Shipments", "Parts"}},
        // A condition on the joined table, in the join or in WHERE.
        {shipments + QStringLiteral("Shipments LEFT JOIN %1 ON Shipments.JobNum = %1.[Job Number] AND %1.[Parts Per Box] > 20").arg(jobs),
         {"Shipments", "Job Lookup Table"}},
        {ShipmentView + QStringLiteral(" WHERE [Job Lookup Table].[Job Description] = 'Bracket'"),
         {"Shipments", "Job Lookup Table"}},
        {ShipmentView + QStringLiteral(" WHERE [Packaging Table].L > 20"), {"Shipments", "Job Lookup Table", "Packaging Table"}},
        // An ordered statement reads its keys as written, so that SQLite may walk an index in
        // that order; by a joined column the order needs the join in any case.
        {ShipmentView + QStringLiteral(" ORDER BY Customer"), {"Shipments", "Job Lookup Table", "Packaging Table"}},
        {ShipmentView + QStringLiteral(" ORDER BY [Job Description], Customer"), {"Shipments", "Job Lookup Table", "Packaging Table"}},
        // A comparison that sees case finds two rows where the key's own finds one.
        {shipments + QStringLiteral("Shipments LEFT JOIN CaseSeen ON CaseSeen.Job = Shipments.JobNum"), {"Shipments", "CaseSeen"}},
        // A right join keeps the joined table's rows.
        {shipments + QStringLiteral("%1 RIGHT JOIN Shipments ON Shipments.JobNum = %1.[Job Number]").arg(jobs),
         {"Shipments", "Job Lookup Table"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(tablesReadForKeys(c.text), c.tables);
        EXPECT_EQ(keysOf(c.text, dbOpenDynaset), keysOf(c.text, dbOpenSnapshot));
    }
}

// Text compares without regard to case in every script, the file's job key only in ASCII:
// two job numbers that differ in the case of another letter would repeat the shipment.
TEST_F(DynasetKeysTest, JobNumbersEqualOnlyToTheTextComparisonKeepTheJoin)
{
    EXPECT_EQ(tablesReadForKeys(ShipmentView), std::set<std::string>{"Shipments"});
    db->Execute(QStringLiteral("INSERT INTO [Job Lookup Table] ([Job Number], [Job Description]) VALUES ('Ä-1', 'upper')"));
    db->Execute(QStringLiteral("INSERT INTO [Job Lookup Table] ([Job Number], [Job Description]) VALUES ('ä-1', 'lower')"));
    addShipment(QStringLiteral("Dune"), QStringLiteral("ä-1"), 1);
    // The keys are read by the whole statement then.
    EXPECT_EQ(tablesReadForKeys(ShipmentView), (std::set<std::string>{"Shipments", "Job Lookup Table", "Packaging Table"}));
    EXPECT_EQ(keysOf(ShipmentView, dbOpenDynaset), keysOf(ShipmentView, dbOpenSnapshot));
    EXPECT_EQ(db->OpenRecordset(ShipmentView)->RecordCount(), 6) << "the shipment of both jobs twice";
}

TEST_F(DynasetKeysTest, AFilterOnAJoinedColumnReadsTheKeysWithTheJoin)
{
    auto view = db->OpenRecordset(ShipmentView + QStringLiteral(" ORDER BY ShipmentID"));
    view->setFilter(QStringLiteral("[Job Lookup Table].[Job Description] = 'Bracket'"));
    auto bracket = view->OpenRecordset();
    EXPECT_EQ(bracket->RecordCount(), 2);
    view->setFilter(QStringLiteral("[Box Weight] > 20"));
    auto heavy = view->OpenRecordset();
    ASSERT_EQ(heavy->RecordCount(), 1);
    EXPECT_EQ(heavy->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("Bolt"));
    EXPECT_TRUE(view->FindFirst(QStringLiteral("[Job Lookup Table].[Job Description] = 'Housing'")));
    EXPECT_EQ(view->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("Bolt"));
}

// One UPDATE for each record written; the joined and computed columns are read again only
// when a column they follow changed.
TEST_F(DynasetKeysTest, UpdateWritesWithOneStatementAndRereadsOnlyWhatFollowsTheChange)
{
    struct Case {
        const char* field;
        QVariant value;
        QString jobDescription;   // after the write
        QStringList statements;
    };
    const Case cases[] = {
        {"Quantity", 75, QStringLiteral("Bracket"), {"UPDATE"}},
        {"Comments", QStringLiteral("rush"), QStringLiteral("Bracket"), {"UPDATE"}},
        {"JobNum", QStringLiteral("J-200"), QStringLiteral("Housing"), {"UPDATE", "SELECT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto rs = db->OpenRecordset(ShipmentView + QStringLiteral(" WHERE Customer = 'Acme'"));
        ASSERT_EQ(rs->Fields(QStringLiteral("Job Description")).Value().toString(), QStringLiteral("Bracket"));
        rs->Edit();
        rs->Fields(QString::fromLatin1(c.field)).setValue(c.value);
        StatementCounter counter(db->connection().handle());
        rs->Update();
        EXPECT_EQ(counter.words, c.statements);
        EXPECT_EQ(rs->Fields(QString::fromLatin1(c.field)).Value(), c.value);
        EXPECT_EQ(rs->Fields(QStringLiteral("Job Description")).Value().toString(), c.jobDescription);
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Customer = 'Acme' AND %1 = '%2'")
                            .arg(QString::fromLatin1(c.field), c.value.toString())), 1);
    }
}

TEST_F(DynasetKeysTest, ARecordNotReadYetIsWrittenByKeyOnlyWhileNoOtherProgramCanWrite)
{
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments ORDER BY ShipmentID"));
    Workspace& workspace = dbEngine.Workspaces(0);
    DBEngine otherEngine;
    otherEngine.setBusyTimeout(0);
    auto other = otherEngine.OpenDatabase(path);

    // Outside a transaction the record is read at Edit: a change after it is a conflict.
    rs->setAbsolutePosition(2);
    rs->Edit();
    other->Execute(QStringLiteral("UPDATE Shipments SET Quantity = 51 WHERE Customer = 'Cogs'"));
    rs->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("mine"));
    EXPECT_EQ(engineErrorOf([&] { rs->Update(); }), err::WriteConflict);
    rs->CancelUpdate();

    // Inside one the file is locked from Edit to Update: nothing can come between.
    workspace.BeginTrans();
    rs->setAbsolutePosition(3);
    StatementCounter counter(db->connection().handle());
    rs->Edit();
    rs->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("mine"));
    EXPECT_NE(engineErrorOf([&] { other->Execute(QStringLiteral("UPDATE Shipments SET Quantity = 8 WHERE Customer = 'Bracket'")); }), 0);
    rs->Update();
    EXPECT_EQ(counter.words, QStringList{"UPDATE"});
    // A change this program makes itself in between is seen as one.
    rs->setAbsolutePosition(1);
    rs->Edit();
    db->Execute(QStringLiteral("UPDATE Shipments SET Quantity = 11 WHERE Customer = 'Bolt'"));
    rs->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("mine"));
    EXPECT_EQ(engineErrorOf([&] { rs->Update(); }), err::WriteConflict);
    rs->CancelUpdate();
    // A field read during the edit reads the record.
    rs->Edit();
    EXPECT_EQ(rs->Fields(QStringLiteral("Quantity")).Value().toInt(), 11);
    rs->Fields(QStringLiteral("Quantity")).setValue(12);
    rs->Update();
    workspace.CommitTrans();

    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Customer = 'Cogs' AND Quantity = 51 AND Comments IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Customer = 'Bracket' AND Quantity = 7 AND Comments = 'mine'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Customer = 'Bolt' AND Quantity = 12 AND Comments IS NULL")), 1);
}

TEST_F(DynasetKeysTest, ARecordReadUnderTheWriteLockIsWrittenByKeyAloneUntilSomethingElseIsWritten)
{
    const QString ordered = QStringLiteral("SELECT * FROM Shipments ORDER BY ShipmentID");
    Workspace& workspace = dbEngine.Workspaces(0);
    DBEngine otherEngine;
    otherEngine.setBusyTimeout(0);
    auto other = otherEngine.OpenDatabase(path);

    // Read before the transaction: another program could change it until the lock was taken.
    auto early = db->OpenRecordset(ordered);
    ASSERT_EQ(early->Fields(QStringLiteral("Quantity")).Value().toInt(), 50);
    other->Execute(QStringLiteral("UPDATE Shipments SET Quantity = 51 WHERE Customer = 'Acme'"));
    workspace.BeginTrans();
    early->Edit();
    early->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("early"));
    EXPECT_EQ(engineErrorOf([&] { early->Update(); }), err::WriteConflict);
    early->CancelUpdate();

    // Read under the lock, as a command reads each row it decides on, and written one after
    // the other: nothing can come between.
    auto rs = db->OpenRecordset(ordered);
    {
        StatementCounter counter(db->connection().handle());
        for (; !rs->IsEOF(); rs->MoveNext()) {
            ASSERT_GT(rs->Fields(QStringLiteral("Quantity")).Value().toInt(), 0);
            rs->Edit();
            rs->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("walked"));
            rs->Update();
        }
        const QStringList updates = counter.texts.filter(QRegularExpression(QStringLiteral("^UPDATE")));
        EXPECT_EQ(updates.size(), 4);
        for (const QString& update : updates)
            EXPECT_FALSE(update.contains(QLatin1String(" IS ?"))) << update.toStdString();
    }
    // This program's own write in between is seen, as a change of the record it is.
    rs->MoveFirst();
    rs->Edit();
    db->Execute(QStringLiteral("UPDATE Shipments SET Quantity = 52 WHERE Customer = 'Acme'"));
    rs->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("again"));
    EXPECT_EQ(engineErrorOf([&] { rs->Update(); }), err::WriteConflict);
    rs->CancelUpdate();
    workspace.CommitTrans();

    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Comments = 'walked'")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Customer = 'Acme' AND Quantity = 52")), 1);
}

// A large set counts its rows and reads the last ones from the end; the keys between are
// read when a row there is asked for, from either side.
class DynasetGapTest : public ShipmentFixture {
protected:
    static constexpr int Rows = 5000;
    void SetUp() override
    {
        ShipmentFixture::SetUp();
        auto insert = db->CreateQueryDef(QString(), QStringLiteral("INSERT INTO Shipments (Customer, Quantity) VALUES ([c], [q])"));
        Workspace& ws = dbEngine.Workspaces(0);
        ws.BeginTrans();
        for (int i = 0; i < Rows; ++i) {
            insert->Parameters(QStringLiteral("c")).setValue(QStringLiteral("C%1").arg(i));
            insert->Parameters(QStringLiteral("q")).setValue((i * 7919) % 13);   // many ties
            insert->Execute();
        }
        ws.CommitTrans();
        auto snapshot = db->OpenRecordset(Ordered + QStringLiteral(", ShipmentID"), dbOpenSnapshot);
        for (; !snapshot->IsEOF(); snapshot->MoveNext())
            expected.push_back(snapshot->Fields(QStringLiteral("ShipmentID")).Value().toLongLong());
    }

    // The set's order has ties, which the row key breaks alike in both directions.
    const QString Ordered = QStringLiteral("SELECT * FROM Shipments ORDER BY Quantity DESC");
    std::vector<qint64> expected;   // ShipmentIDs in the set's order, from a snapshot

    static qint64 id(Recordset& rs) { return rs.Fields(QStringLiteral("ShipmentID")).Value().toLongLong(); }
};

TEST_F(DynasetGapTest, TheLastRowIsReachedAtOnceAndTheGapReadsTheSameBothWays)
{
    struct Walk {
        const char* name;
        qint64 from;
        int step;
    };
    for (const Walk walk : {Walk{"back from the last", Rows - 1, -1}, Walk{"on from the middle", Rows / 2, 1},
                            Walk{"back from the middle", Rows / 2, -1}}) {
        SCOPED_TRACE(walk.name);
        auto rs = db->OpenRecordset(Ordered);
        ASSERT_FALSE(rs->IsPopulated());
        const qint64 known = rs->KnownRecordCount();
        rs->MoveLast();
        EXPECT_EQ(rs->AbsolutePosition(), Rows - 1);
        EXPECT_EQ(id(*rs), expected.back());
        EXPECT_EQ(rs->RecordCount(), Rows);
        EXPECT_EQ(rs->KnownRecordCount(), Rows);
        EXPECT_TRUE(rs->IsPopulated()) << "the count is final";
        const Bookmark last = rs->bookmark();

        rs->setAbsolutePosition(walk.from);
        for (qint64 p = walk.from; p >= 0 && p < Rows; p += walk.step) {
            ASSERT_EQ(rs->AbsolutePosition(), p);
            ASSERT_EQ(id(*rs), expected[size_t(p)]) << "at " << p;
            ASSERT_EQ(rs->BookmarkAt(p), expected[size_t(p)]);
            if (walk.step > 0)
                rs->MoveNext();
            else
                rs->MovePrevious();
        }
        EXPECT_TRUE(walk.step > 0 ? rs->IsEOF() : rs->IsBOF());
        EXPECT_LT(known, Rows) << "the keys were read as needed until then";
        rs->setBookmark(last);
        EXPECT_EQ(rs->AbsolutePosition(), Rows - 1);
        rs->setBookmark(expected[1234]);
        EXPECT_EQ(rs->AbsolutePosition(), 1234);
        EXPECT_EQ(rs->PositionOf(expected[4321]), 4321);
        rs->Populate();
        for (qint64 p = 0; p < Rows; ++p)
            ASSERT_EQ(rs->BookmarkAt(p), expected[size_t(p)]) << "at " << p;
    }
}

TEST_F(DynasetGapTest, BothEndsAgreeWhileAnotherProgramChangesTheRows)
{
    auto rs = db->OpenRecordset(Ordered);
    rs->MoveLast();
    DBEngine otherEngine;
    auto other = otherEngine.OpenDatabase(path);
    other->Execute(QStringLiteral("DELETE FROM Shipments WHERE Quantity = 12"));
    other->Execute(QStringLiteral("INSERT INTO Shipments (Customer, Quantity) VALUES ('late', 0)"));
    EXPECT_EQ(rs->RecordCount(), Rows);
    for (qint64 p = Rows - 1; p >= 0; --p)
        ASSERT_EQ(rs->BookmarkAt(p), expected[size_t(p)]) << "at " << p;
}

TEST_F(DynasetGapTest, AWriteWhileTheGapIsOpenKeepsEveryPosition)
{
    auto rs = db->OpenRecordset(Ordered);
    rs->MoveLast();
    rs->setAbsolutePosition(Rows - 300);
    rs->Edit();
    rs->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("near the end"));
    rs->Update();
    EXPECT_EQ(rs->AbsolutePosition(), Rows - 300);
    EXPECT_EQ(rs->RecordCount(), Rows);
    for (qint64 p = 0; p < Rows; ++p)
        ASSERT_EQ(rs->BookmarkAt(p), expected[size_t(p)]) << "at " << p;
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE ShipmentID = %1 AND Comments = 'near the end'")
                        .arg(expected[Rows - 300])), 1);
}
