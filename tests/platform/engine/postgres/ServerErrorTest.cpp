/*
 * Provokes refusals by the server and checks the engine error number that each one becomes. The
 * tests build their tables through admin, run a PreparedStatement there or on a second connection,
 * and take the number with engineErrorOf. Where a refusal should pass, because a right is granted
 * or a lock released, the same statement is run again.
 */
#include "../EngineErrors.h"
#include "ServerFixture.h"

#include "platform/engine/postgres/PreparedStatement.h"

using namespace engine;
using engine::postgres::PreparedStatement;

class ServerErrorTest : public ServerFixture {};

TEST_F(ServerErrorTest, TheServersRefusalsGiveTheNumbersTheFileGivesForTheSameCase)
{
    admin->exec(QStringLiteral(
        "CREATE TABLE jobs (job varchar(10) PRIMARY KEY);"
        "CREATE TABLE parts (id integer PRIMARY KEY, job varchar(10) REFERENCES jobs, name varchar(5) NOT NULL, "
        "quantity integer CHECK (quantity >= 0), shipped smallint);"
        "INSERT INTO jobs VALUES ('J-1'); INSERT INTO parts VALUES (1, 'J-1', 'Bolt', 5, 0)"));
    // Each statement has exactly one parameter, since the loop binds index 1 and nothing else. The
    // values just miss what the columns take: 40000 is over the 32767 of a smallint, and "Too
    // long" has 8 characters for a varchar(5).
    const struct {
        const char* sql;
        QVariant value;
        int number;
    } cases[] = {
        {"INSERT INTO parts (id, name) VALUES ($1, 'Nut')", 1, err::DuplicateKey},
        {"INSERT INTO parts (id, name) VALUES (2, $1)", QVariant(), err::RequiredValue},
        {"INSERT INTO parts (id, name, quantity) VALUES (3, 'Nut', $1)", -1, err::ConversionError},
        {"INSERT INTO parts (id, name, job) VALUES (4, 'Nut', $1)", QStringLiteral("J-404"), err::Unexpected},
        {"SELECT quantity / $1 FROM parts", 0, 11},                                  // division by zero
        {"SELECT 2147483647 + $1::integer", 1, 6},                                   // overflow
        {"UPDATE parts SET shipped = $1", qint64(40000), 6},
        {"UPDATE parts SET name = $1", QStringLiteral("Too long"), err::FieldTooSmall},
        {"UPDATE parts SET quantity = $1::text::integer", QStringLiteral("many"), err::ConversionError},
        {"SELECT $1::timestamp", QStringLiteral("2024-02-30"), err::ConversionError},
        {"UPDATE parts SET quantity = $1", QStringLiteral("5"), err::TypeMismatch},   // text is bound as text
        {"SELECT * FROM nowhere WHERE 1 = $1", 1, err::InputNotFound},
        {"SELECT nothing FROM parts WHERE 1 = $1", 1, err::UnknownName},
    };
    // No transaction is open, so a failed case ends by itself; inside one, PostgreSQL would refuse
    // every later case as well.
    for (const auto& c : cases) {
        // Made outside the checked action, so even the case of the unknown table has to fail in
        // run and not here.
        PreparedStatement statement(*admin, QString::fromUtf8(c.sql));
        statement.bind(1, c.value);
        EXPECT_EQ(engineErrorOf([&] { statement.run(); }), c.number) << c.sql;
    }
    // The server's own words where no number fits: the missing job is named.
    try {
        PreparedStatement orphan(*admin, QStringLiteral("INSERT INTO parts (id, name, job) VALUES (5, 'Nut', 'J-404')"));
        orphan.run();
        FAIL();
    } catch (const EngineError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("jobs"))) << error.text().toStdString();
    }
    // The one row is the Bolt from the setup.
    PreparedStatement count(*admin, QStringLiteral("SELECT count(*) FROM parts"));
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.column(0), QVariant(qint64(1)));   // nothing half-written
}

TEST_F(ServerErrorTest, AnAccountWithoutRightsIsRefusedWith3033)
{
    admin->exec(QStringLiteral("CREATE TABLE rates (carrier text); INSERT INTO rates VALUES ('Road')"));
    // Roles belong to the whole server, not to the test's database, so the account needs a name of
    // its own.
    const QString account = uniqueName(QStringLiteral("reader"));
    const QString password = makeAccount(account);
    auto reader = connect(account, password);
    PreparedStatement select(*reader, QStringLiteral("SELECT carrier FROM rates"));
    EXPECT_EQ(engineErrorOf([&] { select.step(); }), err::NoPermission);

    admin->exec(QStringLiteral("GRANT SELECT ON rates TO %1").arg(account));
    // The statement refused before is stepped again without being made anew, so the failure must
    // leave it usable.
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.column(0), QVariant(QStringLiteral("Road")));
    EXPECT_EQ(engineErrorOf([&] { reader->exec(QStringLiteral("DELETE FROM rates")); }), err::NoPermission);
}

TEST_F(ServerErrorTest, ALockAnotherUserHoldsBeyondTheBusyTimeoutGives3218)
{
    admin->exec(QStringLiteral("CREATE TABLE stock (id integer PRIMARY KEY, quantity integer); INSERT INTO stock VALUES (1, 10)"));
    // The open transaction holds the lock on row 1 until the COMMIT below.
    admin->exec(QStringLiteral("BEGIN; UPDATE stock SET quantity = 11 WHERE id = 1"));

    postgres::ConnectionOptions impatient;
    // 200 ms keeps the wait short; the lock is not released before the timeout runs out.
    impatient.busyTimeoutMs = 200;
    auto other = connect({}, {}, impatient);
    PreparedStatement update(*other, QStringLiteral("UPDATE stock SET quantity = $1 WHERE id = 1"));
    update.bind(1, 12);
    EXPECT_EQ(engineErrorOf([&] { update.run(); }), err::RecordLocked);
    // The failed update must not leave a transaction open on its connection.
    EXPECT_FALSE(other->inTransaction());

    admin->exec(QStringLiteral("COMMIT"));
    // The value 12 is still bound from before the refusal.
    EXPECT_EQ(update.run(), 1);   // free again
}
