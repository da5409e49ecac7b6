// The shipments window with automatic refresh on: on a database server another user's
// committed change to Shipments makes it read its view again at once, without its refresh
// timer; on a file only the timer does. The server database is the demo folder's book
// copied as the admin tool's migrate copies it, announcing the changes to Shipments.

#include "DemoFolder.h"
#include "forms/ScriptedPrompter.h"
#include "pg/TestServer.h"

#include "data/Schema.h"
#include "data/ShipmentViews.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/PreparedStatement.h"
#include "platform/engine/postgres/copy/ServerCopy.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/runtime/Clock.h"
#include "session/ErrorReport.h"
#include "session/basGlobals.h"
#include "settings/CKelvaneOptions.h"
#include "settings/SettingsStore.h"
#include "shipments/OtherUsersChanges.h"
#include "shipments/ShipmentsGrid.h"
#include "shipments/frmShipments.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using engine::postgres::Connection;
using engine::postgres::PreparedStatement;

const QDate Wednesday(2026, 3, 4);
// What the window promises of an announced change.
constexpr int WithinASecond = 1000;
constexpr int AllTab = 2;
constexpr int CommentsColumn = 19;

std::unique_ptr<Connection> superuser() { return std::make_unique<Connection>(test_pg::superuserConninfo(), QString(), QString()); }

// The demo folder's book copied to a database of its own on the test server; dropped
// afterwards.
class DemoOnTheServer {
public:
    explicit DemoOnTheServer(const DemoFolder& demo)
        : database_(QStringLiteral("shipments_window_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made_))
    {
        superuser()->exec(QStringLiteral("CREATE DATABASE %1").arg(database_));
        engine::DBEngine files;
        files.setSystemDB(demo.workgroupPath());
        files.setDefaultUser(QStringLiteral("shipping"));
        files.setDefaultPassword(QStringLiteral("shipping"));
        const auto book = files.OpenDatabase(demo.databasePath());
        Connection server(name(), QString(), QString());
        engine::postgres::CopyOptions options;
        options.announcedTables = {schema::ShipmentsTable};
        for (const schema::IndexStatement& index : schema::indexStatements())
            options.knownIndexes.append({index.name, index.statement});
        engine::postgres::copyToServer(*book, server, options);
        book->Close();
    }
    ~DemoOnTheServer() { superuser()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_)); }
    DemoOnTheServer(const DemoOnTheServer&) = delete;
    DemoOnTheServer& operator=(const DemoOnTheServer&) = delete;

    // The name the program opens it by (the password is in the cluster's password file).
    QString name() const { return test_pg::conninfoFor(database_); }

private:
    static inline int made_ = 0;
    QString database_;
};

// The shared state the window uses, as the frame sets it up, with automatic refresh on and the
// shared options naming the window's database.
class WindowFixture : public testing::Test {
protected:
    WindowFixture() { runtime::Clock::fix(QDateTime(Wednesday, QTime(9, 30))); }
    ~WindowFixture() override
    {
        form.reset();
        basGlobals::ResetSharedState();
        runtime::Clock::release();
    }

    void makeWindow(const QString& database, int refreshInterval)
    {
        settings::WriteSetting("Tarvelo", "Refresh", "Interval", QString::number(refreshInterval));
        settings::WriteSetting("Tarvelo", "Refresh", "Enabled", "True");
        basGlobals::SharedOptions = std::make_unique<CKelvaneOptions>();
        basGlobals::SharedOptions->setDatabaseName(database);
        form = std::make_unique<frmShipments>();
        asked = std::make_unique<QSignalSpy>(form.get(), &frmShipments::refreshRequested);
        arrived = std::make_unique<QSignalSpy>(form->findChild<shipments::OtherUsersChanges*>(),
                                               &shipments::OtherUsersChanges::arrived);
    }

    // The window's work queued for afterwards is done.
    static void settle() { QCoreApplication::processEvents(); }
    void tick() const { QMetaObject::invokeMethod(form->timRefreshTimer, "timeout"); }

    ScriptedPrompter prompts;
    std::unique_ptr<DemoFolder> demo = std::make_unique<DemoFolder>();
    std::unique_ptr<frmShipments> form;
    std::unique_ptr<QSignalSpy> asked;     // the window asked for its view to be read again
    std::unique_ptr<QSignalSpy> arrived;   // the server woke the window
};

class OtherUsersOnAServerTest : public WindowFixture {
protected:
    OtherUsersOnAServerTest()
    {
        // Without a workgroup file the program signs in to the server as its name says.
        makeWindow(server.name(), RefreshInterval);
        other = std::make_unique<Connection>(server.name(), QString(), QString());
    }

    // The window's data source open on the database, as its load opens it before any rows
    // are read; automatic refresh on, with the timer left to the test.
    void openTheDatabase()
    {
        basGlobals::AutoRefreshOn = true;
        basGlobals::RefreshInterval = RefreshInterval;
        form->Data1->setDatabaseName(server.name());
        form->Data1->Refresh();
        settle();
    }

    // Another user saves a comment on a shipment (the first one unless told).
    void otherUserComments(const QString& text, qint64 shipment = 0)
    {
        PreparedStatement save(*other, QStringLiteral("UPDATE \"Shipments\" SET \"Comments\" = $1 WHERE \"ShipmentID\" = "
                                                      "COALESCE($2, (SELECT min(\"ShipmentID\") FROM \"Shipments\"))"));
        save.bindAll({text, shipment ? QVariant(shipment) : QVariant()});
        save.run();
    }

    // Minutes: a tick of the timer only counts.
    static constexpr int RefreshInterval = 5;
    DemoOnTheServer server{*demo};
    std::unique_ptr<Connection> other;
};

} // namespace

TEST_F(OtherUsersOnAServerTest, AnotherUsersCommittedChangeAsksForTheViewWithoutTheTimer)
{
    openTheDatabase();
    otherUserComments(QStringLiteral("Changed at the office"));
    ASSERT_TRUE(asked->wait(WithinASecond));
    EXPECT_EQ(asked->count(), 1);
    EXPECT_FALSE(basGlobals::RefreshPending);

    // A change rolled back tells nothing; the next one is seen as the first was.
    other->exec(QStringLiteral("BEGIN; UPDATE \"Shipments\" SET \"Comments\" = 'never'; ROLLBACK"));
    otherUserComments(QStringLiteral("Changed again"));
    ASSERT_TRUE(asked->wait(WithinASecond));
    EXPECT_EQ(asked->count(), 2);
}

TEST_F(OtherUsersOnAServerTest, WhenTheViewCannotBeReadAgainNowTheChangeWaitsAsForTheTimer)
{
    openTheDatabase();
    QDialog question;
    question.setModal(true);
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool pending;                    // left to the frame's restore or the search's end
        std::function<void()> settleIt;  // after which the view is asked for
    };
    const Case cases[] = {
        {"automatic refresh off", [] { basGlobals::AutoRefreshOn = false; }, false,
         [this] { QTest::mouseClick(form->cmdRefresh, Qt::LeftButton); }},
        {"search results shown", [this] { form->setWindowTitle(QStringLiteral("Search Results (Read Only)")); }, true, {}},
        {"a dialog open", [&] { question.show(); }, false,
         [&] {
             question.close();
             tick();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked->clear();
        arrived->clear();
        basGlobals::RefreshPending = false;
        c.prepare();
        otherUserComments(QString::fromLatin1(c.name));
        ASSERT_TRUE(arrived->wait(WithinASecond));
        settle();
        EXPECT_EQ(asked->count(), 0);
        EXPECT_EQ(basGlobals::RefreshPending, c.pending);
        if (c.settleIt) {
            c.settleIt();
            EXPECT_EQ(asked->count(), 1);
        }
        basGlobals::AutoRefreshOn = true;
        form->setWindowTitle(QStringLiteral("Shipments"));
    }
}

TEST_F(OtherUsersOnAServerTest, AfterTheLostConnectionIsReportedTheWindowWaitsOnTheNewOne)
{
    openTheDatabase();
    QStringList reported;
    const session::ErrorReporter before = session::setErrorReporter([&](const QString& message) { reported << message; });
    PreparedStatement end(*other, QStringLiteral("SELECT pg_terminate_backend($1::integer, 5000)"));
    end.bind(1, form->Data1->Database()->server()->serverProcessId());
    ASSERT_TRUE(end.step());
    for (int waited = 0; reported.isEmpty() && waited < 5000; waited += 10)
        QTest::qWait(10);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].startsWith(QStringLiteral("Error 3151 - "))) << reported[0].toStdString();

    form->Data1->Database()->TableDefNames();   // the next work connects again
    tick();                                     // the minute's tick finds the new connection
    otherUserComments(QStringLiteral("After the restart"));
    EXPECT_TRUE(asked->wait(WithinASecond));
    EXPECT_EQ(reported.size(), 1);
    session::setErrorReporter(before);
}

// The window as the program shows it: the rows of a tab read again on the server when it asks
// for them, as the frame reads them.
class ShipmentsViewOnAServerTest : public OtherUsersOnAServerTest {
protected:
    void SetUp() override
    {
        form->load();
        form->ShowView(AllTab, Wednesday);
        form->timRefreshTimer->setInterval(24 * 60 * 60 * 1000);   // its minute never comes here
        QObject::connect(form.get(), &frmShipments::refreshRequested, form.get(),
                         [this] { form->ShowView(form->SelectedTab(), Wednesday); });
        settle();
    }

    QVariant currentShipment() const { return form->Data1->Recordset()->Fields(QStringLiteral("ShipmentID")).Value(); }
    forms::DataGrid& grid() const { return *form->TDBGrid1; }
    QVariant storedComment(const QVariant& shipment) const
    {
        PreparedStatement read(*other, QStringLiteral("SELECT \"Comments\" FROM \"Shipments\" WHERE \"ShipmentID\" = $1"));
        read.bind(1, shipment);
        return read.step() ? read.column(0) : QVariant();
    }
};

TEST_F(ShipmentsViewOnAServerTest, AnotherUsersChangeIsShownAtOnceOnTheRowTheUserIsOn)
{
    grid().setCurrentIndex(grid().model()->index(3, CommentsColumn));
    const QVariant shipment = currentShipment();
    otherUserComments(QStringLiteral("Changed at the office"), shipment.toLongLong());
    ASSERT_TRUE(asked->wait(WithinASecond));
    EXPECT_EQ(currentShipment(), shipment);
    EXPECT_EQ(grid().currentRow(), 3);
    EXPECT_EQ(grid().cellText(CommentsColumn), QStringLiteral("Changed at the office"));
}

TEST_F(ShipmentsViewOnAServerTest, AChangeWhileTheUserTypesWaitsUntilTheRowIsSaved)
{
    grid().setCurrentIndex(grid().model()->index(0, CommentsColumn));
    const QVariant changedByTheOther = currentShipment();
    grid().setCurrentIndex(grid().model()->index(2, CommentsColumn));
    const QVariant typedInto = currentShipment();
    ASSERT_NE(typedInto, changedByTheOther);
    ASSERT_TRUE(grid().setCellValue(CommentsColumn, QStringLiteral("Typed here")));
    otherUserComments(QStringLiteral("Changed at the office"), changedByTheOther.toLongLong());
    ASSERT_TRUE(arrived->wait(WithinASecond));
    settle();
    EXPECT_EQ(asked->count(), 0);
    EXPECT_EQ(grid().cellText(CommentsColumn), QStringLiteral("Typed here"));

    ASSERT_TRUE(grid().updateRow());
    ASSERT_TRUE(asked->wait(WithinASecond));
    EXPECT_EQ(storedComment(typedInto), QStringLiteral("Typed here"));
    EXPECT_EQ(currentShipment(), typedInto);
    grid().setCurrentIndex(grid().model()->index(0, CommentsColumn));
    EXPECT_EQ(grid().cellText(CommentsColumn), QStringLiteral("Changed at the office"));
}

// On a file nothing announces another program's change: the timer's tick reads the view again.
class OtherUsersOnAFileTest : public WindowFixture {};

TEST_F(OtherUsersOnAFileTest, OnlyTheTimerReadsTheViewAgain)
{
    engine::DBEngine& dbEngine = basGlobals::Engine();
    dbEngine.setSystemDB(demo->workgroupPath());
    dbEngine.setDefaultUser(QStringLiteral("shipping"));
    dbEngine.setDefaultPassword(QStringLiteral("shipping"));
    makeWindow(demo->databasePath(), 0);
    form->load();
    form->ShowView(AllTab, Wednesday);
    demo->execute(QStringLiteral("UPDATE Shipments SET Comments = 'Changed by another program'"));
    QTest::qWait(300);
    EXPECT_EQ(asked->count(), 0);
    EXPECT_EQ(arrived->count(), 0);
    tick();
    EXPECT_EQ(asked->count(), 1);
}
