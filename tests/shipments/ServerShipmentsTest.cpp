// The shipments window on a shipments database on the server: the Today view shows the
// server's rows of the day in the view's order with their joined and computed columns, an
// edit in the grid is stored there with its rules (or, changed meanwhile by another user,
// is not), and Ship +/- commits its rows there at once, or nothing when the server
// refuses one of them. The stored rows are read on the server itself.

#include "TabsAndColumns.h"

#include "ProgramRun.h"
#include "ServerProgramTest.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "forms/GridInput.h"
#include "forms/GridReading.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "shipments/frmShipments.h"

#include <QPushButton>
#include <QTabBar>

namespace {

// The day a date column holds, as the server keeps it.
QString day(int month, int dayOfMonth) { return QDate(2026, month, dayOfMonth).toString(u"yyyy-MM-dd 00:00:00"); }

class ServerShipmentsTest : public ServerProgramTest {
protected:
    // A job of its own with its packaging, and the orders SRV-1 and SRV-2 of 100 parts each,
    // scheduled today.
    ServerShipmentsTest()
    {
        book->execute(R"(INSERT INTO "Packaging Table" ("PackageID", "L", "W", "H") VALUES (901, 12, 12, 10))");
        book->execute(R"(INSERT INTO "Job Lookup Table" ("Job Number", "Job Description", "Parts Per Box", "Box Type",)"
                      R"( "Box Weight", "BoxesPerTransfer") VALUES ('ZZSRV-J1', 'Test part', 50, 901, 12.5, 20))");
        addOrder(QStringLiteral("SRV-1"), 100, today());
        addOrder(QStringLiteral("SRV-2"), 100, today());
    }

    void addOrder(const QString& workOrder, int quantity, const QDate& scheduled) const
    {
        book->execute(QStringLiteral(R"(INSERT INTO "Shipments" ("WorkOrder", "Customer", "JobNum", "Quantity",)"
                                     R"( "ReqShipDate", "Late", "Canceled", "OKToShip", "Comments"))"
                                     R"( VALUES ($1, 'Tester', 'ZZSRV-J1', $2, $3, 0, 0, -1, 'Note'))"),
                      {workOrder, qint64(quantity), scheduled.startOfDay()});
    }

    // The stored rows of a work order in the order they were added, each as
    // "Quantity|ReqShipDate|ActShipDate|Late|OKToShip|Comments".
    QStringList stored(const QString& workOrder) const
    {
        return book->rows(QStringLiteral(R"(SELECT "Quantity", "ReqShipDate", "ActShipDate", "Late", "OKToShip", "Comments")"
                                         R"( FROM "Shipments" WHERE "WorkOrder" = $1 ORDER BY "ShipmentID")"),
                          {workOrder});
    }

    // Every stored shipment, to compare before and after.
    QStringList everyRow() const { return book->rows(QStringLiteral(R"(SELECT * FROM "Shipments" ORDER BY "ShipmentID")")); }

    // The program holds no transaction open on the server once a command has ended.
    void expectNoTransactionLeftOpen() const
    {
        for (const QString& session : book->programSessions())
            EXPECT_FALSE(session.endsWith(QStringLiteral("|idle in transaction"))) << session.toStdString();
    }

    QStringList messages() const { return prompter.texts(); }

    static forms::DataGrid& grid() { return *shipments().TDBGrid1; }
    static int rowOf(const QString& workOrder) { return rowShowing(grid(), WorkOrderColumn, workOrder); }
    static void type(const QString& workOrder, int column, const QString& typed)
    {
        typeIntoCell(grid(), rowOf(workOrder), column, typed);
    }
};

} // namespace

TEST_F(ServerShipmentsTest, TheTodayViewShowsTheServersRowsOfTheDayInTheViewsOrder)
{
    const frmShipments& form = startShipping();
    ASSERT_EQ(form.SelectedTab(), TodayTab);

    // Today's view restated on the server: the rows that may be shipped and are not canceled,
    // of today or still open from before or without a day, empty days first.
    const QStringList expected = book->rows(
        QStringLiteral(R"(SELECT "WorkOrder" FROM "Shipments" WHERE "OKToShip" <> 0 AND "Canceled" = 0)"
                       R"( AND ("ReqShipDate" = $1 OR "ActShipDate" = $1)"
                       R"(      OR ("ActShipDate" IS NULL AND ("ReqShipDate" < $1 OR "ReqShipDate" IS NULL))))"
                       R"( ORDER BY "ReqShipDate" NULLS FIRST, "Customer", "ShipmentID")"),
        {today().startOfDay()});
    ASSERT_GT(expected.size(), 2);
    EXPECT_EQ(shownColumn(grid(), WorkOrderColumn), expected);

    const int row = rowOf(QStringLiteral("SRV-1"));
    ASSERT_NE(row, -1);
    const std::pair<int, QString> cells[] = {
        {CustomerColumn, "Tester"}, {JobColumn, "ZZSRV-J1"}, {DescriptionColumn, "Test part"}, {QuantityColumn, "100"},
        {ScheduledColumn, "3/4/26"}, {ShippedColumn, ""}, {PcfCodeColumn, "15.00"}, {LateColumn, "No"},
        {CanceledColumn, "No"}, {ShipOkColumn, "Yes"}, {CommentsColumn, "Note"},
    };
    for (const auto& [column, text] : cells)
        EXPECT_EQ(shownText(grid(), row, column), text) << grid().Columns(column).Caption().toStdString();
    EXPECT_TRUE(prompter.prompts().empty()) << messages().join('\n').toStdString();
    shell_test::saveScreenshot(basGlobals::MainForm(), QStringLiteral("server-today-view"));
}

TEST_F(ServerShipmentsTest, AnEditInTheGridIsStoredOnTheServerWithItsRules)
{
    frmShipments& form = startShipping();
    type(QStringLiteral("SRV-1"), CommentsColumn, QStringLiteral("Checked on the server"));
    // A day before today on a row not yet late marks it late.
    type(QStringLiteral("SRV-1"), ScheduledColumn, QStringLiteral("3/3/2026"));
    form.DoUpdate();

    EXPECT_EQ(stored(QStringLiteral("SRV-1")),
              QStringList{QStringLiteral("100|%1||-1|-1|Checked on the server").arg(day(3, 3))});
    EXPECT_EQ(form.Data1->EditMode(), engine::dbEditNone);
    EXPECT_EQ(shownText(grid(), rowOf(QStringLiteral("SRV-1")), LateColumn), "Yes");
    EXPECT_TRUE(prompter.prompts().empty()) << messages().join('\n').toStdString();
    expectNoTransactionLeftOpen();
}

TEST_F(ServerShipmentsTest, AnEditOfARowAnotherUserChangedMeanwhileIsNotStored)
{
    frmShipments& form = startShipping();
    type(QStringLiteral("SRV-2"), CommentsColumn, QStringLiteral("Mine"));
    book->execute(R"(UPDATE "Shipments" SET "Comments" = 'Theirs' WHERE "WorkOrder" = 'SRV-2')");
    prompter.answer(forms::Answer::OK);
    form.DoUpdate();

    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], "Work order SRV-2 was changed by another user after you read it, so your change was not "
                             "saved.  It now shows the other user's values.");
    EXPECT_EQ(stored(QStringLiteral("SRV-2")), QStringList{QStringLiteral("100|%1||0|-1|Theirs").arg(day(3, 4))});
    EXPECT_EQ(shownText(grid(), rowOf(QStringLiteral("SRV-2")), CommentsColumn), "Theirs");
    EXPECT_EQ(form.Data1->EditMode(), engine::dbEditNone);
    expectNoTransactionLeftOpen();
}

TEST_F(ServerShipmentsTest, ShipPlusMinusOfAPartCommitsTheShippedRowAndTheRestOnTheServer)
{
    frmShipments& form = startShipping();
    clickCell(grid(), rowOf(QStringLiteral("SRV-1")), QuantityColumn);
    prompter.answerInput(QStringLiteral("40"));
    prompter.answerInput(QStringLiteral("3/6/2026"));
    form.cmdShipPlusMinus->click();

    EXPECT_EQ(prompter.prompts().size(), 2u) << messages().join('\n').toStdString();
    // Read by another session: what it sees has been committed.
    EXPECT_EQ(stored(QStringLiteral("SRV-1")), QStringList({QStringLiteral("40|%1|%1|0|-1|Note").arg(day(3, 4)),
                                                            QStringLiteral("60|%1||0|-1|Note").arg(day(3, 6))}));
    expectNoTransactionLeftOpen();
    // The reloaded view shows the shipped part today; the rest is Friday's.
    ASSERT_NE(rowOf(QStringLiteral("SRV-1")), -1);
    EXPECT_EQ(shownText(grid(), rowOf(QStringLiteral("SRV-1")), QuantityColumn), "40");
    EXPECT_EQ(shownText(grid(), rowOf(QStringLiteral("SRV-1")), ShippedColumn), "3/4/26");
    shell_test::saveScreenshot(basGlobals::MainForm(), QStringLiteral("server-ship-plus-minus"));
}

TEST_F(ServerShipmentsTest, ShipPlusMinusOfMoreTakesTheSurplusFromTheLaterRowsOnTheServer)
{
    addOrder(QStringLiteral("SRV-2"), 40, QDate(2026, 3, 12));
    addOrder(QStringLiteral("SRV-2"), 30, QDate(2026, 3, 10));
    frmShipments& form = startShipping();
    clickCell(grid(), rowOf(QStringLiteral("SRV-2")), QuantityColumn);
    prompter.answerInput(QStringLiteral("150"));
    form.cmdShipPlusMinus->click();

    EXPECT_EQ(prompter.prompts().size(), 1u) << messages().join('\n').toStdString();
    const QString reduced = QStringLiteral("Note  %1 originally scheduled to be shipped.  We shipped 150 on 3/4/26.");
    EXPECT_EQ(stored(QStringLiteral("SRV-2")),
              QStringList({QStringLiteral("150|%1|%1|0|-1|Note").arg(day(3, 4)),
                           QStringLiteral("20|%1||0|-1|%2").arg(day(3, 12), reduced.arg(40)),
                           QStringLiteral("0|%1||0|-1|%2").arg(day(3, 10), reduced.arg(30))}));
    EXPECT_EQ(stored(QStringLiteral("SRV-1")), QStringList{QStringLiteral("100|%1||0|-1|Note").arg(day(3, 4))});
    expectNoTransactionLeftOpen();
}

TEST_F(ServerShipmentsTest, ShipPlusMinusThatTheServerRefusesInTheMiddleChangesNothing)
{
    addOrder(QStringLiteral("SRV-2"), 30, QDate(2026, 3, 10));
    addOrder(QStringLiteral("SRV-2"), 40, QDate(2026, 3, 12));
    // A rule of the server refuses any change of the last later row.
    book->execute(R"(CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS)"
                  R"( $$ BEGIN RAISE EXCEPTION 'refused'; END $$)");
    book->execute(R"(CREATE TRIGGER refuse BEFORE UPDATE ON "Shipments" FOR EACH ROW)"
                  R"( WHEN (OLD."Quantity" = 40) EXECUTE FUNCTION refuse())");
    const QStringList before = everyRow();
    frmShipments& form = startShipping();
    clickCell(grid(), rowOf(QStringLiteral("SRV-2")), QuantityColumn);
    prompter.answerInput(QStringLiteral("150"));
    prompter.answer(forms::Answer::OK);
    form.cmdShipPlusMinus->click();

    // The refusal is shown; nothing of the shipment is stored, and nothing waits to be.
    ASSERT_EQ(prompter.prompts().size(), 2u);
    EXPECT_TRUE(messages()[1].startsWith(QStringLiteral("Error "))) << messages()[1].toStdString();
    EXPECT_EQ(everyRow(), before);
    EXPECT_EQ(form.Data1->EditMode(), engine::dbEditNone);
    expectNoTransactionLeftOpen();
}
