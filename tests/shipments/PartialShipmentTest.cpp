/*
 * Tests shipping more or fewer parts than scheduled, at two levels. The arithmetic and comment
 * texts are checked as plain functions with values at their limits. Then shipPlusMinus runs on a
 * view of a real database, with the user's answers queued beforehand in a scripted prompter, and
 * the stored rows and the recorded prompts are compared afterwards. A shipment must either be
 * saved whole or leave the rows as they were, so the tests of refusals and failures compare
 * complete copies of the table.
 */
#include "ShipmentBook.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"
#include "platform/runtime/RuntimeError.h"
#include "shipments/PartialShipment.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace shipments;
using forms::Answer;

TEST(ShippingArithmetic, ShippedQuantityIsTheAnswersLeadingNumberRoundedHalvesToEven)
{
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Text after the number is
    // ignored, and text without a number counts as 0.
    const std::vector<std::pair<QString, qint32>> cases = {
        {"40", 40}, {"2.5", 2}, {"3.5", 4}, {"12 boxes", 12}, {"none", 0}, {"", 0}, {"-5", -5}, {"2147483647", 2147483647}};
    for (const auto& [answer, quantity] : cases)
        EXPECT_EQ(shipping::shippedQuantity(answer), quantity) << answer.toStdString();
    // One more than the largest qint32 must throw rather than wrap to a negative quantity.
    EXPECT_THROW(shipping::shippedQuantity(QStringLiteral("2147483648")), runtime::RuntimeError);
}

TEST(ShippingArithmetic, CaseFollowsTheShippedQuantityAgainstTheScheduledOne)
{
    using shipping::Case;
    // With 100 scheduled, 0 is Nothing, anything between is Partial, the same number is Exact and
    // more is Over.
    const std::vector<std::tuple<qint32, qint32, Case>> cases = {
        {0, 100, Case::Nothing}, {40, 100, Case::Partial}, {100, 100, Case::Exact}, {150, 100, Case::Over}};
    for (const auto& [shipped, scheduled, expected] : cases)
        EXPECT_EQ(shipping::caseOf(shipped, scheduled), expected) << shipped;
}

TEST(ShippingArithmetic, DrawingTheSurplusFromALaterRow)
{
    struct Case {
        qint32 quantity, surplus;
        shipping::Draw expected;
    };
    // A row of 30 against a surplus of 50 drops to 0 and leaves 20 to draw; a row of 40 against 20
    // keeps 20. On an exact match the row keeps its 30 and is marked shipped instead of being
    // emptied.
    const Case cases[] = {{30, 50, {0, false, 20}}, {40, 20, {20, false, 0}}, {30, 30, {30, true, 0}}};
    for (const Case& c : cases) {
        const shipping::Draw draw = shipping::drawFrom(c.quantity, c.surplus);
        EXPECT_EQ(draw.quantity, c.expected.quantity) << c.quantity;
        EXPECT_EQ(draw.shipped, c.expected.shipped) << c.quantity;
        EXPECT_EQ(draw.surplusLeft, c.expected.surplusLeft) << c.quantity;
    }
}

TEST(ShippingArithmetic, ResultsOutsideThirtyTwoBitsOverflow)
{
    // The shipped quantity comes first: rest(40, 100) is 100 - 40 = 60, so this call would need
    // 2147483647 + 2147483647. The surplus below would be 2147483657, and the draw would leave
    // 4294967294.
    EXPECT_THROW(shipping::rest(-2147483647, 2147483647), runtime::RuntimeError);
    EXPECT_THROW(shipping::surplus(2147483647, -10), runtime::RuntimeError);
    EXPECT_THROW(shipping::drawFrom(-2147483647, 2147483647), runtime::RuntimeError);
    EXPECT_EQ(shipping::rest(40, 100), 60);
}

TEST(ShippingComments, AreAppendedWordForWord)
{
    const QDate today(2026, 3, 4);
    // Blanks at the end of the old comment are dropped and two are put before the addition, so
    // "Rush" is followed by two blanks, not three. A null comment still gives a text that begins
    // with those two.
    EXPECT_EQ(shipping::reductionComment(QStringLiteral("Rush   "), 30, 150, today),
              QStringLiteral("Rush  30 originally scheduled to be shipped.  We shipped 150 on 3/4/26."));
    EXPECT_EQ(shipping::reductionComment(QString(), 40, 150, today),
              QStringLiteral("  40 originally scheduled to be shipped.  We shipped 150 on 3/4/26."));
    // The missing blank in "on3/4/26" belongs to the expected text; the comparison is exact.
    EXPECT_EQ(shipping::shippedComment(QStringLiteral("Dock 2 "), 130, today),
              QStringLiteral("Dock 2  130 total parts shipped on3/4/26."));
}

namespace {

// Gives each test an open order of 100 parts and the means to run a whole Ship +/- dialogue on it.
class ShipPlusMinusTest : public ShipmentBook {
protected:
    // The order shipped from: work order W-1 of job J-100, 100 parts for today.
    int order = addShipment({{"WorkOrder", "W-1"}, {"Customer", "Acme"}, {"JobNum", "J-100"}, {"Quantity", 100},
                             {"Carrier", "UPS"}, {"CustomerPO", "PO-7"}, {"ReqShipDate", today()},
                             {"Comments", "Fragile"}});

    // By default the row shares the order's work order and job, which makes it one that a surplus
    // can be taken from; another work order makes it one that must be left alone.
    int laterRow(int quantity, const QDate& scheduled, const QString& workOrder = "W-1")
    {
        return addShipment({{"WorkOrder", workOrder}, {"JobNum", "J-100"}, {"Quantity", quantity},
                            {"ReqShipDate", scheduled}, {"Comments", "Later"}});
    }

    // Ship +/- on the order with these answers, a message at the end confirmed when told.
    void ship(std::vector<std::optional<QString>> answers, bool confirmMessage = false)
    {
        // The answers have to be queued before shipPlusMinus runs, as it asks for them while it
        // works. An empty optional stands for Cancel.
        for (const std::optional<QString>& answer : answers)
            prompter.answerInput(answer);
        if (confirmMessage)
            prompter.answer(Answer::OK);
        const auto view = viewOn(order);
        shipPlusMinus(*view);
        // Checked after every shipment made through here, refused ones included, so no path may
        // leave a transaction open.
        EXPECT_EQ(database().workspace()->transactionLevel(), 0);
    }
    // Takes the first column of the last row, so it depends on allRows giving the ID first and the
    // newest row last.
    int newestId() { return allRows().back().front().toInt(); }
};

} // namespace

TEST_F(ShipPlusMinusTest, PartialShipmentSplitsTheRestOffIntoANewRow)
{
    const QDate friday(2026, 3, 6);
    // Of the 100 parts 40 go today, so the new row must hold the other 60, scheduled for the date
    // in the second answer.
    ship({"40", "3/6/2026"});
    EXPECT_EQ(stored(order, "Quantity"), 40);
    EXPECT_EQ(stored(order, "ActShipDate").toDate(), today());
    EXPECT_EQ(stored(order, "OKToShip"), true);

    const int rest = newestId();
    // If no row had been added, the checks below would be reading the order itself.
    ASSERT_NE(rest, order);
    EXPECT_EQ(stored(rest, "Quantity"), 60);
    EXPECT_EQ(stored(rest, "ReqShipDate").toDate(), friday);
    EXPECT_EQ(stored(rest, "Late"), false);
    // The actual ship date must not be copied with the other fields, or the rest would count as
    // shipped.
    EXPECT_FALSE(stored(rest, "ActShipDate").isValid());
    for (const char* field : {"WorkOrder", "Customer", "JobNum", "Carrier", "CustomerPO", "Comments", "OKToShip"})
        EXPECT_EQ(stored(rest, field), stored(order, field)) << field;

    const auto& prompts = prompter.prompts();
    // Exactly two prompts: a shipment that succeeds shows no closing message.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].text, "How many parts do you want to ship today?");
    EXPECT_EQ(prompts[0].defaultText, "");
    EXPECT_EQ(prompts[1].text, "When do the rest need to be shipped?");
    EXPECT_EQ(prompts[1].defaultText, "3/4/2026");
    EXPECT_EQ(prompts[1].title, "Tarvelo");
}

TEST_F(ShipPlusMinusTest, RestDateDecidesTheNewRowsLateFlag)
{
    // Against a today of 3/4/2026, the day before is late and the day itself is not. An empty
    // answer is accepted and leaves the date Null, which is not late.
    const std::vector<std::tuple<QString, QVariant, bool>> cases = {
        {"3/3/2026", QDate(2026, 3, 3), true}, {"3/4/2026", today(), false}, {"", QVariant(), false}};
    for (const auto& [answer, scheduled, late] : cases) {
        ship({"40", answer});
        const int rest = newestId();
        EXPECT_EQ(stored(rest, "ReqShipDate").toDate(), scheduled.toDate()) << answer.toStdString();
        // toDate gives an invalid date for other bad values too, so validity is compared
        // separately to pin down Null.
        EXPECT_EQ(stored(rest, "ReqShipDate").isValid(), scheduled.isValid()) << answer.toStdString();
        EXPECT_EQ(stored(rest, "Late"), late) << answer.toStdString();
        // Opens the order again with its full 100 for the next round. The rows split off earlier
        // stay, which is why newestId is asked for after each shipment.
        database().Execute(QStringLiteral("UPDATE Shipments SET Quantity = 100, ActShipDate = Null WHERE ShipmentID = %1").arg(order));
    }
}

TEST_F(ShipPlusMinusTest, ExactShipmentMarksTheRowShippedAndNothingElse)
{
    const int later = laterRow(30, QDate(2026, 3, 10));
    // Cleared first, so that finding it true afterwards shows that the shipment set it.
    database().Execute(QStringLiteral("UPDATE Shipments SET OKToShip = No WHERE ShipmentID = %1").arg(order));
    const auto before = allRows();
    ship({"100"});
    EXPECT_EQ(stored(order, "OKToShip"), true);
    EXPECT_EQ(stored(order, "ActShipDate").toDate(), today());
    EXPECT_EQ(stored(order, "Quantity"), 100);
    EXPECT_EQ(allRows().size(), before.size());
    EXPECT_EQ(stored(later, "Quantity"), 30);
}

TEST_F(ShipPlusMinusTest, OverShipmentTakesTheSurplusFromLaterOpenRowsEarliestFirst)
{
    // Added before the row of 30 but scheduled after it, so drawing in order of ID would give
    // different quantities than drawing by date.
    const int forty = laterRow(40, QDate(2026, 3, 12));
    const int thirty = laterRow(30, QDate(2026, 3, 10));
    // These two are dated before both of the other rows and still must not be drawn from: one is
    // for another work order, the other has already shipped.
    const int otherOrder = laterRow(50, QDate(2026, 3, 9), "W-2");
    const int shipped = addShipment({{"WorkOrder", "W-1"}, {"JobNum", "J-100"}, {"Quantity", 25},
                                     {"ReqShipDate", QDate(2026, 3, 2)}, {"ActShipDate", QDate(2026, 3, 2)}});
    ship({"150"});
    EXPECT_EQ(stored(order, "Quantity"), 150);
    EXPECT_EQ(stored(order, "ActShipDate").toDate(), today());
    // The surplus is 150 - 100 = 50. The row of 10 March gives its 30 and drops to 0; the
    // remaining 20 come from the row of 12 March, which goes from 40 to 20.
    EXPECT_EQ(stored(thirty, "Quantity"), 0);
    EXPECT_EQ(stored(thirty, "Comments"), "Later  30 originally scheduled to be shipped.  We shipped 150 on 3/4/26.");
    EXPECT_EQ(stored(forty, "Quantity"), 20);
    EXPECT_EQ(stored(forty, "Comments"), "Later  40 originally scheduled to be shipped.  We shipped 150 on 3/4/26.");
    // A row that was only reduced stays open for its remaining parts.
    EXPECT_FALSE(stored(forty, "ActShipDate").isValid());
    EXPECT_EQ(stored(otherOrder, "Quantity"), 50);
    EXPECT_EQ(stored(otherOrder, "Comments"), "Later");
    EXPECT_EQ(stored(shipped, "Quantity"), 25);
}

TEST_F(ShipPlusMinusTest, LaterRowOfExactlyTheSurplusIsShippedWithItsQuantity)
{
    const int thirty = laterRow(30, QDate(2026, 3, 10));
    database().Execute(QStringLiteral("UPDATE Shipments SET OKToShip = No WHERE ShipmentID = %1").arg(thirty));
    // The surplus of 130 - 100 = 30 equals the later row, so that row is marked shipped and keeps
    // its quantity.
    ship({"130"});
    EXPECT_EQ(stored(thirty, "Quantity"), 30);
    EXPECT_EQ(stored(thirty, "OKToShip"), true);
    EXPECT_EQ(stored(thirty, "ActShipDate").toDate(), today());
    // The comment gives the total of 130 parts, not the 30 of this row.
    EXPECT_EQ(stored(thirty, "Comments"), "Later  130 total parts shipped on3/4/26.");
}

TEST_F(ShipPlusMinusTest, SurplusWithoutLaterRowsStaysOnTheShippedRow)
{
    const auto before = allRows();
    ship({"150"});
    const auto after = allRows();
    ASSERT_EQ(after.size(), before.size());
    // With no row to take the extra 50 from, the order still records the 150 that went out.
    EXPECT_EQ(stored(order, "Quantity"), 150);
    EXPECT_EQ(stored(order, "OKToShip"), true);
}

TEST_F(ShipPlusMinusTest, RefusedAnswersChangeNothing)
{
    laterRow(30, QDate(2026, 3, 10));
    struct Case {
        std::vector<std::optional<QString>> answers;
        QString message; // empty: no message at all
    };
    // Cancel, zero and text without a number end quietly, as does Cancel at the second question. A
    // bad date, a negative quantity and one beyond 32 bits each bring a message, so the overflow
    // must not leave shipPlusMinus as an exception.
    const Case cases[] = {
        {{std::nullopt}, ""},
        {{"0"}, ""},
        {{"many"}, ""},
        {{"40", std::nullopt}, ""},
        {{"40", "someday"}, "\"someday\" is not a date, so the rest of the parts could not be scheduled.  Nothing was changed."},
        {{"-5"}, "You cannot ship fewer than 0 parts.  Nothing was changed."},
        {{"99999999999"}, "99999999999 parts are more than can be shipped.  Nothing was changed."},
    };
    const auto before = allRows();
    for (const Case& c : cases) {
        // The prompter keeps its prompts over all the cases, so the count from before the call
        // shows whether this one added any.
        const size_t shown = prompter.prompts().size();
        ship(c.answers, !c.message.isEmpty());
        EXPECT_EQ(allRows(), before) << c.answers.front().value_or("(cancel)").toStdString();
        const auto& prompts = prompter.prompts();
        if (c.message.isEmpty()) {
            // If the last prompt was a question, no message came after it.
            EXPECT_EQ(prompts.back().kind, ScriptedPrompter::Prompt::Kind::Input);
        } else {
            ASSERT_GT(prompts.size(), shown);
            EXPECT_EQ(prompts.back().text, c.message);
            EXPECT_EQ(prompts.back().icon, forms::Icon::Exclamation);
        }
    }
}

TEST_F(ShipPlusMinusTest, RowsWithoutQuantityAreReportedAndNothingChanges)
{
    const int empty = laterRow(30, QDate(2026, 3, 10));
    database().Execute(QStringLiteral("UPDATE Shipments SET Quantity = Null WHERE ShipmentID = %1").arg(empty));
    auto before = allRows();
    ship({"150"}, true);
    EXPECT_EQ(allRows(), before);
    EXPECT_EQ(prompter.prompts().back().text, "A later open shipment of work order W-1 has no quantity, so the extra "
                                              "parts cannot be taken from it.  Nothing was changed.");

    database().Execute(QStringLiteral("UPDATE Shipments SET Quantity = Null WHERE ShipmentID = %1").arg(order));
    // Copied again because the statement above has changed the table; the later row still has no
    // quantity either, but the message must be about the order.
    before = allRows();
    ship({"40"}, true);
    EXPECT_EQ(allRows(), before);
    EXPECT_EQ(prompter.prompts().back().text, "Work order W-1 has no quantity.  Enter the quantity it is scheduled for "
                                              "before you ship it.  Nothing was changed.");
}

TEST_F(ShipPlusMinusTest, FailedSaveInTheMiddleRollsEveryChangeBack)
{
    struct Failure {
        const char* name;
        bool currentRowRefused;   // else the second later row
        std::vector<QString> answers;
    };
    // The first failure strikes when the surplus of 50 reaches the second later row, the other
    // when the order itself is updated.
    const Failure failures[] = {
        {"over-shipment, a later row refused", false, {"150"}},
        {"partial shipment, the shipped row refused", true, {"40", "3/6/2026"}},
    };
    laterRow(30, QDate(2026, 3, 10));
    const int refusing = laterRow(40, QDate(2026, 3, 12));
    const auto before = allRows();
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        // Another program's rule refuses the change of one row.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
        // A trigger stays in the database after its connection closes, so the one from the round
        // before has to be dropped first. RAISE(ABORT) makes the UPDATE of the chosen row fail
        // with an error.
        const QByteArray trigger = QStringLiteral("DROP TRIGGER IF EXISTS refuse; CREATE TRIGGER refuse BEFORE UPDATE ON "
                                                  "Shipments WHEN OLD.ShipmentID = %1 BEGIN SELECT RAISE(ABORT, "
                                                  "'refused'); END")
                                       .arg(failure.currentRowRefused ? order : refusing)
                                       .toUtf8();
        ASSERT_EQ(sqlite3_exec(raw, trigger.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);

        for (const QString& answer : failure.answers)
            prompter.answerInput(answer);
        // The view is made here and not through ship() because its edit state is examined after
        // the exception.
        const auto view = viewOn(order);
        EXPECT_THROW(shipPlusMinus(*view), engine::EngineError);
        EXPECT_EQ(database().workspace()->transactionLevel(), 0);
        EXPECT_EQ(allRows(), before);
        // Nothing of the shipment is left pending on the view for a later save to write.
        EXPECT_EQ(view->EditMode(), engine::dbEditNone);
    }
}

TEST_F(ShipPlusMinusTest, RowChangedByAnotherUserIsNamedAndKeepsTheirValues)
{
    // The view must be opened and read before the other user writes; otherwise it would hold the
    // new values and there would be no conflict.
    const auto view = viewOn(order);
    (void)view->Fields("Quantity").Value(); // read before the other user writes
    {
        // An engine of its own gives the other user a separate workspace, and the block ends its
        // life before the shipment starts.
        engine::DBEngine otherUser;
        otherUser.OpenDatabase(path())->Execute(
            QStringLiteral("UPDATE Shipments SET Comments = 'Changed elsewhere' WHERE ShipmentID = %1").arg(order));
    }
    prompter.answerInput(QStringLiteral("100"));
    // The conflict is reported in a message and not thrown, so an OK has to be waiting for it.
    prompter.answer(Answer::OK);
    shipPlusMinus(*view);
    EXPECT_EQ(prompter.prompts().back().text, "Work order W-1 was changed by another user after you read it, so your "
                                              "change was not saved.  It now shows the other user's values.");
    // The other user's comment stays and the ship date is still empty, so no part of this shipment
    // was written over their change.
    EXPECT_EQ(stored(order, "Comments"), "Changed elsewhere");
    EXPECT_FALSE(stored(order, "ActShipDate").isValid());
}
