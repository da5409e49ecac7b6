/*
 * Tests the data source that opens a query on a database file, moves through its records and
 * writes pending edits. Settings take effect at Refresh; before it there is no record set, and the
 * navigation button checked here is disabled. A move writes the pending edit first: a handler of
 * aboutToUpdate can refuse it, and a failed write goes to the error signal and, unless handled, to
 * a message. In both cases the position and the edit stay as they were.
 */
#include "SampleDatabase.h"
#include "forms/ScriptedPrompter.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/forms/DataSource.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class DataSourceTest : public testing::Test {
protected:
    // Tests that need another mode, such as read-only or a snapshot, set it before calling this.
    void open(const QString& source = QStringLiteral("SELECT * FROM T ORDER BY ID"))
    {
        data.setDatabaseName(sample.path());
        data.setRecordSource(source);
        data.Refresh();
    }
    void click(const char* button)
    {
        // Buttons are found by object name; a name that matches nothing would give a null widget.
        QTest::mouseClick(data.findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    // Changes the Name of the current record without writing it.
    void editName(const QString& name)
    {
        // Edit has to come before the field is set, and both need an open record set with a
        // current record.
        data.Recordset()->Edit();
        data.Recordset()->Fields(QStringLiteral("Name")).setValue(name);
    }

    // Declared before data, which is built from its engine and is therefore destroyed first.
    SampleDatabase sample;
    forms::DataSource data{sample.engine()};
};

} // namespace

TEST_F(DataSourceTest, RefreshOpensTheRecordSourceOnTheDatabase)
{
    QSignalSpy recordsets(&data, &forms::DataSource::recordsetChanged);
    QSignalSpy records(&data, &forms::DataSource::recordChanged);
    open();
    ASSERT_NE(data.Recordset(), nullptr);
    EXPECT_EQ(data.Recordset()->RecordCount(), 3);
    EXPECT_TRUE(data.Recordset()->Updatable());
    EXPECT_EQ(data.Database()->filePath(), sample.path());
    EXPECT_EQ(data.currentPosition(), 0);
    EXPECT_EQ(recordsets.count(), 1);
    EXPECT_EQ(records.count(), 1);
}

TEST_F(DataSourceTest, ParametersOfTheRecordSourceAreBoundAsValues)
{
    data.setDatabaseName(sample.path());
    const QString statement = "PARAMETERS [Wanted] Text(255); SELECT * FROM T WHERE Name = [Wanted] OR Carrier = [Wanted]";
    // The third value shows that parameters are not pasted into the statement: between quotes it
    // would turn the condition into one that is true for each row, but as a plain value it matches
    // none. ABF finds its row through Carrier, the second use of the same parameter.
    const struct {
        QString wanted;
        qint64 rows;
    } cases[] = {{"Beta", 1}, {"ABF", 1}, {"Beta' OR 'x'='x", 0}, {"\"Beta\"", 0}, {"Delta", 0}};
    for (const auto& c : cases) {
        data.setRecordSource(statement, {{"Wanted", c.wanted}});
        data.Refresh();
        EXPECT_EQ(data.Recordset()->RecordCount(), c.rows) << c.wanted.toStdString();
        EXPECT_EQ(data.RecordSourceParameters().size(), 1);
    }
    // Refreshed again, the source runs with the same values; a new source drops them.
    data.setRecordSource(statement, {{"Wanted", "Gamma"}});
    data.Refresh();
    // Nothing is set between the two calls, so the second one depends on the values kept from
    // before.
    data.Refresh();
    EXPECT_EQ(data.Recordset()->Fields("ID").Value().toInt(), 3);
    EXPECT_TRUE(data.Recordset()->Updatable());
    data.setRecordSource("SELECT * FROM T");
    EXPECT_TRUE(data.RecordSourceParameters().isEmpty());
}

TEST_F(DataSourceTest, ReadOnlyOpensARecordSetThatCannotBeUpdated)
{
    data.setReadOnly(true);
    open();
    EXPECT_FALSE(data.Recordset()->Updatable());
}

TEST_F(DataSourceTest, SnapshotTypeOpensASnapshot)
{
    data.setRecordsetType(engine::dbOpenSnapshot);
    open();
    EXPECT_EQ(data.Recordset()->Type(), engine::dbOpenSnapshot);
}

TEST_F(DataSourceTest, WithoutARecordSourceOpensTheDatabaseOnly)
{
    open(QString());
    EXPECT_NE(data.Database(), nullptr);
    EXPECT_EQ(data.Recordset(), nullptr);
}

TEST_F(DataSourceTest, AFailedRefreshThrowsAndKeepsWhatWasOpen)
{
    open();
    const auto opened = data.Recordset();
    data.setRecordSource(QStringLiteral("NoSuchTable"));
    // Setting the bad source raised nothing; the error comes when Refresh tries to open it.
    EXPECT_THROW(data.Refresh(), engine::EngineError);
    // The very same record set, not one opened again, so a caller can go on working after the
    // failure.
    EXPECT_EQ(data.Recordset(), opened);

    data.setDatabaseName(sample.path() + QStringLiteral(".missing"));
    try {
        data.Refresh();
        // Reached when Refresh does not throw. The try block is used because the error's number
        // has to be checked too.
        ADD_FAILURE() << "a missing file opened";
    } catch (const engine::EngineError& e) {
        EXPECT_EQ(e.number(), engine::err::FileNotFound);
    }
    EXPECT_EQ(data.Recordset(), opened);
}

TEST_F(DataSourceTest, NavigationButtonsMoveTheRecordSetAndStopAtTheEnds)
{
    open();
    QSignalSpy records(&data, &forms::DataSource::recordChanged);
    // Each button with the position expected after it. Three records end at position 2, so the
    // second moveNext stays at 2, and the last movePrevious stays at 0.
    const std::vector<std::pair<const char*, qint64>> steps{
        {"moveNext", 1}, {"moveLast", 2}, {"moveNext", 2}, {"movePrevious", 1},
        {"moveFirst", 0}, {"movePrevious", 0}};
    for (const auto& [button, position] : steps) {
        click(button);
        EXPECT_EQ(data.currentPosition(), position) << button;
        EXPECT_EQ(data.Recordset()->AbsolutePosition(), position) << button;
    }
    // The signal comes for each click, also for the two that could not move: six steps, six
    // signals.
    EXPECT_EQ(records.count(), qsizetype(steps.size()));
}

TEST_F(DataSourceTest, ButtonsAreDisabledWithoutARecordSet)
{
    EXPECT_FALSE(data.findChild<QToolButton*>(QStringLiteral("moveNext"))->isEnabled());
    open();
    EXPECT_TRUE(data.findChild<QToolButton*>(QStringLiteral("moveNext"))->isEnabled());
}

TEST_F(DataSourceTest, ShowsItsCaptionBetweenTheButtons)
{
    data.setCaption(QStringLiteral("Order Status:  On-Time"));
    EXPECT_EQ(data.findChild<QLabel*>(QStringLiteral("caption"))->text(), "Order Status:  On-Time");
    EXPECT_EQ(data.caption(), "Order Status:  On-Time");
}

TEST_F(DataSourceTest, MovingWritesAPendingEditFirst)
{
    open();
    QSignalSpy updating(&data, &forms::DataSource::aboutToUpdate);
    QSignalSpy updated(&data, &forms::DataSource::recordUpdated);
    editName(QStringLiteral("Changed"));
    click("moveNext");
    EXPECT_EQ(data.currentPosition(), 1);
    EXPECT_EQ(sample.storedField(1, QStringLiteral("Name")), "Changed");
    EXPECT_EQ(updating.count(), 1);
    ASSERT_EQ(updated.count(), 1);
    // The first argument is the position of the record that was written, 0, although the data
    // source already stands on 1. The second tells whether the record was new.
    EXPECT_EQ(updated.at(0).at(0).toLongLong(), 0);
    EXPECT_FALSE(updated.at(0).at(1).toBool());
}

TEST_F(DataSourceTest, AHandlerCanRefuseTheWriteAndTheRecordStays)
{
    open();
    QObject::connect(&data, &forms::DataSource::aboutToUpdate, [](bool* cancel) { *cancel = true; });
    editName(QStringLiteral("Changed"));
    click("moveNext");
    EXPECT_EQ(data.currentPosition(), 0);
    EXPECT_EQ(data.EditMode(), engine::dbEditInProgress);
    EXPECT_EQ(sample.storedField(1, QStringLiteral("Name")), "Alpha");
}

namespace {

// What the error handler answers, and how many messages the user should then see.
struct WriteErrorCase {
    bool handled;
    int prompts;
};

class DataSourceWriteError : public DataSourceTest, public testing::WithParamInterface<WriteErrorCase> {};

} // namespace

TEST_P(DataSourceWriteError, GoesToTheErrorSignalThenToAMessageAndTheEditStays)
{
    open();
    ScriptedPrompter prompts;
    // A message needs its answer queued before it appears; a handled error shows none, so nothing
    // is queued for it.
    if (!GetParam().handled)
        prompts.answer(forms::Answer::OK);
    std::vector<int> numbers;
    QObject::connect(&data, &forms::DataSource::error, [&](int number, const QString&, bool* handled) {
        numbers.push_back(number);
        *handled = GetParam().handled;
    });
    editName(QStringLiteral("Mine"));
    // The edit has begun with the record as it was read. This write from a second engine changes
    // the record underneath it, so the move below runs into a conflict.
    engine::DBEngine otherProgram;
    otherProgram.OpenDatabase(sample.path())->Execute(QStringLiteral("UPDATE T SET Name = 'Theirs' WHERE ID = 1"));

    click("moveNext");

    EXPECT_EQ(numbers, std::vector<int>{engine::err::WriteConflict});
    ASSERT_EQ(prompts.prompts().size(), size_t(GetParam().prompts));
    if (GetParam().prompts) {
        EXPECT_EQ(prompts.prompts()[0].text,
                  "The record was changed by another user after you read it; your change was not saved.");
        EXPECT_EQ(prompts.prompts()[0].icon, forms::Icon::Exclamation);
        EXPECT_EQ(prompts.prompts()[0].title, "Tarvelo");
    }
    EXPECT_EQ(data.currentPosition(), 0);
    EXPECT_EQ(data.EditMode(), engine::dbEditInProgress);
    // The user's text is still in the record and can be written again or dropped.
    EXPECT_EQ(data.Recordset()->Fields(QStringLiteral("Name")).Value(), "Mine");
}

INSTANTIATE_TEST_SUITE_P(Cases, DataSourceWriteError,
                         testing::Values(WriteErrorCase{false, 1}, WriteErrorCase{true, 0}));

TEST_F(DataSourceTest, AddNewBeginsARecordThatMovingWrites)
{
    open();
    QStringList events;
    QObject::connect(&data, &forms::DataSource::newRecordBegun, [&] { events << "begun"; });
    QObject::connect(&data, &forms::DataSource::recordChanged, [&] { events << "moved"; });
    // The flag prints as 1 for a new record, so the text holds the position and the kind of write.
    QObject::connect(&data, &forms::DataSource::recordUpdated,
                     [&](qint64 position, bool added) { events << QStringLiteral("written %1 %2").arg(position).arg(added); });

    ASSERT_TRUE(data.addNew());
    EXPECT_EQ(data.EditMode(), engine::dbEditAdd);
    data.Recordset()->Fields(QStringLiteral("Name")).setValue(QStringLiteral("Delta"));
    ASSERT_TRUE(data.moveLast());

    // addNew begins the record and makes it current, which gives the first two events. moveLast
    // then writes it as the fourth record, position 3, and only after that reports the move.
    EXPECT_EQ(events, QStringList({"begun", "moved", "written 3 1", "moved"}));
    EXPECT_EQ(data.currentPosition(), 3);
    EXPECT_EQ(data.Recordset()->Fields(QStringLiteral("Name")).Value(), "Delta");
    EXPECT_EQ(sample.rowsInFile(), 4);
}

TEST_F(DataSourceTest, CancelUpdateDropsThePendingEdit)
{
    open();
    QSignalSpy cancelled(&data, &forms::DataSource::editCancelled);
    editName(QStringLiteral("Changed"));
    data.cancelUpdate();
    EXPECT_EQ(data.EditMode(), engine::dbEditNone);
    // The field is back to its old value without a refresh.
    EXPECT_EQ(data.Recordset()->Fields(QStringLiteral("Name")).Value(), "Alpha");
    EXPECT_EQ(cancelled.count(), 1);
}

TEST_F(DataSourceTest, AGivenRecordSetBecomesTheCurrentOne)
{
    open();
    auto other = data.Database()->OpenRecordset(QStringLiteral("SELECT * FROM T WHERE ID > 1 ORDER BY ID"));
    // The query gives the records with ID 2 and 3, so this stands on position 1. The data source
    // has to take over that position instead of starting at the first record.
    other->MoveLast();
    QSignalSpy recordsets(&data, &forms::DataSource::recordsetChanged);
    QSignalSpy records(&data, &forms::DataSource::recordChanged);
    data.setRecordset(other);
    EXPECT_EQ(data.Recordset(), other);
    EXPECT_EQ(data.currentPosition(), 1);
    EXPECT_EQ(recordsets.count(), 1);
    EXPECT_EQ(records.count(), 1);
}
