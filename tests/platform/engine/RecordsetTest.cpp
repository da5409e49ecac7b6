/*
 * Reads, moves through, edits and filters record sets over a small set of shipments, and checks
 * values, positions and error numbers. Rows go in through the fixture or a prepared INSERT; a set
 * is opened on them, moved or edited, and the result is checked in the set and often again with a
 * separate count in the database. The large-set tests deal with when the keys of a set are read,
 * the walk tests with fields that stay right while pages of rows come and go. Writes follow one
 * order: Edit or AddNew, then setValue, then Update or CancelUpdate.
 */
#include "EngineErrors.h"
#include "ShipmentFixture.h"

#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"
#include "platform/runtime/Dates.h"

#include <functional>
#include <set>

#include <QDate>

using namespace engine;

// Adds nothing to ShipmentCase. The name of its own lets this suite be instantiated separately at
// the end of the file.
class RecordsetTest : public ShipmentCase {};

TEST_P(RecordsetTest, JoinedViewComputesRealDivisionAndKeepsShipmentsWithoutJob)
{
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 500);
    // No job has this number, so the row stays in the view only because the join keeps shipments
    // without a match.
    addShipment(QStringLiteral("Bolt"), QStringLiteral("NO-SUCH-JOB"), 7);
    auto rs = db->OpenRecordset(ShipmentView + QStringLiteral(" ORDER BY Customer"));
    ASSERT_EQ(rs->RecordCount(), 2);
    // The box is 12 * 12 * 10 = 1440 against 1728, and 12.5 / (1440 / 1728) = 15. Whole-number
    // division would turn 1440 / 1728 into 0.
    EXPECT_DOUBLE_EQ(rs->Fields(QStringLiteral("PCF Code")).Value().toDouble(), 15.0);
    EXPECT_EQ(rs->Fields(QStringLiteral("Job Description")).Value().toString(), QStringLiteral("Bracket"));
    rs->MoveNext();
    EXPECT_EQ(rs->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("Bolt"));
    EXPECT_TRUE(rs->Fields(QStringLiteral("Job Description")).Value().isNull());
    // A computed column over missing joined values is Null, neither 0 nor an error.
    EXPECT_TRUE(rs->Fields(QStringLiteral("PCF Code")).Value().isNull());
}

TEST_P(RecordsetTest, DynasetOverJoinWritesBaseColumnsOnlyAndRereadsTheRow)
{
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 500);
    auto rs = db->OpenRecordset(ShipmentView);
    EXPECT_EQ(rs->Type(), dbOpenDynaset);
    EXPECT_TRUE(rs->Updatable());
    // Of these four fields only Quantity can be written: ShipmentID is numbered by the database,
    // the description belongs to the joined table and the code is computed.
    EXPECT_TRUE(rs->Fields(QStringLiteral("Quantity")).DataUpdatable());
    EXPECT_FALSE(rs->Fields(QStringLiteral("ShipmentID")).DataUpdatable());
    EXPECT_FALSE(rs->Fields(QStringLiteral("Job Description")).DataUpdatable());
    EXPECT_FALSE(rs->Fields(QStringLiteral("PCF Code")).DataUpdatable());

    rs->Edit();
    EXPECT_EQ(rs->EditMode(), dbEditInProgress);
    // The refused assignment does not end the edit; the next one goes on in it.
    EXPECT_EQ(engineErrorOf([&] { rs->Fields(QStringLiteral("Job Description")).setValue(QStringLiteral("x")); }),
              err::FieldNotUpdatable);
    // The link to the job is a column of Shipments itself, so it can be changed, and with it the
    // row the join finds.
    rs->Fields(QStringLiteral("JobNum")).setValue(QStringLiteral("J-200"));
    rs->Update();
    EXPECT_EQ(rs->EditMode(), dbEditNone);
    // The joined and computed columns follow the new job.
    EXPECT_EQ(rs->Fields(QStringLiteral("Job Description")).Value().toString(), QStringLiteral("Housing"));
    // J-200 weighs 36 and its box of 24 * 12 * 12 = 3456 is 2 * 1728, hence 36 / 2.
    EXPECT_DOUBLE_EQ(rs->Fields(QStringLiteral("PCF Code")).Value().toDouble(), 36.0 / 2.0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE JobNum = 'J-200'")), 1);
}

TEST_P(RecordsetTest, FieldsReportTypesAndValuesInTheirOwnKinds)
{
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 500, QStringLiteral("7/4/2026"), true);
    auto rs = db->OpenRecordset(ShipmentView);
    // `type` is what the column is declared as, `value` the kind of QVariant read from it. They
    // differ for Comments: the column is a memo, but nothing was entered, so its value is an
    // invalid QVariant.
    struct Case { const char* field; DataType type; QMetaType::Type value; };
    const Case cases[] = {
        {"ShipmentID", dbLong, QMetaType::Int},      {"Customer", dbText, QMetaType::QString},
        {"Quantity", dbLong, QMetaType::Int},        {"ReqShipDate", dbDate, QMetaType::QDate},
        {"Late", dbBoolean, QMetaType::Bool},        {"Comments", dbMemo, QMetaType::UnknownType},
        {"PCF Code", dbDouble, QMetaType::Double},   {"Box Weight", dbDouble, QMetaType::Double},
    };
    for (const Case& c : cases) {
        const Field& field = rs->Fields(QString::fromLatin1(c.field));
        EXPECT_EQ(field.Type(), c.type) << c.field;
        // ReqShipDate was entered without a time of day and reads as a QDate, not a QDateTime.
        EXPECT_EQ(field.Value().typeId(), int(c.value)) << c.field;
    }
    // Attributes is a set of bits, so the one bit is tested and others may be set beside it.
    EXPECT_TRUE(rs->Fields(QStringLiteral("ShipmentID")).Attributes() & dbAutoIncrField);
    EXPECT_EQ(rs->Fields(QStringLiteral("Customer")).Size(), 255);
    EXPECT_EQ(rs->Fields(QStringLiteral("ReqShipDate")).Value().toDateTime().date(), QDate(2026, 7, 4));
    EXPECT_TRUE(rs->Fields(QStringLiteral("Late")).Value().toBool());
}

TEST_P(RecordsetTest, NewRowGetsItsKeyFromTheDatabaseAndJoinsTheSetAtTheEnd)
{
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 500);
    auto rs = db->OpenRecordset(ShipmentView);
    // Taken before the new row, to show below that AddNew and Update do not move the set.
    const Bookmark first = rs->bookmark();
    rs->AddNew();
    EXPECT_EQ(rs->EditMode(), dbEditAdd);
    // The database gives the key when the row is written, so until Update there is none.
    EXPECT_TRUE(rs->Fields(QStringLiteral("ShipmentID")).Value().isNull());
    rs->Fields(QStringLiteral("Customer")).setValue(QStringLiteral("New Co"));
    rs->Fields(QStringLiteral("JobNum")).setValue(QStringLiteral("J-200"));
    rs->Update();
    EXPECT_EQ(rs->bookmark(), first) << "the current record stays where it was";
    EXPECT_EQ(rs->RecordCount(), 2);
    // Update does not go to the new row; LastModified is the way to it. Its position 1 is the end
    // of a set that held one row.
    rs->setBookmark(rs->LastModified());
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_GT(rs->Fields(QStringLiteral("ShipmentID")).Value().toLongLong(), 0);
    EXPECT_EQ(rs->Fields(QStringLiteral("Job Description")).Value().toString(), QStringLiteral("Housing"));
}

TEST_P(RecordsetTest, BookmarksStayValidWhileRowsAreAddedAndDeleted)
{
    // Three digits with leading zeros make the order by Customer the order of the numbers, C000 to
    // C299.
    for (int i = 0; i < 300; ++i)
        addShipment(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("J-100"), i);
    auto rs = db->OpenRecordset(ShipmentView + QStringLiteral(" ORDER BY Customer"));
    // Moves on from the first record, position 0, and so stands on C250.
    rs->Move(250);
    const Bookmark mark = rs->bookmark();
    rs->MoveFirst();
    rs->Delete();
    // Leaves the deleted record before the next one is added.
    rs->MoveNext();
    rs->AddNew();
    rs->Fields(QStringLiteral("Customer")).setValue(QStringLiteral("ZZZ"));
    rs->Update();
    rs->setBookmark(mark);
    EXPECT_EQ(rs->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("C250"));
    // One row before the mark is gone, so C250 moves from 250 to 249. The bookmark names the
    // record, not its place.
    EXPECT_EQ(rs->AbsolutePosition(), 249);
    // 300 rows, less the one deleted, plus ZZZ.
    EXPECT_EQ(rs->RecordCount(), 300);
}

TEST_P(RecordsetTest, DeletedRecordIsNotCurrentUntilTheSetMoves)
{
    addShipment(QStringLiteral("A"), QStringLiteral("J-100"), 1);
    addShipment(QStringLiteral("B"), QStringLiteral("J-100"), 2);
    auto rs = db->OpenRecordset(ShipmentView + QStringLiteral(" ORDER BY Customer"));
    rs->Delete();
    // The set still stands on the deleted row, which has its own number, apart from
    // NoCurrentRecord.
    EXPECT_EQ(engineErrorOf([&] { rs->Fields(QStringLiteral("Customer")).Value(); }), err::RecordDeleted);
    // Goes to B, the row after the deleted one, and does not skip it.
    rs->MoveNext();
    EXPECT_EQ(rs->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("B"));
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments")), 1);
}

TEST_P(RecordsetTest, CloneMovesIndependentlyAndSeesTheSameRows)
{
    for (const char* name : {"A", "B", "C"})
        addShipment(QString::fromLatin1(name), QStringLiteral("J-100"), 1);
    auto rs = db->OpenRecordset(ShipmentView + QStringLiteral(" ORDER BY Customer"));
    auto clone = rs->Clone();
    // A clone starts without a current record, even though the set it came from has one.
    EXPECT_EQ(engineErrorOf([&] { clone->bookmark(); }), err::NoCurrentRecord);
    clone->MoveLast();
    EXPECT_EQ(clone->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("C"));
    EXPECT_EQ(rs->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("A"));
    // A bookmark of the clone is valid in the original, which is how the two are brought to the
    // same record.
    rs->setBookmark(clone->bookmark());
    EXPECT_EQ(rs->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("C"));
    // A row deleted through the clone is gone for the original too.
    clone->MoveFirst();
    clone->Delete();
    // The original stood on C. Its first record is now B, since both share one list of rows.
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("B"));
    EXPECT_EQ(rs->RecordCount(), 2);
}

TEST_P(RecordsetTest, FilterGivesANewSetOfTheMatchingRows)
{
    addShipment(QStringLiteral("A"), QStringLiteral("J-100"), 1, {}, true);
    addShipment(QStringLiteral("B"), QStringLiteral("J-100"), 2, {}, false);
    addShipment(QStringLiteral("C"), QStringLiteral("J-200"), 3, {}, true);
    auto rs = db->OpenRecordset(ShipmentView + QStringLiteral(" ORDER BY Customer"));
    rs->setFilter(QStringLiteral("Shipments.Late = Yes"));
    // The filter leaves `rs` as it is and takes effect in the set opened from it. Of the three
    // shipments A and C are late.
    auto late = rs->OpenRecordset();
    ASSERT_EQ(late->RecordCount(), 2);
    EXPECT_TRUE(late->Updatable());
    EXPECT_EQ(late->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("A"));
    late->MoveNext();
    EXPECT_EQ(late->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("C"));
    EXPECT_EQ(rs->RecordCount(), 3) << "the first set keeps its rows";
}

TEST_P(RecordsetTest, FindFirstMovesToTheFirstMatchInTheSetsOrder)
{
    // Entered out of order on purpose: a search in the order of entry would find Zed first.
    addShipment(QStringLiteral("Zed"), QStringLiteral("J-100"), 10);
    addShipment(QStringLiteral("Amy"), QStringLiteral("J-100"), 10);
    addShipment(QStringLiteral("Bob"), QStringLiteral("J-200"), 20);
    for (const RecordsetType type : {dbOpenDynaset, dbOpenSnapshot}) {
        auto rs = db->OpenRecordset(ShipmentView + QStringLiteral(" ORDER BY Customer"), type);
        EXPECT_TRUE(rs->FindFirst(QStringLiteral("Quantity = 10")));
        EXPECT_EQ(rs->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("Amy"));
        // Goes on after Amy, passes Bob with 20 and stops at Zed.
        EXPECT_TRUE(rs->FindNext(QStringLiteral("Quantity = 10")));
        EXPECT_EQ(rs->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("Zed"));
        EXPECT_FALSE(rs->FindFirst(QStringLiteral("Quantity = 99")));
        // A Find without a match returns false and also sets NoMatch.
        EXPECT_TRUE(rs->NoMatch());
    }
}

TEST_P(RecordsetTest, MisuseRaisesTheEngineNumbers)
{
    addShipment(QStringLiteral("A"), QStringLiteral("J-100"), 1);
    auto rs = db->OpenRecordset(ShipmentView);
    // Without Edit or AddNew neither Update nor an assignment is allowed, and both give the same
    // number.
    EXPECT_EQ(engineErrorOf([&] { rs->Update(); }), err::UpdateWithoutEdit);
    EXPECT_EQ(engineErrorOf([&] { rs->Fields(QStringLiteral("Quantity")).setValue(3); }), err::UpdateWithoutEdit);
    EXPECT_EQ(engineErrorOf([&] { rs->Fields(QStringLiteral("Nope")); }), err::ItemNotFound);
    rs->Edit();
    // In a set a value is converted when it is assigned, so the error comes here and not at
    // Update.
    EXPECT_EQ(engineErrorOf([&] { rs->Fields(QStringLiteral("Quantity")).setValue(QStringLiteral("many")); }), err::ConversionError);
    // Customer holds 255 characters; 256 is the shortest text that does not fit. It is refused,
    // not cut.
    EXPECT_EQ(engineErrorOf([&] { rs->Fields(QStringLiteral("Customer")).setValue(QString(256, QLatin1Char('x'))); }),
              err::FieldTooSmall);
    // Ends the edit left open by the refused values, so that the move starts clean.
    rs->CancelUpdate();
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_EQ(engineErrorOf([&] { rs->Edit(); }), err::NoCurrentRecord);
    // The move past the only record was allowed and ended at EOF; a further one from there is an
    // error.
    EXPECT_EQ(engineErrorOf([&] { rs->MoveNext(); }), err::NoCurrentRecord);

    auto snapshot = db->OpenRecordset(ShipmentView, dbOpenSnapshot);
    EXPECT_FALSE(snapshot->Updatable());
    // A snapshot refuses already at Edit, before any value is set.
    EXPECT_EQ(engineErrorOf([&] { snapshot->Edit(); }), err::ReadOnly);
    rs->Close();
    // A closed set can still be called, and answers with an error number.
    EXPECT_EQ(engineErrorOf([&] { rs->MoveFirst(); }), err::ObjectInvalid);
}

TEST_P(RecordsetTest, QueriesThatCannotBeWrittenByKeyAreReadOnly)
{
    addShipment(QStringLiteral("A"), QStringLiteral("J-100"), 1);
    addShipment(QStringLiteral("A"), QStringLiteral("J-200"), 2);
    // A row of the first two queries may stand for several shipments. The third has no join
    // condition, so each shipment appears once for every job. In none of them does a result row
    // belong to one key alone.
    for (const char* text : {"SELECT DISTINCT Customer FROM Shipments",
                             "SELECT Customer, Sum(Quantity) AS Total FROM Shipments GROUP BY Customer",
                             "SELECT Shipments.Customer, J.[Job Number] FROM Shipments, [Job Lookup Table] AS J"}) {
        auto rs = db->OpenRecordset(QString::fromLatin1(text));
        EXPECT_FALSE(rs->Updatable()) << text;
        // They are read-only but still read like other sets.
        EXPECT_GT(rs->RecordCount(), 0) << text;
    }
}

TEST_P(RecordsetTest, ForwardOnlyReadsOnceFromStartToEnd)
{
    for (int i = 0; i < 5; ++i)
        addShipment(QStringLiteral("C%1").arg(i), QStringLiteral("J-100"), i);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT Quantity FROM Shipments ORDER BY Quantity"), dbOpenSnapshot, dbForwardOnly);
    int sum = 0;
    // Only EOF is asked for, since a forward-only set is read as it goes.
    while (!rs->IsEOF()) {
        sum += rs->Fields(0).Value().toInt();
        rs->MoveNext();
    }
    // The total is right only when each row was read once.
    EXPECT_EQ(sum, 0 + 1 + 2 + 3 + 4);
    EXPECT_EQ(engineErrorOf([&] { rs->MovePrevious(); }), err::OperationNotSupported);
}

// A set of a query with parameters describes its fields also when no record meets them,
// whichever way it reads.
TEST_P(RecordsetTest, AnEmptySetOfAQueryWithParametersHasItsFields)
{
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 500, QStringLiteral("7/4/2026"));
    auto query = db->CreateQueryDef(QString(), QStringLiteral(
        "PARAMETERS [From] DateTime; SELECT Customer, ReqShipDate FROM Shipments WHERE ReqShipDate >= [From]"));
    // The one shipment is of 2026, so no record meets the condition and the fields cannot be
    // learned from a first row.
    query->Parameters(QStringLiteral("From")).setValue(QDate(2027, 1, 1));
    for (const RecordsetType type : {dbOpenDynaset, dbOpenSnapshot, dbOpenForwardOnly}) {
        auto rs = query->OpenRecordset(type);
        EXPECT_TRUE(rs->IsEOF()) << type;
        // Stops the test when fields are missing, since the next lines ask for index 1.
        ASSERT_EQ(rs->FieldCount(), 2) << type;
        EXPECT_EQ(rs->Fields(1).Name(), QStringLiteral("ReqShipDate")) << type;
        EXPECT_EQ(rs->Fields(1).Type(), dbDate) << type;
    }
}

TEST_P(RecordsetTest, EmptySetIsAtBothEnds)
{
    auto rs = db->OpenRecordset(ShipmentView);
    EXPECT_TRUE(rs->IsBOF());
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_EQ(rs->RecordCount(), 0);
    // The field itself is there; it is its value that needs a current record.
    EXPECT_EQ(engineErrorOf([&] { rs->Fields(0).Value(); }), err::NoCurrentRecord);
}

TEST_P(RecordsetTest, MisuseOfSetsAndTheirTablesRaisesTheEngineNumbersAndChangesNothing)
{
    addShipment(QStringLiteral("A"), QStringLiteral("J-100"), 1);
    addShipment(QStringLiteral("B"), QStringLiteral("J-200"), 2);
    // An empty table beside those of the fixture. It is used to test clones, sets without rows
    // and, at the end, a drop that is allowed.
    db->Execute(QStringLiteral("CREATE TABLE Scratch (N LONG)"));
    const auto view = [&](RecordsetType type = dbOpenDynaset) { return db->OpenRecordset(ShipmentView, type); };
    // Sets the filter and opens the filtered set in one action, so a bad filter is caught
    // whichever of the two raises the error. The set returned outlives the unfiltered one.
    const auto filteredBy = [&](const char* filter) {
        auto rs = view();
        rs->setFilter(QString::fromLatin1(filter));
        return rs->OpenRecordset();
    };
    struct Case {
        const char* what;
        std::function<void()> action;
        int error;
    };
    // Each action keeps its sets in local variables: they are open when the table is dropped, and
    // gone once the error has left the action, so no case holds up the next. The last case raises
    // nothing, which shows that a closed set no longer counts as a reader.
    const std::vector<Case> cases = {
        {"deleting a table a set reads", [&] { auto rs = view(); db->DeleteTableDef(QStringLiteral("Packaging Table")); },
         err::TableInUse},
        {"dropping it through SQL", [&] { auto rs = view(dbOpenSnapshot); db->Execute(QStringLiteral("DROP TABLE Shipments")); },
         err::TableInUse},
        {"deleting a table a clone still reads",
         [&] {
             auto rs = db->OpenRecordset(QStringLiteral("Scratch"));
             auto clone = rs->Clone();
             // Closing the original is not enough: the clone goes on reading the table and must
             // hold off the delete on its own.
             rs->Close();
             db->DeleteTableDef(QStringLiteral("Scratch"));
         },
         err::TableInUse},
        {"a filter that is no expression", [&] { filteredBy("Quantity = = 3"); }, err::SyntaxInExpression},
        {"a filter with an open parenthesis", [&] { filteredBy("(Quantity > 1"); }, err::SyntaxInExpression},
        {"a Find that is no expression", [&] { view()->FindFirst(QStringLiteral("Quantity = = 3")); }, err::SyntaxInFind},
        {"a Find in a copy", [&] { view(dbOpenSnapshot)->FindFirst(QStringLiteral("Customer Like")); }, err::SyntaxInFind},
        {"MoveFirst on an empty set", [&] { filteredBy("Quantity > 99")->MoveFirst(); }, err::NoCurrentRecord},
        {"MoveLast on an empty set", [&] { filteredBy("Quantity > 99")->MoveLast(); }, err::NoCurrentRecord},
        {"MoveLast on an empty copy", [&] { db->OpenRecordset(QStringLiteral("Scratch"), dbOpenSnapshot)->MoveLast(); },
         err::NoCurrentRecord},
        {"a table no set reads any more", [&] { db->OpenRecordset(QStringLiteral("Scratch"))->Close(); }, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engineErrorOf(c.action), c.error) << c.what;
        // Checked after every case, so a drop that raised its error but went through all the same
        // would show at once. The four tables include Scratch.
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments")), 2) << c.what;
        EXPECT_EQ(db->TableDefNames().size(), 4) << c.what;
    }
    // The same delete that failed while the clone was open.
    EXPECT_EQ(engineErrorOf([&] { db->DeleteTableDef(QStringLiteral("Scratch")); }), 0) << "once no set reads it";
}

TEST_P(RecordsetTest, FilterNamesComputedAndAliasedColumnsAndKeepsTheSetUpdatable)
{
    addShipment(QStringLiteral("Light"), QStringLiteral("J-100"), 1);   // 12.5 lb in 12x12x10: PCF 15
    addShipment(QStringLiteral("Dense"), QStringLiteral("J-200"), 2);   // 36 lb in 24x12x12: PCF 18
    // There is no job J-999, so the PCF Code of this shipment is Null.
    addShipment(QStringLiteral("None"), QStringLiteral("J-999"), 3);
    auto rs = db->OpenRecordset(ShipmentView + QStringLiteral(" ORDER BY Customer"));
    // 18 alone is above 16. In the last filter Light comes in with 15 and Dense with quantity 2,
    // while the Null of None meets neither condition. Results are in the order by Customer, which
    // the filtered set keeps.
    for (const auto& [filter, customers] : {std::pair{"[PCF Code] > 16", "Dense"}, std::pair{"[PCF Code] Is Null", "None"},
                                            std::pair{"[PCF Code] < 16 Or Quantity = 2", "Dense,Light"}}) {
        rs->setFilter(QString::fromLatin1(filter));
        auto narrowed = rs->OpenRecordset();
        QStringList names;
        for (; !narrowed->IsEOF(); narrowed->MoveNext())
            names << narrowed->Fields(QStringLiteral("Customer")).Value().toString();
        EXPECT_EQ(names.join(u','), QString::fromLatin1(customers)) << filter;
        EXPECT_TRUE(narrowed->Updatable()) << filter;
    }
    auto aliased = db->OpenRecordset(QStringLiteral("SELECT Customer AS Who, Quantity * 10 AS Tenfold FROM Shipments"));
    // Both names exist only in the SELECT list, so the filter has to be traced back to their
    // expressions. 2 * 10 is 20, and the text is compared without case.
    aliased->setFilter(QStringLiteral("Tenfold = 20 And Who = 'dense'"));
    EXPECT_EQ(aliased->OpenRecordset()->RecordCount(), 1);
    // The search runs in the unfiltered set, where None with 3 * 10 = 30 is the first above 25;
    // the filter set above does not narrow it.
    EXPECT_TRUE(aliased->FindFirst(QStringLiteral("Tenfold > 25")));
    EXPECT_EQ(aliased->Fields(QStringLiteral("Who")).Value().toString(), QStringLiteral("None"));
}

TEST_P(RecordsetTest, FilterOnATopSetKeepsToTheRowsTheTopGives)
{
    for (int quantity : {5, 4, 3, 2, 1})
        addShipment(QStringLiteral("C%1").arg(quantity), QStringLiteral("J-100"), quantity);
    auto top = db->OpenRecordset(QStringLiteral("SELECT TOP 3 Customer, Quantity FROM Shipments ORDER BY Quantity DESC"));
    // TOP 3 gives 5, 4 and 3, of which the filter keeps 4 and 3. Put into the query's own WHERE it
    // would act before TOP and let in 2 as well.
    top->setFilter(QStringLiteral("Quantity < 5"));
    auto narrowed = top->OpenRecordset();
    QStringList names;
    for (; !narrowed->IsEOF(); narrowed->MoveNext())
        names << narrowed->Fields(QStringLiteral("Customer")).Value().toString();
    EXPECT_EQ(names.join(u','), QStringLiteral("C4,C3"));
}

TEST_P(RecordsetTest, DeletingEveryRecordWithMoveNextEndsAtTheEnd)
{
    for (int i = 0; i < 3; ++i)
        addShipment(QStringLiteral("C%1").arg(i), QStringLiteral("J-100"), i);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments ORDER BY Customer"));
    int deleted = 0;
    while (!rs->IsEOF()) {
        rs->Delete();
        ++deleted;
        // Delete leaves the set on the removed row, and this step goes to the one after it.
        // Without it the next Delete would meet a row already gone.
        rs->MoveNext();
    }
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments")), 0);
    // The last MoveNext of the loop reached the end without an error; one more raises it.
    EXPECT_EQ(engineErrorOf([&] { rs->MoveNext(); }), err::NoCurrentRecord) << "past the end";
}

// A large set reads its keys as they are needed, and finishes reading before anything
// writes, so that a write cannot move rows under the reading statement.
class LargeSetTest : public ShipmentFixture {
protected:
    // Row i gets Quantity i, so in the order by Quantity the value of a row is also its position.
    void fill(int rows)
    {
        auto insert = db->CreateQueryDef(QString(), QStringLiteral("INSERT INTO Shipments (Customer, Quantity) VALUES ([c], [q])"));
        Workspace& ws = dbEngine.Workspaces(0);
        // One transaction for all rows; otherwise SQLite would commit each insert to disk by
        // itself.
        ws.BeginTrans();
        for (int i = 0; i < rows; ++i) {
            insert->Parameters(QStringLiteral("c")).setValue(QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')));
            insert->Parameters(QStringLiteral("q")).setValue(i);
            insert->Execute();
        }
        ws.CommitTrans();
        // With the index SQLite can deliver the rows in order as it goes. Without it the whole
        // table would have to be sorted before the first row, and there would be no half-read
        // order for a write to disturb.
        db->Execute(QStringLiteral("CREATE INDEX ByQuantity ON Shipments (Quantity)"));
    }
};

TEST_F(LargeSetTest, KeysAreReadAsNeededAndAllOfThemWhenCounted)
{
    fill(5000);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments ORDER BY Quantity"));
    EXPECT_FALSE(rs->IsPopulated());
    // Tells how many keys are read so far, without reading more.
    EXPECT_LT(rs->KnownRecordCount(), 5000);
    // Goes beyond the keys read at open, so the set has to read on at least this far.
    rs->setAbsolutePosition(3000);
    EXPECT_EQ(rs->Fields(QStringLiteral("Quantity")).Value().toInt(), 3000);
    // An exact count needs all the keys, so asking for it finishes the reading.
    EXPECT_EQ(rs->RecordCount(), 5000);
    EXPECT_TRUE(rs->IsPopulated());
    rs->MoveLast();
    EXPECT_EQ(rs->Fields(QStringLiteral("Quantity")).Value().toInt(), 4999);
}

TEST_F(LargeSetTest, EveryRowReadsWhileTheKeysAreStillBeingRead)
{
    fill(5000);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments ORDER BY Quantity"));
    // Does not ask for the count, which would read all the keys at once and leave nothing to test.
    for (int expected = 0; !rs->IsEOF(); rs->MoveNext(), ++expected)
        ASSERT_EQ(rs->Fields(QStringLiteral("Quantity")).Value().toInt(), expected);
}

TEST_F(LargeSetTest, AWriteFinishesTheReadingFirstSoNoRowIsSeenTwiceOrLost)
{
    fill(5000);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments ORDER BY Quantity"));
    ASSERT_FALSE(rs->IsPopulated());
    // Moves the first rows to the end of the order the keys are read in.
    db->Execute(QStringLiteral("UPDATE Shipments SET Quantity = Quantity + 100000 WHERE Quantity < 500"));
    // The update went through the database, not through this set, and still made the set finish
    // reading first.
    EXPECT_TRUE(rs->IsPopulated());
    EXPECT_EQ(rs->RecordCount(), 5000);
    EXPECT_TRUE(rs->Updatable());
    // Quantities 0 to 499 became 100000 to 100499 and now stand at the end of the index. A reading
    // still under way would meet them a second time there; the 5000 different ids over 5000
    // records rule out both repeats and gaps.
    std::set<qint64> ids;
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
        ids.insert(rs->Fields(QStringLiteral("ShipmentID")).Value().toLongLong());
    EXPECT_EQ(ids.size(), 5000u);
}

TEST_F(LargeSetTest, ABookmarkBeyondTheKeysReadSoFarIsFound)
{
    fill(5000);
    auto all = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments ORDER BY Quantity"));
    all->MoveLast();
    const Bookmark last = all->bookmark();
    auto fresh = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments ORDER BY Quantity"));
    // The key of the last record is not read yet in this set, so it must read on until it finds
    // it. The bookmark comes from another set, so it cannot depend on that set's own state.
    fresh->setBookmark(last);
    EXPECT_EQ(fresh->Fields(QStringLiteral("Quantity")).Value().toInt(), 4999);
}

TEST_F(LargeSetTest, UnderARollbackJournalAllKeysAreReadAtOpen)
{
    fill(5000);
    // The file is in WAL mode, and SQLite can change that only when no other connection is open.
    db->Close();
    DBEngine remote;
    // Makes the engine take the file for one on a network and use a rollback journal.
    remote.setNetworkFileSystemProbe([](const QString&) { return true; });
    remote.setNoticeHandler([](const QString&) {});
    auto rs = remote.OpenDatabase(path)->OpenRecordset(QStringLiteral("SELECT * FROM Shipments"));
    // Under a rollback journal a SELECT not yet finished holds a shared lock that keeps writers
    // from committing, so the keys are not left half read.
    EXPECT_TRUE(rs->IsPopulated());
    // Complete without RecordCount, which would have read them all itself.
    EXPECT_EQ(rs->KnownRecordCount(), 5000);
}

// Rows whose every value follows from their number, read across many pages.
class WalkTest : public ShipmentCase {
protected:
    static constexpr int Rows = 3000;
    void SetUp() override
    {
        // Must come first: it opens `db`, which the lines below use.
        ShipmentCase::SetUp();
        auto insert = db->CreateQueryDef(QString(), QStringLiteral(
            "INSERT INTO Shipments (Customer, Quantity, ReqShipDate, Late, Comments) VALUES ([c], [q], [d], [l], [m])"));
        Workspace& ws = dbEngine.Workspaces(0);
        ws.BeginTrans();
        for (int i = 0; i < Rows; ++i) {
            insert->Parameters(QStringLiteral("c")).setValue(customer(i));
            insert->Parameters(QStringLiteral("q")).setValue(i);
            // Rows 6, 13, 20 and so on have no date.
            insert->Parameters(QStringLiteral("d")).setValue(
                i % 7 == 6 ? QVariant() : QVariant(runtime::WallClock(day(i), timeOfDay(i))));
            insert->Parameters(QStringLiteral("l")).setValue(i % 2 == 0);
            insert->Parameters(QStringLiteral("m")).setValue(comment(i));
            insert->Execute();
        }
        ws.CommitTrans();
    }

    // Five digits with zeros in front: 17 gives C00017, and texts sort as their numbers do.
    static QString customer(int i) { return QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')); }
    // Repeats after 400 days: row 3 is 1/4/2026, and row 400 is 1/1/2026 again.
    static QDate day(int i) { return QDate(2026, 1, 1).addDays(i % 400); }
    // Every third row has a time of day; the others are at midnight, which reads back as a date
    // alone.
    static QTime timeOfDay(int i) { return i % 3 == 0 ? QTime(13, 45, 10) : QTime(0, 0); }
    // Text that looks like a stored date stays text in a text field.
    static QVariant comment(int i) { return i % 5 == 0 ? QVariant(QStringLiteral("2026-01-02 10:00:%1").arg(i % 60, 2, 10, QLatin1Char('0'))) : QVariant(); }
    // What the fields of row i show.
    static QVariant reqShipDate(int i)
    {
        if (i % 7 == 6)
            return QVariant();
        // The value written has a time in either case, but midnight comes back as a QDate. Row 1
        // reads as the date 1/2/2026, row 3 as a QDateTime of 1/4/2026 13:45:10.
        return timeOfDay(i) == QTime(0, 0) ? QVariant(day(i)) : QVariant(runtime::WallClock(day(i), timeOfDay(i)));
    }
    // A failed ASSERT leaves this helper only; the caller goes on with its next row.
    static void expectRow(Recordset& rs, int i)
    {
        ASSERT_EQ(rs.Fields(QStringLiteral("Quantity")).Value(), QVariant(i));
        ASSERT_EQ(rs.Fields(QStringLiteral("Customer")).Value(), QVariant(customer(i))) << i;
        const QVariant date = rs.Fields(QStringLiteral("ReqShipDate")).Value();
        // The kind is checked apart from the value, so a date that came back as text or with a
        // needless time is named as such.
        ASSERT_EQ(date.typeId(), reqShipDate(i).typeId()) << i;
        ASSERT_EQ(date, reqShipDate(i)) << i;
        ASSERT_EQ(rs.Fields(QStringLiteral("Late")).Value(), QVariant(i % 2 == 0)) << i;
        ASSERT_EQ(rs.Fields(QStringLiteral("Comments")).Value(), comment(i)) << i;
    }
};

TEST_P(WalkTest, EveryRowReadsAsWrittenAcrossPagesWhileOtherRowsAreReadBetween)
{
    // In the table's order the pages are read by key range, in another order by their keys.
    struct Order {
        const char* sql;
        bool descending;
    };
    for (const Order order : {Order{"SELECT * FROM Shipments", false},
                              Order{"SELECT * FROM Shipments ORDER BY Quantity DESC", true}}) {
        SCOPED_TRACE(order.sql);
        auto rs = db->OpenRecordset(QString::fromLatin1(order.sql));
        // The row number at a position: in descending order position 0 holds row 2999 and position
        // 2999 holds row 0.
        const auto rowAt = [&](qint64 position) { return int(order.descending ? Rows - 1 - position : position); };
        for (qint64 p = 0; !rs->IsEOF(); rs->MoveNext(), ++p) {
            if (p % 500 == 0) {
                // A grid's reads elsewhere, between two fields of the current record: two
                // neighbours in every page read those pages and push the current one out.
                ASSERT_EQ(rs->Fields(QStringLiteral("Quantity")).Value(), QVariant(rowAt(p)));
                // Steps of 256 from 10 up to 2826 give twelve pairs of neighbours spread over the
                // set.
                for (qint64 q = 10; q + 1 < Rows; q += 256) {
                    for (const qint64 r : {q, q + 1}) {
                        // Column 0 is ShipmentID, the key, and the bookmark of a row is that same
                        // number. Neither call moves the current record.
                        ASSERT_EQ(rs->ValueAt(r, 0).toLongLong(), rs->BookmarkAt(r));
                        ASSERT_EQ(rs->ValueAt(r, 2), QVariant(customer(rowAt(r))));
                    }
                }
            }
            // After the reads elsewhere the current record must still give all its fields, though
            // its page may have to be fetched again.
            expectRow(*rs, rowAt(p));
        }
        // Past the last record there is no position, and the set answers -1.
        EXPECT_EQ(rs->AbsolutePosition(), -1);
        // Back again, page after page from the end.
        rs->MoveLast();
        for (qint64 p = Rows - 1; !rs->IsBOF(); rs->MovePrevious(), --p)
            expectRow(*rs, rowAt(p));
        // A clone walking on from the record after this set's pushes its page out.
        rs->setAbsolutePosition(5);
        expectRow(*rs, rowAt(5));
        auto clone = rs->Clone();
        // Starts right behind the record `rs` stands on and walks to the end, through pages both
        // sets share.
        clone->setAbsolutePosition(6);
        for (qint64 p = 6; !clone->IsEOF(); clone->MoveNext(), ++p)
            ASSERT_EQ(clone->Fields(QStringLiteral("Quantity")).Value(), QVariant(rowAt(p)));
        // `rs` has not moved, so it must read row 5 again and not whatever the clone read last.
        expectRow(*rs, rowAt(5));
    }
}

TEST_P(WalkTest, ARecordWithATimeOfDayIsWrittenAndItsChangeByAnotherProgramIsAConflict)
{
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments ORDER BY Quantity"));
    rs->setAbsolutePosition(3);   // 13:45:10 on its day
    ASSERT_EQ(rs->Fields(QStringLiteral("ReqShipDate")).Value(), reqShipDate(3));
    rs->Edit();
    rs->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("mine"));
    rs->Update();   // compared with the stored text exactly: no conflict
    // Also shows that the date and its time were left alone by a change to Comments.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Quantity = 3 AND Comments = 'mine' "
                                   "AND ReqShipDate = #1/4/2026 13:45:10#")), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("Comments")).Value(), QVariant(QStringLiteral("mine")));

    // From here on the record as it was read is what Update compares with.
    rs->Edit();
    DBEngine otherEngine;
    auto other = otherEngine.OpenDatabase(path);
    // One second later, in a field this edit never touches: a conflict is any change to the
    // record, not just one to the same field.
    other->Execute(QStringLiteral("UPDATE Shipments SET ReqShipDate = #1/4/2026 13:45:11# WHERE Quantity = 3"));
    rs->Fields(QStringLiteral("Comments")).setValue(QStringLiteral("again"));
    EXPECT_EQ(engineErrorOf([&] { rs->Update(); }), err::WriteConflict);
    // The refused Update wrote nothing, so the text of the first edit is still there.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Shipments WHERE Quantity = 3 AND Comments = 'mine'")), 1);
}

// Bookmarks, Find and Filter reach records on every page, read yet or not.
TEST_P(WalkTest, BookmarksFindAndFilterReachRecordsOnAnyPage)
{
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Shipments ORDER BY Quantity DESC"));
    ASSERT_TRUE(rs->FindFirst(QStringLiteral("Quantity = 17")));
    // 2999 - 17 = 2982, far from the start, so the search cannot rest on the first page.
    EXPECT_EQ(rs->AbsolutePosition(), Rows - 1 - 17);
    const Bookmark seventeen = rs->bookmark();
    // Goes on downwards from row 17. The pattern takes C00000 to C00009, so 16 to 10 are passed
    // and 9 is the first match; case does not matter.
    ASSERT_TRUE(rs->FindNext(QStringLiteral("Customer Like 'c0000*'")));
    expectRow(*rs, 9);
    rs->MoveFirst();
    // Comes back from the first record to one about 3000 rows away by its key alone.
    rs->setBookmark(seventeen);
    expectRow(*rs, 17);

    rs->setFilter(QStringLiteral("Quantity >= 2900 And Late = Yes"));
    auto late = rs->OpenRecordset();
    EXPECT_TRUE(late->Updatable());
    // The rows 2900 to 2999 with even numbers. In descending order the first is 2998 and the last
    // 2900.
    EXPECT_EQ(late->RecordCount(), 50);
    expectRow(*late, 2998);
    late->MoveLast();
    expectRow(*late, 2900);
}

TEST_P(RecordsetTest, AppendingRecordsFillsTheColumnsTheTableHasConvertedByTheirTypes)
{
    addShipment(QStringLiteral("Acme"), QStringLiteral("J-100"), 500, QStringLiteral("7/4/2026"), true);
    addShipment(QStringLiteral("Bolt"), QStringLiteral("NO-SUCH-JOB"), 7);
    // Into a database file, and into a table of the set's own database.
    const std::vector<std::shared_ptr<Database>> targets = {dbEngine.CreateDatabase(folder.file(QStringLiteral("cache.db"))), db};
    for (const auto& target : targets) {
        SCOPED_TRACE(target == db ? "into its own database" : "into a file");
        // Id is not in the view and numbers itself. The columns named alike are filled and
        // converted: a number to text for Quantity, a real number to a whole one for PCF Code.
        // Fields of the view without a column here are left out. Customer takes 4 characters, just
        // enough for Acme and Bolt.
        target->Execute(QStringLiteral("CREATE TABLE Copy (Id COUNTER, Customer TEXT(4), Quantity TEXT(20),"
                                       " [PCF Code] LONG, ReqShipDate DATETIME, Late YESNO)"));
        auto view = db->OpenRecordset(ShipmentView + QStringLiteral(" ORDER BY Customer"));
        // The append must take the records from the first one on, not from the current one, and
        // leave the set here on the second.
        view->MoveLast();

        EXPECT_EQ(view->AppendRecordsTo(*target, QStringLiteral("Copy")), 2);
        EXPECT_EQ(view->AbsolutePosition(), 1);   // the current record stays
        // Id follows the order in which the records were added, and so shows that the order of the
        // view was kept.
        auto copy = target->OpenRecordset(QStringLiteral("SELECT * FROM Copy ORDER BY Id"));
        ASSERT_EQ(copy->RecordCount(), 2);
        EXPECT_EQ(copy->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("Acme"));
        EXPECT_EQ(copy->Fields(QStringLiteral("Quantity")).Value(), QVariant(QStringLiteral("500")));
        EXPECT_EQ(copy->Fields(QStringLiteral("PCF Code")).Value().toInt(), 15);
        EXPECT_EQ(copy->Fields(QStringLiteral("ReqShipDate")).Value().toDate(), QDate(2026, 7, 4));
        EXPECT_EQ(copy->Fields(QStringLiteral("Late")).Value(), QVariant(true));
        copy->MoveNext();
        EXPECT_EQ(copy->Fields(QStringLiteral("Id")).Value().toInt(), 2);
        EXPECT_EQ(copy->Fields(QStringLiteral("Customer")).Value().toString(), QStringLiteral("Bolt"));
        // Bolt has no job, and its Null arrives as Null, not as 0.
        EXPECT_TRUE(copy->Fields(QStringLiteral("PCF Code")).Value().isNull());
        EXPECT_EQ(copy->Fields(QStringLiteral("Late")).Value(), QVariant(false));
    }

    // A value the column refuses adds none of the records.
    addShipment(QStringLiteral("Columbus"), QStringLiteral("J-100"), 1);
    auto again = db->OpenRecordset(ShipmentView + QStringLiteral(" ORDER BY Customer"));
    for (const auto& target : targets) {
        SCOPED_TRACE(target == db ? "into its own database" : "into a file");
        EXPECT_EQ(engineErrorOf([&] { again->AppendRecordsTo(*target, QStringLiteral("Copy")); }), err::FieldTooSmall);
        // Still the two records of the first append: those added before the refused one were taken
        // back.
        EXPECT_EQ(target->OpenRecordset(QStringLiteral("SELECT Id FROM Copy"), dbOpenSnapshot)->RecordCount(), 2);
    }
}

// The LargeSetTest cases are TEST_F and need no such line.
INSTANTIATE_BOTH_BACKENDS(RecordsetTest);
INSTANTIATE_BOTH_BACKENDS(WalkTest);
